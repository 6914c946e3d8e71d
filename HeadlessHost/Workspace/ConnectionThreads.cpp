// ConnectionThreads.cpp - a thread for each connection while there are fewer than the cap, else a turn.
#include "ConnectionThreads.hpp"

#include <thread>

namespace Headless {

void ConnectionThreads::enqueue(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (busy >= cap) {
            waiting.push_back(std::move(fn));
            return;
        }
        ++busy;
    }
    try {
        std::thread([this, fn = std::move(fn)]() mutable { Serve(std::move(fn)); }).detach();
    } catch (const std::system_error&) { // no thread to be had now: the connection waits for one
        std::lock_guard<std::mutex> lock(mutex);
        --busy;
        waiting.push_back(std::move(fn));
    }
}

void ConnectionThreads::Serve(std::function<void()> fn) {
    for (;;) {
        fn();
        std::lock_guard<std::mutex> lock(mutex);
        if (waiting.empty()) {
            --busy;
            idle.notify_all();
            return;
        }
        fn = std::move(waiting.front());
        waiting.pop_front();
    }
}

void ConnectionThreads::shutdown() {
    std::unique_lock<std::mutex> lock(mutex);
    // Connections that found no thread when one was refused are served here, one after the other.
    while (busy == 0 && !waiting.empty()) {
        std::function<void()> fn = std::move(waiting.front());
        waiting.pop_front();
        lock.unlock();
        fn();
        lock.lock();
    }
    idle.wait(lock, [this] { return busy == 0; });
}

std::size_t ConnectionThreads::Busy() const {
    std::lock_guard<std::mutex> lock(mutex);
    return busy;
}

} // namespace Headless
