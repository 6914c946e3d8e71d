// PlanCoordinates.cpp - refuses to draw a plan from coordinates that are not finite or lie past the limit.
#include "PlanCoordinates.hpp"

#include "RenderText.hpp"
#include "StampDrawing.hpp"

#include <cmath>
#include <cstdio>

namespace Headless {

namespace {

// Checks a story's zones, walls and stamps before they are drawn and words the first coordinate
// that cannot be used. CheckPlanCoordinates walks the model's living elements, and its two lambdas
// share one string, found, whose being non-empty means that a problem is already recorded.
// UndrawablePlanSvg turns such a text into a small replacement picture.
std::string Shown(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

bool Drawable(double v) {
    // The limit itself still passes: 1e9 and -1e9 are drawable.
    return std::isfinite(v) && std::fabs(v) <= PlanCoordinateLimit;
}

// The last case needs no test of its own, since only zones, walls and stamps are reported.
const char* KindOf(const Element& e) {
    return e.type == API_ZoneID ? "zone" : e.type == API_WallID ? "wall" : "stamp";
}

} // namespace

bool CheckPlanCoordinates(const Model& model, short story, std::string* problem) {
    const Int32 stampLib = FindStampLibIndex(model);
    std::string found;
    auto refuse = [&](const Element& e, const std::string& what, const std::string& value, bool finite) {
        found = "the plan of story " + std::to_string(story) + " cannot be drawn: " + KindOf(e) + " \"" +
                e.id + "\": " + what + " is " + value + ", " +
                (finite ? "past the plan's limit of 1e9 m" : "not a finite coordinate");
    };
    // A point is refused if either coordinate fails, and both are shown. The test of found keeps
    // the first problem from being overwritten by a later point of the same element.
    auto point = [&](const Element& e, const std::string& what, const API_Coord& c) {
        if (found.empty() && !(Drawable(c.x) && Drawable(c.y)))
            refuse(e, what, "(" + Shown(c.x) + ", " + Shown(c.y) + ")",
                   std::isfinite(c.x) && std::isfinite(c.y));
    };
    for (const API_Guid& guid : model.AllElements()) {
        // Deleted elements and those of other stories cannot block this story's plan.
        const Element* e = model.FindAlive(guid);
        if (e == nullptr || e->floor != story) continue;
        if (e->type == API_ZoneID) {
            for (std::size_t i = 0; i < e->polygon.size(); ++i)
                point(*e, "polygon point " + std::to_string(i + 1), e->polygon[i]);
            point(*e, "position", e->pos);
        } else if (e->type == API_WallID) {
            point(*e, "start", e->wallBeg);
            point(*e, "end", e->wallEnd);
            // Thickness is a single number, so it is tested here without the point lambda but
            // under the same first-problem rule.
            if (found.empty() && !Drawable(e->thickness))
                refuse(*e, "thickness", Shown(e->thickness), std::isfinite(e->thickness));
        } else if (IsStamp(*e, stampLib)) {
            point(*e, "placement point", e->begC);
        }
        if (!found.empty()) break;
    }
    if (found.empty()) return true;
    // The caller may pass null if the reason is not wanted; on success *problem is left as it was.
    if (problem != nullptr) *problem = found;
    return false;
}

// The problem text holds quotes and an element's id, so it must pass through XmlText to keep the
// SVG well-formed.
std::string UndrawablePlanSvg(short story, const std::string& problem) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"120\" viewBox=\"0 0 800 120\" "
           "font-family=\"DejaVu Sans, sans-serif\">\n<title>Story " +
           std::to_string(story) + ": not drawn</title>\n" +
           "<rect x=\"0\" y=\"0\" width=\"800\" height=\"120\" fill=\"#ffffff\"/>\n" +
           "<text class=\"not-drawn\" x=\"40\" y=\"50\" font-size=\"14\">The plan cannot be drawn: " +
           XmlText(problem) + "</text>\n</svg>\n";
}

} // namespace Headless
