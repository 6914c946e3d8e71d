// RoomFacts.cpp - room TOP IDs, areas, where imported areas came from and the area check, and the palette's
// list of wrong stamps.
#include "RoomFacts.hpp"

#include "PartVocabulary.hpp"
#include "StampDrawing.hpp"

namespace Headless {

std::optional<std::u16string> RoomTopId(const Element& zone) {
    const std::size_t i = zone.params.IndexOf(Vocabulary::RoomTopId);
    if (i == ParamStore::npos) return std::nullopt;
    return std::u16string(zone.params.Text(i));
}

bool HasOutlineAreas(const Element& zone) {
    const std::size_t i = zone.params.IndexOf("stAreasFromOutline");
    // A parameter that is present but empty counts the same as a missing one.
    return i != ParamStore::npos && !zone.params.Text(i).empty();
}

std::array<double, 5> RoomAreasOf(const Element& zone) {
    // Areas given with the zone win; the outline and its pends are used only without them.
    return zone.areasGiven ? zone.areas : DeriveZoneAreas(zone.polygon, zone.pends);
}

bool PassesAreaCheck(const std::array<double, 5>& a) {
    constexpr double tol = 0.0001;
    // With a[0] = 10 and a[4] = 2, an a[1] of 12 passes, while 12.001 leaves -0.001 and fails.
    return a[0] + a[4] - a[1] > -tol && a[1] - a[2] > -tol && a[2] - a[3] > -tol;
}

bool IsListedAsWrong(const PanelState* palette, short story, const std::u16string& topId) {
    if (palette == nullptr) return false;
    const ItemState* list = nullptr;
    // The loop runs to the end, so of several items with this id the last one counts.
    for (const ItemState& item : palette->items)
        if (item.id == PaletteStampsListItem) list = &item;
    if (list == nullptr) return false;
    const std::string digits = std::to_string(story);
    // to_string yields only ASCII here, so widening each char gives valid UTF-16.
    const std::u16string storyText(digits.begin(), digits.end());
    for (const auto& row : list->rows)
        if (row.size() >= 2 && row[0] == storyText && row[1] == topId) return true;
    return false;
}

} // namespace Headless
