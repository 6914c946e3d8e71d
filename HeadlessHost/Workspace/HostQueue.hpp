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

// Reads only look at the host's state: they may also run while the host thread waits in the middle of a
// change (an alert waiting for its answer), so that a page can still load what it shows.
enum class Work { Change = 1, Read = 2 };

class HostQueue {
public:
    explicit HostQueue(std::size_t capacity = 256) : capacity(capacity) {}

    // Queues work for the host thread; false when the queue is full or stopped (the work is dropped).
    bool Post(std::function<void()> work, Work kind = Work::Change);
    // Runs what is queued now, waiting up to wait for the first; the number run.
    int RunPending(std::chrono::milliseconds wait);
    // Runs the reads queued now, in order, leaving the changes queued; the number run. On the host thread.
    int RunReads();
    void Stop(); // refuses further work; what is queued still runs

    // Runs f on the host thread and waits for its result; none when the queue refused it.
    template <class F>
    auto Call(F f, Work kind = Work::Change) -> std::optional<decltype(f())> {
        using R = decltype(f());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        std::future<R> result = task->get_future();
        if (!Post([task] { (*task)(); }, kind)) return std::nullopt;
        return result.get();
    }

private:
    std::size_t capacity;
    mutable std::mutex mutex;
    std::condition_variable ready;
    struct Item {
        std::function<void()> run;
        Work kind = Work::Change;
    };
    std::deque<Item> work;
    bool stopped = false;
};

} // namespace Headless
