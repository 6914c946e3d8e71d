// ElementCoordinates.hpp - which of an element's coordinates are not finite numbers.
#pragma once

#include "Model.hpp"

#include <cmath>
#include <string>

namespace Headless {

// The first coordinate the element's kind places it by that is NaN or infinite, named as the project file
// names it ("polygon/2", "position", "end"); empty when every one is finite. One such number would spread
// into every drawing and sum of its story, and no project file can hold it.
inline std::string NonFiniteCoordinate(const Element& e) {
    auto bad = [](const API_Coord& c) { return !std::isfinite(c.x) || !std::isfinite(c.y); };
    if (e.type == API_ZoneID) {
        if (bad(e.pos)) return "position";
        for (std::size_t i = 0; i < e.polygon.size(); ++i)
            if (bad(e.polygon[i])) return "polygon/" + std::to_string(i);
    } else if (e.type == API_LabelID) {
        if (bad(e.begC)) return "points/0";
        if (bad(e.midC)) return "points/1";
        if (bad(e.endC)) return "points/2";
    } else if (e.type == API_WallID) {
        if (bad(e.wallBeg)) return "begin";
        if (bad(e.wallEnd)) return "end";
    }
    return std::string();
}

} // namespace Headless
