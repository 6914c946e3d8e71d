// OverlayPlan.cpp - the comparison's marks over the newer version's plan, drawn by the plan renderer.
#include "OverlayPlan.hpp"

#include "RenderText.hpp"
#include "ReportWriting.hpp"
#include "StampDrawing.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <set>

namespace Headless::Compare {

namespace {

// Told apart by their dashes as much as by their colours, for readers who do not see the colours.
struct Mark {
    // The CSS class of the drawn outline, and also the key under which Outlines notes the mark as
    // seen for the legend.
    const char* cls;
    // Ready-made SVG attributes, pasted unescaped into both the outlines and the legend's samples,
    // so the two look alike.
    const char* stroke;
};
constexpr Mark Added{"compare-added", "stroke=\"#1b7837\" stroke-width=\"3\""};
constexpr Mark Removed{"compare-removed", "stroke=\"#b2182b\" stroke-width=\"2.5\" stroke-dasharray=\"7 4\""};
constexpr Mark Changed{
    "compare-changed",
    "stroke=\"#e66101\" stroke-width=\"4\" stroke-dasharray=\"1 5\" stroke-linecap=\"round\""};
constexpr Mark Divided{"compare-divided",
                       "stroke=\"#5e3c99\" stroke-width=\"3\" stroke-dasharray=\"10 3 2 3\""};
// The older outline behind a divided, moved or reshaped room. It is written before the newer
// outlines of the same change, which are therefore painted over it.
constexpr Mark WasHere{"compare-was", "stroke=\"#808080\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\""};

// Relies on a C locale with a decimal point; a decimal comma would garble the SVG coordinates.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// All rings go into one path as closed subpaths, so a room with holes remains one element with one
// id. change is inserted unescaped and must hold no markup characters. A room without rings gives
// an empty string.
std::string OutlineSvg(const VersionRoom& room, const PlanTransform& frame, const Mark& mark,
                       const std::string& change) {
    std::string path;
    for (const Ring& ring : room.rings) {
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const API_Coord p = frame.At(ring[k]);
            path += (k == 0 ? "M" : " L") + Num(p.x) + "," + Num(p.y);
        }
        path += " Z ";
    }
    if (path.empty()) return {};
    return "<path class=\"" + std::string(mark.cls) + "\" data-id=\"" + XmlText(room.zone->id) +
           "\" data-change=\"" + change + "\" d=\"" + path + "\" fill=\"none\" " + mark.stroke + "/>\n";
}

// What the overlay draws of one storey: the outlines of the rooms changes touch, then the units' tags.
struct StoreyOverlay {
    const CompareReport& report;
    std::size_t before, after; // storeys, None where the version lacks it

    bool OnOld(std::size_t k) const { return before != None && report.older->rooms[k].storey == before; }
    bool OnNew(std::size_t j) const { return after != None && report.newer->rooms[j].storey == after; }

    // Goes through the changes of the whole building and draws the sides that lie on this storey.
    // A room that moved to another storey thus leaves its grey outline on the old storey's plan
    // and its changed mark on the new one's. The classes used are added to seen.
    std::string Outlines(const PlanTransform& frame, std::set<std::string>* seen) const {
        std::string svg;
        auto old = [&](std::size_t k, const Mark& m, const RoomChange& c) {
            if (OnOld(k))
                svg += OutlineSvg(report.older->rooms[k], frame, m, KindName(c.kind)), seen->insert(m.cls);
        };
        auto now = [&](std::size_t j, const Mark& m, const RoomChange& c) {
            if (OnNew(j))
                svg += OutlineSvg(report.newer->rooms[j], frame, m, KindName(c.kind)), seen->insert(m.cls);
        };
        for (const RoomChange& c : report.rooms) {
            switch (c.kind) {
            case RoomChangeKind::Added:
                // An added change has exactly one newer room and a removed one exactly one older
                // room, as RoomChanges builds them, so index 0 exists.
                now(c.after[0], Added, c);
                break;
            case RoomChangeKind::Removed:
                old(c.before[0], Removed, c);
                break;
            case RoomChangeKind::Split:
            case RoomChangeKind::Merged:
                for (std::size_t k : c.before)
                    old(k, WasHere, c);
                for (std::size_t j : c.after)
                    now(j, Divided, c);
                break;
            case RoomChangeKind::Changed:
                // If only the name, say, changed, the older outline would lie under the newer one,
                // so it is left out.
                if (c.differences.outline || c.differences.storey) old(c.before[0], WasHere, c);
                now(c.after[0], Changed, c);
                break;
            }
        }
        return svg;
    }

