// EventHub.hpp - the events pushed to every open page (server-sent events), numbered, with the pages counted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Headless {

struct PushedEvent {
    long long id = 0;
    std::string type; // "changed", "ask", "answered", "notice", "progress"
    std::string data; // one line of JSON
};

class EventHub {
public:
    // Thread-safe: any thread may publish; every subscriber sees every event after the one it last saw.
    void Publish(const std::string& type, const std::string& data);
    // The events after `after`, waiting up to timeout for one; empty on timeout or once closed.
    std::vector<PushedEvent> WaitAfter(long long after, std::chrono::milliseconds timeout);
    long long LastId() const;

    // An open page's event stream from a client's address: its ticket, 0 once closed. A client address
    // with maxPerAddress streams open, or a hub with maxSubscribers, makes room by ending the oldest
    // stream (of that address, else of all): a page that opens always gets in, and streams that hang
    // unread cannot lock pages out. The page of an ended stream reconnects by itself.
    long long Subscribe(const std::string& address = std::string());
    void Unsubscribe(long long ticket);
    bool Ended(long long ticket) const; // the stream must close: room was made with it
    int Subscribers() const;
    // Called (on the thread that subscribed or unsubscribed) whenever the count changes.
    std::function<void()> onSubscribersChanged;

    void Close(); // ends every stream
    bool Closed() const;

    int maxSubscribers = 32;
    int maxPerAddress = 8;

private:
    static constexpr std::size_t Kept = 512; // a page that fell further behind reloads the state
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<PushedEvent> events;
    long long lastId = 0;
    int subscribers = 0;
    bool closed = false;
    struct Stream {
        long long ticket = 0;
        std::string address;
        bool ended = false;
    };
    std::deque<Stream> streams; // oldest first
    long long lastTicket = 0;
    void EndOldest(const std::string* address); // with the mutex held
};

} // namespace Headless
