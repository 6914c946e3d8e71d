// PartVocabulary.hpp - the parameter names the host reads of the add-on's stamp part and of a zone stamp:
// what it needs to draw a stamp as the part's script would, and to find an element's TOP ID.
#pragma once

namespace Headless::Vocabulary {

// A room's zone stamp carries its TOP ID here; a Flatcard stamp carries its own.
inline constexpr const char* RoomTopId = "stApartmentId";
inline constexpr const char* StampTopId = "fc_apartmentId";

// The stamp part's parameters that decide what it draws.
inline constexpr const char* RoomCats = "fc_roomCats";
inline constexpr const char* RoomAreasInTop = "fc_roomAreasInTop";
inline constexpr const char* ZoneCatExists = "fc_ZoneCatExists";
inline constexpr const char* ZoneCatNames = "fc_ZoneCatNames";
inline constexpr const char* Lines = "fc_lines";
inline constexpr const char* LineTexts = "fc_lineTexts";
inline constexpr const char* AreaColumn = "fc_areaColumn";
inline constexpr const char* ShowTotal = "fc_showTotal";
inline constexpr const char* TextHeight = "fc_textHeight";

} // namespace Headless::Vocabulary
