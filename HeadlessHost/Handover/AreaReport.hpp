// AreaReport.hpp - the areas as a report to print (PDF): a cover with the building's totals and unit mix,
// then one page per unit with its storey's plan, its rooms and its figures by every chosen profile.
#pragma once

#include "AreaWorkbook.hpp"

#include <functional>
#include <string>

namespace Headless {

// The plan of the unit's main storey as SVG, the unit marked and the others grey; empty: the page has none.
using UnitPlan = std::function<std::string(const AreaUnit& unit)>;

// Writes the report to path, whole (Base/AtomicFile). false with *problem "cannot write PATH: REASON".
[[nodiscard]] bool WriteAreaReport(const std::string& path, const AreaBook& book, const UnitPlan& planOf,
                                   std::string* problem);

} // namespace Headless