    // Where a unit's tag goes: at the top of its rooms on this storey, clear of the room labels in their
    // middles; in the newer version when it has rooms here.
    std::optional<API_Coord> UnitPlace(const UnitRow& u) const {
        // A minimum above the maximum stands for a box that holds no room yet; the tests below
        // rely on it.
        Rect box{1, 1, 0, 0};
        auto add = [&](const VersionRoom& r) {
            if (!r.HasOutline()) return;
            // The first room replaces the empty box. Merging with it instead would stretch the
            // result to the points (1, 1) and (0, 0).
            if (box.minX > box.maxX) box = r.box;
            box = {std::min(box.minX, r.box.minX), std::min(box.minY, r.box.minY),
                   std::max(box.maxX, r.box.maxX), std::max(box.maxY, r.box.maxY)};
        };
        // The count matters for a removed unit: its after is empty and would otherwise match the
        // newer rooms without TOP ID. The same holds below for an added unit and its empty before.
        if (u.roomsAfter > 0)
            for (std::size_t j = 0; j < report.newer->rooms.size(); ++j)
                if (OnNew(j) && report.newer->rooms[j].top == u.after) add(report.newer->rooms[j]);
        // The older rooms are used only when no newer room with an outline was found here, for
        // instance when the unit has left this storey.
        if (box.minX > box.maxX && u.roomsBefore > 0)
            for (std::size_t k = 0; k < report.older->rooms.size(); ++k)
                if (OnOld(k) && report.older->rooms[k].top == u.before) add(report.older->rooms[k]);
        if (box.minX > box.maxX) return std::nullopt;
        return API_Coord{(box.minX + box.maxX) / 2, box.maxY};
    }

    // Gives one tag to each unit that is not unchanged and has an outlined room on this storey.
    // Tags are placed in the order of report.units, so earlier units keep their place and later
    // ones move down.
    std::string UnitTags(const PlanTransform& frame) const {
        std::string svg;
        std::vector<Rect> placed; // a tag that would cover another goes below it
        for (const UnitRow& u : report.units) {
            if (u.kind == UnitChangeKind::Unchanged) continue;
            const std::optional<API_Coord> at = UnitPlace(u);
            if (!at) continue;
            API_Coord p = frame.At(*at);
            p.y += 18; // below the rooms' top edge
            const std::string text = UnitTagText(u);
            // An estimate from the number of display columns, without measuring the font: 20
            // columns give 20 * 7.2 + 10 = 154.
            const double width = static_cast<double>(DisplayWidth(text)) * 7.2 + 10;
            // Moves the tag down until it is clear of those placed before. The limit keeps the
            // loop finite; after 50 tries the tag is drawn where it then stands.
            for (int tries = 0; tries < 50; ++tries) {
                // The same rectangle that is drawn below, 20 high from 11 above p.y to 9 below it.
                // The two must change together, or the test no longer fits what is seen.
                const Rect box{p.x - width / 2, p.y - 11, p.x + width / 2, p.y + 9};
                const bool covers = std::any_of(placed.begin(), placed.end(), [&box](const Rect& r) {
                    return box.minX < r.maxX && r.minX < box.maxX && box.minY < r.maxY && r.minY < box.maxY;
                });
                if (!covers) {
                    placed.push_back(box);
                    break;
                }
                // One step is more than the tag's height of 20. A tag at 100 covers 89 to 109; the
                // next one at the same place moves to 124 and covers 113 to 133.
                p.y += 24;
            }
            svg += "<g class=\"compare-unit\" data-top=\"" +
                   XmlText(Utf8(u.roomsAfter ? u.after : u.before)) + "\" data-change=\"" + KindName(u.kind) +
                   "\">\n<rect x=\"" + Num(p.x - width / 2) + "\" y=\"" + Num(p.y - 11) + "\" width=\"" +
                   Num(width) +
                   "\" height=\"20\" rx=\"4\" fill=\"#ffffff\" fill-opacity=\"0.95\" stroke=\"#202020\"/>\n";
            svg += "<text x=\"" + Num(p.x) + "\" y=\"" + Num(p.y + 4) +
                   "\" text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\">" + XmlText(text) +
                   "</text>\n</g>\n";
        }
        return svg;
    }

