// HostQueue.hpp - the host thread's request queue: work from the server's threads, run in order on one
// thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace Headless {

class HostQueue {
public:
    explicit HostQueue(std::size_t capacity = 256) : capacity(capacity) {}

    // Queues work for the host thread; false when the queue is full or stopped (the work is dropped).
    bool Post(std::function<void()> work);
    // Runs queued work on the calling thread, which becomes the host thread, until Stop. Work queued before
    // Stop still runs.
    void RunUntilStopped();
    // Runs what is queued now, waiting up to wait for the first; the number run.
    int RunPending(std::chrono::milliseconds wait);
    void Stop();
    bool Stopped() const;

    // Runs f on the host thread and waits for its result; none when the queue refused it.
    template <class F>
    auto Call(F f) -> std::optional<decltype(f())> {
        using R = decltype(f());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        std::future<R> result = task->get_future();
        if (!Post([task] { (*task)(); })) return std::nullopt;
        return result.get();
    }

private:
    std::size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> work;
    bool stopped = false;
};

} // namespace Headless
