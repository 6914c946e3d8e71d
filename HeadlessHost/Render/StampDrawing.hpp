// StampDrawing.hpp - what a stamp shows, read from its own parameters only, and the one rounding rule.
//
// The plan, the area schedule and the stamp all show a figure through FormatArea, so a line reads the same
// wherever it appears. Nothing here looks at the stamp's rooms: a stale stamp shows stale numbers.
#pragma once

#include "Model.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Headless {

inline constexpr std::string_view StampPartUnId = "{013BD535-32AB-49CE-AAD9-580F3229FDAC}";

// The library index of the stamp part in the project's library, 0 when the project has none (no label is
// then a stamp, since library indices start at 1).
Int32 FindStampLibIndex(const Model& model);
bool IsStamp(const Element& element, Int32 stampLibIndex);

// The first parameter of that exact name, as the stamp part reads its own parameters.
const ParamValue* FindParam(const ParamList& params, std::string_view name);
std::optional<ParamValue> FindParam(const ParamStore& params, std::string_view name); // a copy

// An area in square metres as it is displayed: rounded once to two decimals, half away from zero. The
// number rounded is the shortest decimal that reads back as the same double, so 2.675 (held in binary a
// hair below) shows 2.68, as a person who typed it expects. No minus sign on a figure that shows as zero;
// "NaN", "inf" and "-inf" are shown as such.
std::string FormatArea(double area_m2);

struct StampLine {
    std::u16string text;
    double category = 0.0; // the zone category index the line sums; -2 for the one line of all rooms
    double area_m2 = 0.0;  // the exact sum, in room order
    std::string shown;     // FormatArea(area_m2)
};

struct StampDrawing {
    std::u16string topId;
    int areaColumn = 1;        // the column of fc_roomAreasInTop that is summed
    std::size_t roomCount = 0; // rows read from fc_roomCats and fc_roomAreasInTop
    bool linesUnset = false;   // fc_lines still holds the marker {-2}
    std::vector<StampLine> lines;
    std::optional<StampLine> total; // the "Total" line, when fc_showTotal is on
};

// The stamp part's drawing rule (docs/stamp.md) applied to a label's parameters.
StampDrawing DrawStamp(const ParamStore& params);

} // namespace Headless
