// RoomFacts.hpp - what the plan and the schedule read of rooms and of the check palette's stamps list.
#pragma once

#include "Model.hpp"
#include "Toolkit.hpp"

#include <array>
#include <optional>
#include <string>

namespace Headless {

// The room's TOP ID, its zone stamp's stApartmentId as it stands; none when the parameter is missing.
std::optional<std::u16string> RoomTopId(const Element& zone);

// True for an imported room whose areas were taken from its outline rather than the IFC file's values: its
// zone stamp's stAreasFromOutline names them (docs/ifc-import.md).
bool HasOutlineAreas(const Element& zone);

// The five areas (places 1, 14, 17, 18, 26) as the host computes them for the zone.
std::array<double, 5> RoomAreasOf(const Element& zone);

// The room check: area0 + area4 >= area1 >= area2 >= area3, each step with the tolerance 0.0001. Written
// as differences so that a NaN anywhere fails.
bool PassesAreaCheck(const std::array<double, 5>& areas);

// The item of the check palette that lists wrong stamps, one row per stamp: story, TOP ID.
inline constexpr short PaletteStampsListItem = 8;

// True when the palette's stamps list has a row for this story and TOP ID. The list shows no GUIDs, so a
// stamp is "listed as wrong" when its (story, TOP ID) is listed: what a user of the palette can tell.
bool IsListedAsWrong(const PanelState* palette, short story, const std::u16string& topId);

} // namespace Headless
