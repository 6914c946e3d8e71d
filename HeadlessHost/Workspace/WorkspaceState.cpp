// WorkspaceState.cpp - what the page draws, read from the host's state.
#include "WorkspaceState.hpp"

#include "ElementQueries.hpp"
#include "Host.hpp"
#include "PlanScale.hpp"
#include "RoomFacts.hpp"
#include "StampDrawing.hpp"
#include "TextFormat.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Headless {

// Turns the host's model, panels and rendered SVG text into what a page needs: a palette panel,
// the plan's pixel frame, JSON for one element, and the elements behind a list row. AddOnPalette
// asks the Host singleton and returns the first registered palette the toolkit finds, or null.
// FitPlanFrame gets picture positions from DrawnPoints, which reads tags through Attribute, and
// pairs them with model coordinates; with no pairs and no walls it turns to EmptyStoryFrame. The
// model-based functions work only from their arguments and keep nothing between calls.
const PanelState* AddOnPalette() {
    Host& host = Host::Get();
    for (const PaletteRegistration& p : host.registry.palettes)
        if (const PanelState* panel = host.toolkit.FindPalette(p.guid)) return panel;
    return nullptr;
}

namespace {

// The value of attribute name in the tag that starts at from, or empty.
std::string Attribute(const std::string& svg, std::size_t from, const std::string& name) {
    const std::size_t end = svg.find('>', from);
    // The leading blank makes the whole name match, so a search for x does not stop at cx.
    const std::size_t at = svg.find(" " + name + "=\"", from);
    // The search runs on through the rest of the picture, so a hit beyond this tag's closing
    // bracket belongs to a later element.
    if (at == std::string::npos || at > end) return "";
    // The 3 skips the blank, the equals sign and the opening quote: cx found at 10 has its value
    // at 15.
    const std::size_t begin = at + name.size() + 3;
    return svg.substr(begin, svg.find('"', begin) - begin);
}

// Where an element was drawn: a stamp's dot, or the corners of a room's outline (its path's first ring, in
// the order of the polygon's points). Empty when the picture does not show it.
std::vector<std::pair<double, double>> DrawnPoints(const std::string& svg, const std::string& id,
                                                   bool stamp) {
    std::vector<std::pair<double, double>> points;
    const std::size_t group = svg.find("data-id=\"" + id + "\"");
    if (group == std::string::npos) return points;
    if (stamp) {
        const std::size_t circle = svg.find("<circle", group);
        if (circle != std::string::npos)
            points.emplace_back(std::atof(Attribute(svg, circle, "cx").c_str()),
                                std::atof(Attribute(svg, circle, "cy").c_str()));
        return points;
    }
    const std::size_t path = svg.find("<path", group);
    const std::size_t close = svg.find("</g>", group);
    // A path that starts after the group's closing tag belongs to another element.
    if (path == std::string::npos || path > close) return points;
    const std::string d = Attribute(svg, path, "d");
    const char* at = d.c_str();
    // Reads "M10,20 L30,40 Z" as (10,20) and (30,40), then stops at the Z, which keeps later rings
    // out.
    while (*at == 'M' || *at == 'L' || *at == ' ') {
        if (*at == ' ') {
            ++at;
            continue;
        }
        char* rest = nullptr;
        const double x = std::strtod(at + 1, &rest);
        // A number not followed by a comma ends the reading; the points found so far are kept.
        if (rest == nullptr || *rest != ',') break;
        const double y = std::strtod(rest + 1, &rest);
        points.emplace_back(x, y);
        at = rest;
    }
    return points;
}

// The frame of a story with nothing on it to read the frame from, which the renderer draws as the square
// from (0, 0) to (10, 10) metres below its title band, at the scale its statement names ("Scale 1:N at
// ..."); the square's left edge is where that statement starts.
PlanFrame EmptyStoryFrame(const std::string& svg) {
    const std::size_t statement = svg.find("class=\"plan-scale\"");
    if (statement == std::string::npos) return PlanFrame();
    // The class stands inside the tag, so step back to the tag's start to read its x attribute.
    const std::size_t tag = svg.rfind("<text", statement);
    const std::size_t text = svg.find('>', statement);
    // A find that starts at npos finds nothing, so a failed step carries through and the one test
    // below covers them all.
    const std::size_t ratio = svg.find("1:", text);
    const std::size_t end = svg.find(' ', ratio);
    if (tag == std::string::npos || text == std::string::npos || ratio == std::string::npos ||
        end == std::string::npos)
        return PlanFrame();
    int denominator = 0;
    if (!ParseScale(std::string_view(svg).substr(ratio, end - ratio), &denominator, nullptr))
        return PlanFrame();
    constexpr double TitleBand = 36.0, SquareMetres = 10.0;
    PlanFrame frame;
    frame.scale = PxPerMetre(denominator);
    frame.x0 = std::atof(Attribute(svg, tag, "x").c_str());
    // Picture y grows downwards, so y0 is the square's bottom edge, with the left margin repeated
    // above the square. With x0 24 and 20 pixels per metre, y0 is 36 + 24 + 200 = 260, and model y
    // 10 lands at 60.
    frame.y0 = TitleBand + frame.x0 + SquareMetres * frame.scale;
    return frame;
}

} // namespace

