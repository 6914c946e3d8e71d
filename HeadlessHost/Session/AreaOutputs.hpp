// AreaOutputs.hpp - the project's rooms weighed by its area profiles and handed on: the workbook, the units'
// figures as CSV and the report, from the model as it stands.
#pragma once

#include "AreaReport.hpp"
#include "Model.hpp"

#include <string>
#include <vector>

namespace Headless {

// The living zones of the model as the profiles see them. A room whose TOP ID is missing or empty is a
// common part; its clear height is its stRoomHeight, when it has one.
std::vector<AreaRoom> AreaRoomsOf(const Model& model);
// One living zone as the profiles see it.
AreaRoom AreaRoomOf(const Model& model, const Element& zone);

// The profiles to state figures by: chosen (the command line's --area-profile) if any, else the project's
// (a relative file read from beside the project file), else German living area; with the project's settings
// applied. false with *problem naming the profile.
[[nodiscard]] bool ChosenProfiles(const Model& model, const std::vector<std::string>& chosen,
                                  std::vector<AreaProfile>* profiles, std::string* problem);

// Each unit's total by every chosen profile, for the plans' legend: "Usable area (...) 118.00 m²; ...".
[[nodiscard]] bool UnitFigureNotes(const Model& model, const std::vector<std::string>& chosen,
                                   std::map<std::u16string, std::string>* notes, std::string* problem);

// The plan of the unit's main storey with the unit in its colour and every other unit grey.
std::string UnitPlanSvg(const Model& model, const AreaUnit& unit);

// Writes the workbook (xlsx) and, beside it, unit-areas.csv; or the report (PDF). false with *problem.
[[nodiscard]] bool WriteAreaWorkbookOf(const Model& model, const std::vector<std::string>& chosen,
                                       const std::string& project, const std::string& path,
                                       std::string* problem);
[[nodiscard]] bool WriteAreaReportOf(const Model& model, const std::vector<std::string>& chosen,
                                     const std::string& project, const std::string& path, std::string* problem);

} // namespace Headless
