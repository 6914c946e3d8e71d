// VersionRooms.cpp - a model's storeys and rooms read once for comparing them.
#include "VersionRooms.hpp"

#include "RenderText.hpp"
#include "RoomFacts.hpp"

#include <algorithm>
#include <limits>

namespace Headless::Compare {

namespace {

// A category marked deleted counts as absent, so a room that still refers to index 12 of a deleted
// one reads "#12".
std::u16string CategoryText(const Model& model, API_AttributeIndex index) {
    auto found = model.zoneCategories.find(index);
    if (found != model.zoneCategories.end() && !found->second.deleted) {
        if (!found->second.code.empty()) return found->second.code;
        if (!found->second.name.empty()) return {found->second.name.begin(), found->second.name.end()};
    }
    const std::string text = "#" + std::to_string(index);
    return {text.begin(), text.end()};
}

// Takes in the first ring only, the outline. With no rings the box stays at its infinite, inverted
// start (min > max), which HasOutline rejects.
Rect BoxOf(const std::vector<Ring>& rings) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Rect box{inf, inf, -inf, -inf};
    if (!rings.empty())
        for (const API_Coord& c : rings.front()) {
            box.minX = std::min(box.minX, c.x), box.minY = std::min(box.minY, c.y);
            box.maxX = std::max(box.maxX, c.x), box.maxY = std::max(box.maxY, c.y);
        }
    return box;
}

// Finds the storey by binary search and inserts a nameless one when it is absent, keeping the list
// sorted by index. The position returned holds only until a lower storey is inserted before it.
std::size_t StoreyOf(std::vector<VersionStorey>* storeys, short index) {
    auto at = std::lower_bound(storeys->begin(), storeys->end(), index,
                               [](const VersionStorey& s, short i) { return s.index < i; });
    if (at == storeys->end() || at->index != index) at = storeys->insert(at, VersionStorey{index, {}});
    return static_cast<std::size_t>(at - storeys->begin());
}

} // namespace

Version ReadVersion(const Model& model, std::string name) {
    Version version;
    version.name = std::move(name);
    version.model = &model;
    // The model's stories go in first, with their names; a storey added later for a room's floor
    // alone keeps an empty name.
    for (const Story& story : model.stories)
        version.storeys[StoreyOf(&version.storeys, story.index)].name = story.name;
    const std::vector<API_Guid>& zones = model.ElementsOfType(API_ZoneID);
    version.rooms.reserve(zones.size());
    for (const API_Guid& guid : zones) {
        const Element* zone = model.FindAlive(guid);
        if (zone == nullptr) continue;
        VersionRoom room;
        room.zone = zone;
        if (std::optional<std::u16string> top = RoomTopId(*zone)) room.top = *top;
        room.category = CategoryText(model, zone->category);
        room.areas = RoomAreasOf(*zone);
        room.rings = ZoneRings(*zone);
        // Fewer than three points enclose nothing. They go before the area and the box are taken,
        // since both read these rings.
        std::erase_if(room.rings, [](const Ring& ring) { return ring.size() < 3; });
        room.outlineArea = room.rings.empty() ? 0.0 : OutlineArea(room.rings);
        room.box = BoxOf(room.rings);
        version.rooms.push_back(std::move(room));
    }
    // Indices only once every storey is in: an insertion moves those after it.
    for (const VersionRoom& room : version.rooms)
        StoreyOf(&version.storeys, room.zone->floor);
    // The pass before has added each floor that was missing, so this one only looks up and the
    // indices it stores stay valid.
    for (VersionRoom& room : version.rooms)
        room.storey = StoreyOf(&version.storeys, room.zone->floor);
    return version;
}

// Number "12" and name "Bath" give "12 Bath"; the space is left out when there is no number.
std::string RoomLabel(const VersionRoom& room) {
    std::string text = Utf8(room.zone->number);
    if (!room.zone->name.empty()) text += (text.empty() ? "" : " ") + Utf8(room.zone->name);
    return text.empty() ? room.zone->id : text;
}

std::string UnitLabel(const std::u16string& top) {
    return top.empty() ? "no TOP ID" : Utf8(top);
}

std::string StoreyLabel(const VersionStorey& storey) {
    return std::to_string(storey.index) + (storey.name.empty() ? "" : " " + Utf8(storey.name));
}

} // namespace Headless::Compare
