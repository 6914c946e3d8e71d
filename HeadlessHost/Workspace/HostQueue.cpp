// HostQueue.cpp - the host thread's request queue.
#include "HostQueue.hpp"

namespace Headless {

bool HostQueue::Post(std::function<void()> item) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopped || work.size() >= capacity) return false;
        work.push_back(std::move(item));
    }
    ready.notify_one();
    return true;
}

void HostQueue::RunUntilStopped() {
    for (;;) {
        std::function<void()> item;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [this] { return stopped || !work.empty(); });
            if (work.empty()) return; // stopped and drained
            item = std::move(work.front());
            work.pop_front();
        }
        item();
    }
}

int HostQueue::RunPending(std::chrono::milliseconds wait) {
    std::deque<std::function<void()>> batch;
    {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait_for(lock, wait, [this] { return stopped || !work.empty(); });
        batch.swap(work);
    }
    for (auto& item : batch)
        item();
    return static_cast<int>(batch.size());
}

void HostQueue::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    ready.notify_all();
}

bool HostQueue::Stopped() const {
    std::lock_guard<std::mutex> lock(mutex);
    return stopped;
}

} // namespace Headless
