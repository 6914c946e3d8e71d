// Transcript.cpp - collects host events and passes each to the sink.
#include "Transcript.hpp"

namespace Headless {

void Transcript::Emit(const std::string& kind, const std::string& text, Json data) {
    events.push_back(Event{kind, text, std::move(data)});
    if (sink) sink(events.back());
}

std::vector<Event> Transcript::OfKind(const std::string& kind) const {
    std::vector<Event> result;
    for (const Event& e : events)
        if (e.kind == kind) result.push_back(e);
    return result;
}

} // namespace Headless