PlanFrame FitPlanFrame(const Model& model, short story, const std::string& svg) {
    // Pairs of (model point, picture point) from the first elements of the story; the scale from the two
    // farthest apart, the offsets from all.
    struct Pair {
        API_Coord m;
        double px, py;
    };
    std::vector<Pair> pairs;
    const Int32 stampLib = FindStampLibIndex(model);
    auto consider = [&](API_ElemTypeID type) {
        for (const API_Guid& guid : model.ElementsOfType(type)) {
            const Element* e = model.FindAlive(guid);
            // The cap is tested per element, before its points are added, so one large outline can
            // take the list past 64. It keeps the pairwise loop below short.
            if (e == nullptr || e->floor != story || pairs.size() >= 64) continue;
            const bool stamp = type == API_LabelID;
            if (stamp && !IsStamp(*e, stampLib)) continue;
            if (!stamp && e->polygon.empty()) continue;
            const std::vector<std::pair<double, double>> drawn = DrawnPoints(svg, e->id, stamp);
            // Stops at the shorter of the two lists, so extra drawn points never index past the
            // polygon. A stamp has at most one drawn point, matched with its begC.
            for (std::size_t i = 0; i < drawn.size() && (stamp || i < e->polygon.size()); ++i)
                pairs.push_back({stamp ? e->begC : e->polygon[i], drawn[i].first, drawn[i].second});
        }
    };
    consider(API_ZoneID);
    consider(API_LabelID);
    PlanFrame frame;
    double best = 0;
    for (const Pair& a : pairs)
        for (const Pair& b : pairs) {
            // The widest pair makes rounding in the drawn numbers matter least. Points 10 m apart
            // drawn 200 pixels apart give 20. Since best starts at 0, coincident points are never
            // divided by.
            const double dm = std::hypot(a.m.x - b.m.x, a.m.y - b.m.y);
            if (dm > best) {
                best = dm;
                frame.scale = std::hypot(a.px - b.px, a.py - b.py) / dm;
            }
        }
    if (pairs.empty()) {
        // A wall gives no pairs, yet it means the story is not empty, so the empty square's frame
        // would not apply.
        for (const API_Guid& guid : model.ElementsOfType(API_WallID))
            if (const Element* w = model.FindAlive(guid); w != nullptr && w->floor == story)
                return PlanFrame();
        return EmptyStoryFrame(svg);
    }
    // A single stamp, or points that all coincide, give a position but no scale, so the frame
    // stays unknown.
    if (best < 1e-6 || !std::isfinite(frame.scale)) return PlanFrame();
    double sx = 0, sy = 0;
    for (const Pair& p : pairs) {
        // Solves the frame's two equations for the offsets. At scale 20, model (2, 3) drawn at
        // (90, 240) gives x0 = 90 - 40 = 50 and y0 = 240 + 60 = 300. The mean over all pairs evens
        // out rounding.
        sx += p.px - frame.scale * p.m.x;
        sy += p.py + frame.scale * p.m.y;
    }
    frame.x0 = sx / static_cast<double>(pairs.size());
    frame.y0 = sy / static_cast<double>(pairs.size());
    return frame;
}

