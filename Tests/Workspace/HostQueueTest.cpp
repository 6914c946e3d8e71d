// HostQueueTest.cpp - the host thread's queue: order, reads past a waiting change, capacity and stop.
#include "HostQueue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using Headless::HostQueue;
using Headless::Work;

TEST(HostQueue, RunsWorkInTheOrderPostedAndReadsAheadOfAWaitingChange) {
    HostQueue queue;
    std::string ran;
    // The first change waits in the middle (as for an alert's answer) and runs the reads meanwhile.
    ASSERT_TRUE(queue.Post([&] {
        ran += "C1 ";
        EXPECT_EQ(queue.RunReads(), 2);
        ran += "C1-end ";
    }));
    ASSERT_TRUE(queue.Post([&] { ran += "C2 "; }));
    ASSERT_TRUE(queue.Post([&] { ran += "R1 "; }, Work::Read));
    ASSERT_TRUE(queue.Post([&] { ran += "R2 "; }, Work::Read));
    EXPECT_EQ(queue.RunPending(std::chrono::milliseconds(0)), 2); // the reads ran inside the first change
    EXPECT_EQ(ran, "C1 R1 R2 C1-end C2 ");
}

TEST(HostQueue, RefusesWorkWhenFullOrStoppedAndCallSaysSo) {
    HostQueue queue(2);
    EXPECT_TRUE(queue.Post([] {}));
    EXPECT_TRUE(queue.Post([] {}));
    EXPECT_FALSE(queue.Post([] {}));
    EXPECT_EQ(queue.RunPending(std::chrono::milliseconds(0)), 2);

    std::thread host([&] {
        while (queue.RunPending(std::chrono::milliseconds(200)) == 0) {
        }
    });
    EXPECT_EQ(queue.Call([] { return 42; }), 42);
    host.join();
    queue.Stop();
    EXPECT_FALSE(queue.Call([] { return 1; }).has_value());
}

} // namespace
