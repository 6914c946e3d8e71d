// PageInput.hpp - the settings a person types into the page, checked before the line runs.
//
// A script may stage any value (NaN areas, texts with control characters) to see what the add-on does with
// it; a person typing into the page, or a client of the workspace's API, gets the value refused instead,
// with the field named. A decimal comma is taken as the decimal sign.
#pragma once

#include "SessionScript.hpp"

#include <string>

namespace Headless {

// The largest area a room is given from the page, in square metres: larger values are typing slips.
constexpr double MostPlausibleArea = 100000.0;
// Areas below this (but above 0) are too small to be measured: a slip as well (1e-320).
constexpr double LeastPlausibleArea = 1e-4;

// The person-facing name of a setting's key ("area1" gives "Net area (area1)"), the key itself otherwise.
std::string FieldName(const std::string& key);

// Checks the settings of a set, place or arrive line from the page. *line is the line to run and record:
// the same line, or one written anew when a value was normalised (15,5 to 15.5). false and *problem (the
// field named) when a value is refused.
[[nodiscard]] bool CheckPageSettings(const Action& action, std::string* line, std::string* problem);

// One area typed by a person: a decimal point or comma, finite, within the plausible range.
[[nodiscard]] bool ParsePageArea(const std::string& key, const std::string& text, double* value,
                                 std::string* problem);

} // namespace Headless
