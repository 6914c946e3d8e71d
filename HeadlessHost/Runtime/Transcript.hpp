// Transcript.hpp - what happened in the host, as events for people (text) and machines (JSON lines).
#pragma once

#include "Json.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Headless {

// kind: "action", "alert", "dialog", "report", "debug", "notify", "palette", "menu", "error", "expect",
// "show", "info", "undo", "project" (what the add-on's project event handler answered).
struct Event {
    std::string kind;
    std::string text;    // one readable line (may hold line feeds for multi-line texts)
    Json data; // the same in fields, for --json
};

class Transcript {
public:
    void Emit(const std::string& kind, const std::string& text,
              Json data = Json::object());
    const std::vector<Event>& Events() const { return events; }
    // Events of one kind, for tests and "expect".
    std::vector<Event> OfKind(const std::string& kind) const;
    void Clear() { events.clear(); }
    // Called for every event as it is emitted (the command line prints from here).
    std::function<void(const Event&)> sink;

private:
    std::vector<Event> events;
};

} // namespace Headless