    // The change is that of the whole unit over all storeys, so its tag reads the same on each
    // storey it appears on. It uses the first figure column, so the report needs at least one.
    std::string UnitTagText(const UnitRow& u) const {
        const double change = u.figuresAfter[0] - u.figuresBefore[0];
        const std::string shown = FormatArea(change);
        // A gain gets a plus only if it survives rounding, so that "+0.00" never appears; a loss
        // brings its own sign from FormatArea.
        const std::string delta =
            (change > 0 && shown != "0.00" ? "+" : "") + shown + " m² " + report.figureNames[0];
        switch (u.kind) {
        case UnitChangeKind::Renamed:
            return UnitLabel(u.before) + " → " + UnitLabel(u.after) + ": " + delta;
        case UnitChangeKind::Added:
            return UnitLabel(u.after) + " added: " + delta;
        case UnitChangeKind::Removed:
            return UnitLabel(u.before) + " removed: " + delta;
        // Only changed units come here, because UnitTags skips the unchanged ones.
        default:
            return UnitLabel(u.before) + ": " + delta;
        }
    }
};

// Two opposite corners of each box are enough to widen the plan's extent, so that removed or moved
// rooms beyond the newer outlines are taken into account.
std::vector<API_Coord> OldOutlinePoints(const CompareReport& report, std::size_t before) {
    std::vector<API_Coord> points;
    if (before == None) return points;
    for (const VersionRoom& r : report.older->rooms)
        if (r.storey == before && r.HasOutline())
            points.insert(points.end(), {{r.box.minX, r.box.minY}, {r.box.maxX, r.box.maxY}});
    return points;
}

// The last value of each entry tells whether its mark occurs on this storey, from the classes that
// Outlines collected or from anyTag.
std::vector<PlanOverlay::LegendEntry> Legend(const std::set<std::string>& seen, bool anyTag) {
    auto line = [](const Mark& m) {
        // Copies the stroke into the closure, so the entry does not depend on the Mark it was made
        // from.
        return [stroke = std::string(m.stroke)](double x, double y) {
            return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y + 3) +
                   "\" width=\"26\" height=\"14\" fill=\"none\" " + stroke + "/>\n";
        };
    };
    return {
        {line(Added), "room added in this version", seen.count(Added.cls) > 0},
        {line(Removed), "room removed: its outline in the older version", seen.count(Removed.cls) > 0},
        {line(Changed), "room changed: unit, number, name, category, storey, outline or areas",
         seen.count(Changed.cls) > 0},
        {line(Divided), "room split into parts, or rooms merged into one", seen.count(Divided.cls) > 0},
        {line(WasHere), "where a changed, split or merged room was in the older version",
         seen.count(WasHere.cls) > 0},
        {[](double x, double y) {
             return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y + 3) +
                    "\" width=\"26\" height=\"14\" rx=\"3\" fill=\"#ffffff\" stroke=\"#202020\"/>\n";
         },
         "a changed unit: its whole change of area0, over all storeys", anyTag},
    };
}

// A positive denominator is used as given. Otherwise the larger of the two versions' own is taken:
// with 100 and 200 both are drawn at 1:200, which leaves room for the bigger plan.
int FittingScale(const CompareReport& report, int scaleDenominator) {
    if (scaleDenominator > 0) return scaleDenominator;
    const RenderOptions fitted;
    return std::max(PlanScaleOf(*report.older->model, fitted), PlanScaleOf(*report.newer->model, fitted));
}

} // namespace

