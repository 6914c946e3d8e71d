// EventHub.cpp - the events pushed to every open page.
#include "EventHub.hpp"

namespace Headless {

void EventHub::Publish(const std::string& type, const std::string& data) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({++lastId, type, data});
        // Ids are consecutive, so once the 513th event has pushed out number 1, a reader still at
        // 0 gets events from id 2 on and can tell the gap by the first id being above after + 1.
        if (events.size() > Kept) events.pop_front();
    }
    arrived.notify_all();
}

std::vector<PushedEvent> EventHub::WaitAfter(long long after, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    // Testing lastId rather than waiting for a notification means an event published before this
    // call returns at once.
    arrived.wait_for(lock, timeout, [&] { return closed || lastId > after; });
    std::vector<PushedEvent> out;
    if (closed) return out;
    for (const PushedEvent& e : events)
        if (e.id > after) out.push_back(e);
    return out;
}

long long EventHub::LastId() const {
    std::lock_guard<std::mutex> lock(mutex);
    return lastId;
}

bool EventHub::Subscribe() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed || subscribers >= maxSubscribers) return false;
        ++subscribers;
    }
    // Called with the mutex released: PageAnswers calls Subscribers() while holding its own lock
    // and takes that lock in SubscribersChanged, so calling a handler under this mutex could
    // deadlock.
    if (onSubscribersChanged) onSubscribersChanged();
    return true;
}

void EventHub::Unsubscribe() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        --subscribers;
    }
    if (onSubscribersChanged) onSubscribersChanged();
}

int EventHub::Subscribers() const {
    std::lock_guard<std::mutex> lock(mutex);
    return subscribers;
}

void EventHub::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    arrived.notify_all();
}

bool EventHub::Closed() const {
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
}

} // namespace Headless
