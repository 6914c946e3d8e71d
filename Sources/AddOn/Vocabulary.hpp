// Vocabulary.hpp - the add-on's names: the TOP ID parameters of rooms and stamps, and the stamp part's
// parameters that the add-on reads and fills.
#pragma once

namespace Vocabulary {

// A room's zone stamp carries its TOP ID here; a Flatcard stamp carries its own.
inline constexpr const char* RoomTopId = "stApartmentId";
inline constexpr const char* StampTopId = "fc_apartmentId";

// The stamp part's parameters the add-on fills from the stamp's rooms (docs/stamp.md).
inline constexpr const char* Version = "fc_version";
inline constexpr const char* RoomCats = "fc_roomCats";
inline constexpr const char* RoomAreas = "fc_roomAreas";
inline constexpr const char* RoomAreasInTop = "fc_roomAreasInTop";
inline constexpr const char* ZoneCatExists = "fc_ZoneCatExists";
inline constexpr const char* ZoneCatCodes = "fc_ZoneCatCodes";
inline constexpr const char* ZoneCatNames = "fc_ZoneCatNames";
// What a stamp shows, as the user or the tool's defaults chose it.
inline constexpr const char* Lines = "fc_lines";
inline constexpr const char* LineTexts = "fc_lineTexts";

} // namespace Vocabulary
