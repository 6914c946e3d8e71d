// AreaWorkbook.hpp - the area schedule as a workbook: units, rooms, storeys, the unit mix and the profiles.
#pragma once

#include "AreaFigures.hpp"
#include "Workbook.hpp"

#include <string>
#include <vector>

namespace Headless {

// What the workbook and the report are made of: the project's rooms and the chosen profiles, in order.
struct AreaBook {
    std::string project; // the project's name, for titles
    std::vector<AreaProfile> profiles;
    std::vector<AreaRoom> rooms;
};

// The sheets "Units", "Rooms", "Storeys", "Unit mix" and "Profiles". Every figure of the units and storeys
// sheets is a formula over the rooms sheet's weighted areas, and every total a SUM over the rows above it;
// each stores the value computed here (AreaFigures), so that the workbook reads right without recalculation.
std::vector<Sheet> AreaSheets(const AreaBook& book);

// AreaSheets, then extraSheets (another part's own, e.g. a comparison of versions), written to path.
[[nodiscard]] bool WriteAreaWorkbook(const std::string& path, const AreaBook& book,
                                     const std::vector<Sheet>& extraSheets, std::string* problem);

// The figures of every unit by every profile as CSV: Profile, TOP ID, Storeys, Figure, Listing, Area (m²);
// per unit and profile first the total ("total", "counted"), then each figure. The same values as the
// workbook's and the report's.
std::string UnitAreasCsv(const AreaBook& book);

// The column title of a profile's figure: "Living area (WoFlV): Living area, m²".
std::string FigureTitle(const AreaProfile& profile, const std::string& figure);

} // namespace Headless