Json InspectElement(const Model& model, const Element& element) {
    Json out = ElementToJson(model, element);
    out["id"] = ElementRef(element);
    if (element.type == API_ZoneID) {
        out["kind"] = "room";
        const std::optional<std::u16string> top = RoomTopId(element);
        // A missing TOP ID becomes an empty Json value, not an empty text, so the page can tell
        // the two apart.
        out["top"] = top ? Json(ToUtf8(*top)) : Json();
        const std::array<double, 5> areas = RoomAreasOf(element);
        out["areasNow"] = Json(std::vector<double>(areas.begin(), areas.end()));
        out["passesCheck"] = PassesAreaCheck(areas);
    } else if (element.type == API_LabelID && IsStamp(element, FindStampLibIndex(model))) {
        out["kind"] = "stamp";
        const StampDrawing drawing = DrawStamp(element.params);
        out["top"] = ToUtf8(drawing.topId);
        Json lines = Json::array();
        for (const StampLine& line : drawing.lines)
            lines.push_back({{"text", ToUtf8(line.text)}, {"area", line.shown}});
        // The total goes last and in the same shape as the other lines, and only when the drawing
        // has one.
        if (drawing.total)
            lines.push_back({{"text", ToUtf8(drawing.total->text)}, {"area", drawing.total->shown}});
        out["lines"] = std::move(lines);
    } else {
        out["kind"] = element.type == API_LabelID ? "label" : element.type == API_WallID ? "wall" : "element";
    }
    if (element.type == API_LabelID) {
        const LibraryPart* part = nullptr;
        for (const LibraryPart& p : model.library)
            if (p.index == element.libInd) part = &p;
        if (part != nullptr) out["partName"] = ToUtf8(part->name);
    }
    return out;
}

Json PaletteRowElements(const Model& model, const PanelState& palette, short item, short row) {
    Json ids = Json::array();
    const ItemState* list = nullptr;
    for (const ItemState& i : palette.items)
        if (i.id == item && i.kind == "listbox") list = &i;
    // Rows count from 1. The test for row < 1 comes first, so the cast never sees a negative
    // number.
    if (list == nullptr || row < 1 || static_cast<std::size_t>(row) > list->rows.size()) return ids;
    const std::vector<std::u16string>& cells = list->rows[static_cast<std::size_t>(row) - 1];
    const bool stamps = item == PaletteStampsListItem;
    // Stamp rows hold story and TOP ID in cells 0 and 1, room rows in cells 2 and 3, so the TOP ID
    // is found one cell after the story in both.
    const std::size_t storyColumn = stamps ? 0 : 2;
    if (cells.size() <= storyColumn + 1) return ids;
    const std::string story = ToUtf8(cells[storyColumn]);
    const std::u16string& top = cells[storyColumn + 1];
    const Int32 stampLib = FindStampLibIndex(model);
    for (const API_Guid& guid : model.ElementsOfType(stamps ? API_LabelID : API_ZoneID)) {
        const Element* e = model.FindAlive(guid);
        // The story is compared as decimal text because that is how the add-on's lists write the
        // floor index.
        if (e == nullptr || std::to_string(e->floor) != story) continue;
        if (stamps ? !IsStamp(*e, stampLib) || DrawStamp(e->params).topId != top
                   : e->number != cells[0] || RoomTopId(*e).value_or(u"") != top)
            continue;
        ids.push_back(ElementRef(*e));
    }
    return ids;
}

} // namespace Headless
