// HostQueue.cpp - the host thread's request queue.
#include "HostQueue.hpp"

namespace Headless {

bool HostQueue::Post(std::function<void()> item, Work kind) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopped || work.size() >= capacity) return false;
        work.push_back({std::move(item), kind});
    }
    ready.notify_one();
    return true;
}

int HostQueue::RunPending(std::chrono::milliseconds wait) {
    {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait_for(lock, wait, [this] { return stopped || !work.empty(); });
    }
    // One at a time, taken from the queue itself: a change that waits for an answer runs the reads queued
    // behind it meanwhile (RunReads).
    int run = 0;
    for (;;) {
        Item item;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (work.empty()) return run;
            item = std::move(work.front());
            work.pop_front();
        }
        item.run();
        ++run;
    }
}

int HostQueue::RunReads() {
    std::deque<Item> reads;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = work.begin(); it != work.end();)
            if (it->kind == Work::Read) {
                reads.push_back(std::move(*it));
                it = work.erase(it);
            } else {
                ++it;
            }
    }
    for (Item& item : reads)
        item.run();
    return static_cast<int>(reads.size());
}

void HostQueue::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    ready.notify_all();
}

} // namespace Headless
