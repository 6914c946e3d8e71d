// CommandSummary.cpp - what a command did, in a person's words.
#include "CommandSummary.hpp"

#include "RoomFacts.hpp"
#include "StampDrawing.hpp"

namespace Headless {

// With withRooms false, rooms and failingRooms stay 0, so two counts are comparable only when both
// were taken with the same flag.
ProjectCounts CountProject(const Model& model, bool withRooms) {
    ProjectCounts counts;
    const Int32 stampLib = FindStampLibIndex(model);
    // A GUID in the list may no longer resolve to a live element, so null is skipped. A story gets
    // its key with its first stamp; stories without stamps are absent from the map.
    for (const API_Guid& guid : model.ElementsOfType(API_LabelID))
        if (const Element* e = model.FindAlive(guid); e != nullptr && IsStamp(*e, stampLib))
            ++counts.stamps[e->floor];
    if (!withRooms) return counts;
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID))
        if (const Element* e = model.FindAlive(guid)) {
            ++counts.rooms;
            counts.failingRooms += PassesAreaCheck(RoomAreasOf(*e)) ? 0 : 1;
        }
    return counts;
}

namespace {

std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string CommandSummary(const std::string& verb, const ProjectCounts& before, const ProjectCounts& after) {
    std::string made, removed;
    // The union of both maps' stories, so that a story whose last stamp went, or whose first one
    // came, is compared too. emplace leaves existing keys alone, and only the keys are used below.
    std::map<short, int> stories = before.stamps;
    for (const auto& [story, n] : after.stamps)
        stories.emplace(story, 0);
    for (const auto& [story, unused] : stories) {
        const auto b = before.stamps.find(story);
        const auto a = after.stamps.find(story);
        // Net change per story, a missing story counting as 0. Before {1: 2} and after {2: 3} give
        // -2 and +3, hence "3 stamps on story 2 made; 2 stamps on story 1 removed".
        const int delta = (a != after.stamps.end() ? a->second : 0) - (b != before.stamps.end() ? b->second : 0);
        std::string& list = delta > 0 ? made : removed;
        if (delta != 0)
            list += (list.empty() ? "" : ", ") + Count(delta > 0 ? delta : -delta, "stamp", "stamps") +
                    " on story " + std::to_string(story);
    }
    std::string text;
    if (!made.empty()) text = made + " made";
    if (!removed.empty()) text += (text.empty() ? "" : "; ") + removed + " removed";
    if (verb == "menu" || verb == "palette") {
        if (text.empty()) text = "no stamp made or removed";
        // A drop to zero is reported as well: 2 failing before and 0 after adds "0 rooms fail the
        // area check".
        if (after.failingRooms != before.failingRooms || after.failingRooms > 0)
            text += "; " + Count(after.failingRooms, "room fails", "rooms fail") + " the area check";
    }
    return text;
}

} // namespace Headless
