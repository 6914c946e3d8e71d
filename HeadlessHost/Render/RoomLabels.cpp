// RoomLabels.cpp - fitting a room's label into the room's visible area, or beside it with a leader line.
#include "RoomLabels.hpp"

#include "RenderText.hpp"

#include <algorithm>
#include <cmath>

namespace Headless {

namespace {

constexpr double NominalFontPx = 11.0; // room labels as they read best
constexpr double SmallestFontPx = 6.0; // below this a label is no longer read without a magnifier
constexpr double OutsideFontPx = 9.0;  // a label beside its room with a leader line
constexpr double LineHeightEm = 1.2;
constexpr double BoldWidthEm = 0.66; // a generous average glyph width for bold sans-serif
constexpr double PlainWidthEm = 0.6;
constexpr double StampClearancePx = 2.0; // kept free around a stamp's box
constexpr double LeastClearancePx = 3.0; // less than this of a room in view counts as nothing left
constexpr double LeaderGapPx = 8.0;

constexpr double WordGapEm = 0.6;

double LineWidth(const std::vector<std::string>& lines, std::size_t k, double fontPx) {
    return static_cast<double>(DisplayWidth(lines[k])) * fontPx * (k == 0 ? BoldWidthEm : PlainWidthEm);
}

// The lines one under the other, or (inline) side by side on one line, as a room too low for a stack
// shows them.
double BlockWidth(const std::vector<std::string>& lines, double fontPx, bool inLine) {
    double width = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        width = inLine ? width + LineWidth(lines, k, fontPx) + (k == 0 ? 0 : WordGapEm * fontPx)
                       : std::max(width, LineWidth(lines, k, fontPx));
    return width;
}

Rect BlockAt(API_Coord centre, const std::vector<std::string>& lines, double fontPx, bool inLine = false) {
    const double w = BlockWidth(lines, fontPx, inLine) / 2;
    const double h = static_cast<double>(inLine ? 1 : lines.size()) * LineHeightEm * fontPx / 2;
    return {centre.x - w, centre.y - h, centre.x + w, centre.y + h};
}

std::vector<API_Coord> LinesIn(const Rect& block, const std::vector<std::string>& lines, double fontPx,
                               bool inLine) {
    std::vector<API_Coord> at;
    double x = block.minX;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (inLine) {
            const double w = LineWidth(lines, k, fontPx);
            at.push_back({x + w / 2, block.minY + fontPx * 0.9});
            x += w + WordGapEm * fontPx;
        } else {
            at.push_back({(block.minX + block.maxX) / 2,
                          block.minY + fontPx * (LineHeightEm * static_cast<double>(k) + 0.9)});
        }
    }
    return at;
}

Rect Grown(const Rect& r, double by) {
    return {r.minX - by, r.minY - by, r.maxX + by, r.maxY + by};
}

// The point of the box's edge on the way from its centre towards p.
API_Coord EdgeTowards(const Rect& box, API_Coord p) {
    const API_Coord c{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double hx = (box.maxX - box.minX) / 2, hy = (box.maxY - box.minY) / 2;
    double t = 1.0;
    if (std::fabs(dx) > 0) t = std::min(t, hx / std::fabs(dx));
    if (std::fabs(dy) > 0) t = std::min(t, hy / std::fabs(dy));
    return {c.x + t * dx, c.y + t * dy};
}

} // namespace

RoomLabelPlacer::RoomLabelPlacer(std::vector<Rect> stampBoxes, std::vector<Band> walls, Rect area)
    : stamps_(std::move(stampBoxes)), walls_(std::move(walls)), area_(area) {
    for (const Rect& stamp : stamps_)
        stampGrid_.Add(Grown(stamp, StampClearancePx));
    for (const Band& wall : walls_) {
        const double reach = wall.half + 1;
        wallGrid_.Add({std::min(wall.a.x, wall.b.x) - reach, std::min(wall.a.y, wall.b.y) - reach,
                       std::max(wall.a.x, wall.b.x) + reach, std::max(wall.a.y, wall.b.y) + reach});
    }
}

void RoomLabelPlacer::Placed(const Rect& block) {
    placedGrid_.Add(block);
}

namespace {

// A stamp's raw box meets the block: looked for among the stamps near it.
bool UnderStamp(const BoxGrid& grid, const std::vector<Rect>& stamps, const Rect& block) {
    return !grid.Near(block, [&](std::size_t k) { return !stamps[k].Overlaps(block); });
}

} // namespace

std::optional<RoomLabelPlace> RoomLabelPlacer::PlaceInside(const std::vector<Ring>& rings,
                                                           const std::vector<std::string>& lines,
                                                           API_Coord position) {
    if (!(OutlineArea(rings) > 0)) {
        // Nothing to fit the label into: it stands at the room's position, or beside it where a stamp is.
        RoomLabelPlace out;
        out.fontPx = NominalFontPx;
        out.block = BlockAt(position, lines, NominalFontPx);
        if (UnderStamp(stampGrid_, stamps_, out.block)) return std::nullopt;
        out.lineAt = LinesIn(out.block, lines, out.fontPx, false);
        Placed(out.block);
        return out;
    }
    Region visible{rings, {}, {}};
    Rect bounds{area_.maxX, area_.maxY, area_.minX, area_.minY};
    for (const Ring& ring : rings)
        for (const API_Coord& p : ring) {
            bounds.minX = std::min(bounds.minX, p.x), bounds.minY = std::min(bounds.minY, p.y);
            bounds.maxX = std::max(bounds.maxX, p.x), bounds.maxY = std::max(bounds.maxY, p.y);
        }
    stampGrid_.Near(bounds, [&](std::size_t k) {
        const Rect kept = Grown(stamps_[k], StampClearancePx);
        if (kept.minX < bounds.maxX && bounds.minX < kept.maxX && kept.minY < bounds.maxY &&
            bounds.minY < kept.maxY)
            visible.cutouts.push_back(kept);
        return true;
    });
    wallGrid_.Near(bounds, [&](std::size_t k) {
        const Band& wall = walls_[k];
        const double reach = wall.half + 1;
        if (std::max(wall.a.x, wall.b.x) + reach > bounds.minX &&
            std::min(wall.a.x, wall.b.x) - reach < bounds.maxX &&
            std::max(wall.a.y, wall.b.y) + reach > bounds.minY &&
            std::min(wall.a.y, wall.b.y) - reach < bounds.maxY)
            visible.bands.push_back(wall);
        return true;
    });
    const Pole pole = FindPole(visible, 0.5);
    RoomLabelPlace out;
    if (pole.clearance >= LeastClearancePx) {
        // The largest size up to the nominal one whose text box fits in what is visible of the room, stacked
        // or, where that is much smaller, on one line; 0 where even the smallest does not fit.
        auto largest = [&](bool inLine) {
            auto fits = [&](double fontPx) {
                return visible.HoldsBox(BlockAt(pole.at, lines, fontPx, inLine));
            };
            if (fits(NominalFontPx)) return NominalFontPx;
            if (!fits(SmallestFontPx)) return 0.0;
            double lo = SmallestFontPx, hi = NominalFontPx;
            for (int step = 0; step < 12; ++step) {
                const double mid = (lo + hi) / 2;
                (fits(mid) ? lo : hi) = mid;
            }
            return lo;
        };
        const double stacked = largest(false);
        const double inLine = stacked < NominalFontPx ? largest(true) : 0.0;
        const bool useLine = inLine > std::max(stacked * 1.25, SmallestFontPx);
        const double font = useLine ? inLine : std::max(stacked, SmallestFontPx);
        out.block = BlockAt(pole.at, lines, font, useLine);
        out.fontPx = font;
        out.lineAt = LinesIn(out.block, lines, font, useLine);
        // A room too small for its label keeps it, overflowing its edges, unless that puts text under a
        // stamp.
        if (!UnderStamp(stampGrid_, stamps_, out.block)) {
            Placed(out.block);
            return out;
        }
    }
    return std::nullopt;
}

RoomLabelPlace RoomLabelPlacer::PlaceBeside(const std::vector<Ring>& rings,
                                            const std::vector<std::string>& lines, API_Coord position) {
    return PlaceOutside(rings, lines,
                        OutlineArea(rings) > 0 ? FindPole(Region{rings, {}, {}}, 0.5).at : position);
}

RoomLabelPlace RoomLabelPlacer::PlaceOutside(const std::vector<Ring>& rings,
                                             const std::vector<std::string>& lines, API_Coord target) {
    RoomLabelPlace out;
    out.leader = true;
    out.fontPx = OutsideFontPx;
    out.leaderTo = target;
    // Beside the room and the stamps over it, nearest sides first, then farther out.
    Rect around{out.leaderTo.x, out.leaderTo.y, out.leaderTo.x, out.leaderTo.y};
    for (const Ring& ring : rings)
        for (const API_Coord& p : ring) {
            around.minX = std::min(around.minX, p.x), around.minY = std::min(around.minY, p.y);
            around.maxX = std::max(around.maxX, p.x), around.maxY = std::max(around.maxY, p.y);
        }
    for (const Rect& stamp : stamps_)
        if (stamp.Holds(out.leaderTo) || (stamp.minX < around.maxX && around.minX < stamp.maxX &&
                                          stamp.minY < around.maxY && around.minY < stamp.maxY))
            around = {std::min(around.minX, stamp.minX), std::min(around.minY, stamp.minY),
                      std::max(around.maxX, stamp.maxX), std::max(around.maxY, stamp.maxY)};
    const Rect size = BlockAt({0, 0}, lines, out.fontPx);
    const double hw = size.maxX, hh = size.maxY;
    const double cx = out.leaderTo.x, cy = out.leaderTo.y;
    auto free = [&](const Rect& block) {
        if (block.minX < area_.minX || block.minY < area_.minY || block.maxX > area_.maxX ||
            block.maxY > area_.maxY)
            return false;
        return !stampGrid_.AnyOverlaps(block) && !placedGrid_.AnyOverlaps(block);
    };
    bool found = false;
    for (int ring = 0; ring < 12 && !found; ++ring) {
        const double gap = LeaderGapPx + ring * 2 * hh;
        const API_Coord candidates[] = {{around.maxX + gap + hw, cy},
                                        {cx, around.maxY + gap + hh},
                                        {around.minX - gap - hw, cy},
                                        {cx, around.minY - gap - hh},
                                        {around.maxX + gap + hw, around.maxY + gap + hh},
                                        {around.minX - gap - hw, around.maxY + gap + hh},
                                        {around.maxX + gap + hw, around.minY - gap - hh},
                                        {around.minX - gap - hw, around.minY - gap - hh}};
        for (const API_Coord& c : candidates) {
            const Rect block = BlockAt(c, lines, out.fontPx);
            if (free(block)) {
                out.block = block;
                found = true;
                break;
            }
        }
    }
    if (!found) out.block = BlockAt({around.maxX + LeaderGapPx + hw, cy}, lines, out.fontPx);
    out.leaderFrom = EdgeTowards(out.block, out.leaderTo);
    out.lineAt = LinesIn(out.block, lines, out.fontPx, false);
    Placed(out.block);
    return out;
}

} // namespace Headless
