// ConnectionThreads.hpp - the server's connections, each served on a thread of its own up to a cap.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Headless {

// A fixed pool lets a few dozen slow or idle clients (one thread each while the library reads their
// request, or holds their event stream) keep everyone else waiting. Here a connection gets a thread at
// once while fewer than cap are busy; past that it waits its turn, and threads that finish take the
// waiting ones first. Threads end when nothing waits, so an idle server holds none.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t cap) : cap(cap) {}
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> fn) override;
    void shutdown() override; // waits until every connection taken has been served

    std::size_t Busy() const;

private:
    void Serve(std::function<void()> fn);

    const std::size_t cap;
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> waiting;
    std::size_t busy = 0;
};

} // namespace Headless