// A row has a storey in at least one version, so the older one can be read when the newer is
// missing. storeyRow must be a valid position in report.storeys.
short StoreyRowIndex(const CompareReport& report, std::size_t storeyRow) {
    const StoreyRow& s = report.storeys[storeyRow];
    return s.after != None ? report.newer->storeys[s.after].index : report.older->storeys[s.before].index;
}

std::string OverlayPlanSvg(const CompareReport& report, std::size_t storeyRow, int scaleDenominator,
                           const UnitColouring* colours) {
    const StoreyRow& row = report.storeys[storeyRow];
    const StoreyOverlay marks{report, row.before, row.after};
    // A storey only the older version has is drawn on a story the newer one leaves empty.
    short story = SHRT_MIN;
    if (row.after != None) story = report.newer->storeys[row.after].index;
    // Which marks this storey shows, for the legend: the marks made once without a frame.
    std::set<std::string> seen;
    (void)marks.Outlines(PlanTransform{}, &seen);
    PlanOverlay overlay;
    overlay.extent = OldOutlinePoints(report, row.before);
    // Holds marks by reference, and options below points to overlay. Both are locals, which works
    // because the plan is rendered before this function returns.
    overlay.draw = [&marks](const PlanTransform& frame) {
        std::set<std::string> drawn;
        return "<g id=\"compare\">\n" + marks.Outlines(frame, &drawn) + marks.UnitTags(frame) + "</g>\n";
    };
    // Whether a unit gets a tag depends on its rooms and not on the frame, so an empty transform
    // is enough to find out if there are any.
    overlay.legend = Legend(seen, !marks.UnitTags(PlanTransform{}).empty());
    overlay.title = "Story " + std::to_string(StoreyRowIndex(report, storeyRow)) + ": " +
                    (row.after != None ? Utf8(report.newer->storeys[row.after].name)
                                       : Utf8(report.older->storeys[row.before].name) + " (removed)") +
                    ", compared with " + report.older->name;
    RenderOptions options;
    options.scaleDenominator = FittingScale(report, scaleDenominator);
    options.overlay = &overlay;
    return colours != nullptr ? RenderPlanSvg(*report.newer->model, story, nullptr, options, *colours)
                              : RenderPlanSvg(*report.newer->model, story, nullptr, options);
}

bool WriteOverlayPlans(const CompareReport& report, const std::string& dir, int scaleDenominator,
                       std::vector<std::string>* files, std::string* error) {
    // Settled once for all storeys, so that their plans can be laid over each other.
    // OverlayPlanSvg gets it as a positive denominator and keeps it.
    const int scale = FittingScale(report, scaleDenominator);
    // One colouring from the newer version serves all the plans, so a unit keeps its colour from
    // storey to storey.
    const UnitColouring colours = ColourUnits(*report.newer->model);
    std::set<short> newerIndices;
    for (const StoreyRow& row : report.storeys)
        if (row.after != None) newerIndices.insert(report.newer->storeys[row.after].index);
    for (std::size_t s = 0; s < report.storeys.size(); ++s) {
        // A storey only the older version has, whose index a storey of the newer one took: "-older" after it.
        const short index = StoreyRowIndex(report, s);
        // If older storey 3 is gone but the newer version has another storey with index 3, the
        // files are "plan-3.svg" and "plan-3-older.svg"; under one name the second would overwrite
        // the first.
        const bool taken = report.storeys[s].after == None && newerIndices.count(index) > 0;
        const std::string path = (std::filesystem::path(dir) /
                                  ("plan-" + std::to_string(index) + (taken ? "-older" : "") + ".svg"))
                                     .string();
        // The first failure ends the run. Plans written before it stay on disk and in files, which
        // lists only those that succeeded.
        if (!WriteTextFile(path, OverlayPlanSvg(report, s, scale, &colours), error)) return false;
        if (files != nullptr) files->push_back(path);
    }
    return true;
}

} // namespace Headless::Compare
