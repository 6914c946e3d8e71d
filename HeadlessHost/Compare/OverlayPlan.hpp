// OverlayPlan.hpp - a storey of the newer version drawn as its plan is, with both versions overlaid: rooms
// added, removed (their old outline dashed), split, merged and changed, and each changed unit's total change.
#pragma once

#include "CompareReport.hpp"
#include "PlanSvg.hpp"

#include <string>
#include <vector>

namespace Headless::Compare {

// The overlay plan of one of the report's storey rows (CompareReport::storeys). scaleDenominator: as for
// the plans; 0 fits both versions. colours: the newer version's units' (ColourUnits), made when null.
std::string OverlayPlanSvg(const CompareReport& report, std::size_t storeyRow, int scaleDenominator = 0,
                           const UnitColouring* colours = nullptr);

// One overlay plan per storey row into dir (which must exist), named plan-<story index>.svg by the newer
// version's index (the older's for a storey only it has, with "-older" after it when a storey of the newer
// version has that index). Appends the paths written to *files; false and
// *error ("cannot write <path>: <reason>") on the first failure.
[[nodiscard]] bool WriteOverlayPlans(const CompareReport& report, const std::string& dir,
                                     int scaleDenominator, std::vector<std::string>* files,
                                     std::string* error);

// The story index a storey row's plan is named by.
short StoreyRowIndex(const CompareReport& report, std::size_t storeyRow);

} // namespace Headless::Compare
