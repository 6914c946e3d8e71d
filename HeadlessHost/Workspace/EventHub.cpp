// EventHub.cpp - the events pushed to every open page.
#include "EventHub.hpp"

namespace Headless {

void EventHub::Publish(const std::string& type, const std::string& data) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Numbered under the same lock that appends, so ids in the queue rise by one without gaps.
        // Once 513 events were published, id 1 is dropped and a reader that asks for events after
        // 0 starts at id 2.
        events.push_back({++lastId, type, data});
        if (events.size() > Kept) events.pop_front();
    }
    arrived.notify_all();
}

std::vector<PushedEvent> EventHub::WaitAfter(long long after, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before sleeping, so events published between two calls are returned
    // at once and not missed.
    arrived.wait_for(lock, timeout, [&] { return closed || lastId > after; });
    std::vector<PushedEvent> out;
    // Closing wins over events still queued; a caller tells it from a timeout through Closed().
    if (closed) return out;
    for (const PushedEvent& e : events)
        if (e.id > after) out.push_back(e);
    return out;
}

long long EventHub::LastId() const {
    std::lock_guard<std::mutex> lock(mutex);
    return lastId;
}

long long EventHub::Subscribe(const std::string& address) {
    long long ticket = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed) return 0;
        int fromAddress = 0;
        for (const Stream& s : streams)
            fromAddress += !s.ended && s.address == address;
        // The address limit goes first because ending a stream there also frees a place in the
        // hub. With 32 open, 8 of them from this address, one ends, the count falls to 31 and the
        // second test ends no other.
        if (fromAddress >= maxPerAddress) EndOldest(&address);
        if (subscribers >= maxSubscribers) EndOldest(nullptr);
        ticket = ++lastTicket;
        streams.push_back({ticket, address, false});
        ++subscribers;
    }
    arrived.notify_all(); // an ended stream's wait ends now
    // Called after the lock is released: a callback that asks for Subscribers() would otherwise
    // block on the mutex its own thread holds.
    if (onSubscribersChanged) onSubscribersChanged();
    return ticket;
}

void EventHub::EndOldest(const std::string* address) {
    for (Stream& s : streams)
        if (!s.ended && (address == nullptr || s.address == *address)) {
            // Only marked, not erased: the entry stays until Unsubscribe, so that Ended can answer
            // for its ticket.
            s.ended = true;
            --subscribers; // counted out at once, so that the new stream fits
            return;
        }
}

void EventHub::Unsubscribe(long long ticket) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = streams.begin(); it != streams.end(); ++it)
            if (it->ticket == ticket) {
                // An ended stream was already counted out in EndOldest; a second decrement would
                // let in more streams than the limit.
                if (!it->ended) --subscribers;
                streams.erase(it);
                break;
            }
    }
    if (onSubscribersChanged) onSubscribersChanged();
}

bool EventHub::Ended(long long ticket) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Stream& s : streams)
        if (s.ticket == ticket) return s.ended;
    // A ticket that is not in the list, such as the 0 given once closed, counts as ended.
    return true;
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
