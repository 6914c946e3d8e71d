// CompareSupport.hpp - the report in short, one line a change, for the comparison tests to state.
#pragma once

#include "Compare.hpp"
#include "RenderText.hpp"

#include <string>
#include <vector>

namespace CompareTest {

using namespace Headless;

// Joins the numbers with "+" in the order of the indexes, as in "0.04+0.07". An empty list gives
// an empty string, so an added room reads ">0.99" and a removed one "1.02>".
inline std::string Numbers(const Compare::Version& v, const std::vector<std::size_t>& rooms) {
    std::string text;
    for (std::size_t k : rooms)
        text += (text.empty() ? "" : "+") + Utf8(v.rooms[k].zone->number);
    return text;
}

// "unit TOP 1 changed", "unit TOP 3>TOP 3A renamed same figures", "room changed 0.02>0.02 unit",
// "storey 2 added".
inline std::vector<std::string> Short(const Compare::CompareReport& r) {
    std::vector<std::string> lines;
    for (const Compare::UnitRow& u : r.units) {
        // Left out so that two equal versions give an empty list.
        if (u.kind == Compare::UnitChangeKind::Unchanged) continue;
        // An added unit has nothing on its before side, so its label comes from the after side.
        std::string name = u.kind == Compare::UnitChangeKind::Added ? Compare::UnitLabel(u.after)
                                                                    : Compare::UnitLabel(u.before);
        if (u.kind == Compare::UnitChangeKind::Renamed) name += ">" + Compare::UnitLabel(u.after);
        lines.push_back("unit " + name + " " + Compare::KindName(u.kind) +
                        (u.FiguresChanged() ? "" : " same figures"));
    }
    // Rooms are not filtered: each entry the report holds gives a line, with the names of its
    // differences at the end.
    for (const Compare::RoomChange& c : r.rooms) {
        std::string line = std::string("room ") + Compare::KindName(c.kind) + " " +
                           Numbers(*r.older, c.before) + ">" + Numbers(*r.newer, c.after);
        for (const char* name : c.differences.Names())
            line += std::string(" ") + name;
        lines.push_back(line);
    }
    // A storey found in both versions gives no line. The number shown is the storey's own index,
    // not its row s.
    for (std::size_t s = 0; s < r.storeys.size(); ++s)
        if (r.storeys[s].before == Compare::None || r.storeys[s].after == Compare::None)
            lines.push_back("storey " + std::to_string(Compare::StoreyRowIndex(r, s)) +
                            (r.storeys[s].before == Compare::None ? " added" : " removed"));
    return lines;
}

} // namespace CompareTest
