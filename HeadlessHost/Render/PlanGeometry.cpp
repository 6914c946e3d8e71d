// PlanGeometry.cpp - distances between rings and boxes, and the search for a region's pole.
#include "PlanGeometry.hpp"

#include "Ring.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace Headless {

namespace {

// Measures how far points, segments and rings lie from each other and finds the roomiest point of
// a region. ZoneRings turns a zone's point list into open rings, without a repeated closing point,
// and the ring loops here close them again by wrapping the index. Region combines such rings with
// boxes and thick bands to keep clear of: Clearance gives a signed distance for a point, HoldsBox
// a yes or no for a box. FindPole searches for the point of best Clearance by splitting square
// cells, and relies on that distance changing no faster than the point moves.
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Projects p onto the line through a and b and clamps the foot to the segment. For a (0, 0), b (2,
// 0) and p (5, 4), t is 10 / 4 = 2.5, clamped to 1, so the distance is measured from b: hypot(3,
// 4) = 5. A segment of no length uses t = 0, which avoids dividing by zero.
double PointSegmentDistance(API_Coord p, API_Coord a, API_Coord b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Twice the signed area of the triangle o, a, b: its sign tells on which side of the line from o
// to a the point b lies, and zero means the three are in line.
double Cross(API_Coord o, API_Coord a, API_Coord b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// True only for a proper crossing, where each segment has its ends strictly on both sides of the
// other. Touching or collinear segments answer false; SegmentDistance still finds 0 for them
// through an end point.
bool SegmentsCross(API_Coord a, API_Coord b, API_Coord c, API_Coord d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double SegmentDistance(API_Coord a, API_Coord b, API_Coord c, API_Coord d) {
    if (SegmentsCross(a, b, c, d)) return 0.0;
    // Segments that do not cross are nearest at an end of one of them, so four point distances are
    // enough.
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d),
                     PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)});
}

double DistanceToEdges(const std::vector<Ring>& rings, API_Coord p) {
    double best = Infinity;
    for (const Ring& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i)
            best = std::min(best, PointSegmentDistance(p, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

// Whether the segment passes through the box's interior (running along its side does not count).
bool SegmentEntersBox(API_Coord a, API_Coord b, const Rect& box) {
    // Clips the segment against the four sides in turn: t0 to t1 is the stretch still inside. With
    // a (0, 1), b (4, 1) and a box from (1, 0) to (3, 2), t0 becomes 0.25 and t1 0.75.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.minX, box.maxX - a.x, a.y - box.minY, box.maxY - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            // Parallel to this side, the segment is either beyond it or along it for its whole
            // length, and neither enters the interior.
            if (q[k] <= 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 >= t1) return false;
    }
    const double tm = (t0 + t1) / 2;
    return box.Holds({a.x + tm * dx, a.y + tm * dy});
}

// How far p lies outside the box: positive outside, negative inside.
double OutsideBox(const Rect& box, API_Coord p) {
    const double dx = std::max({box.minX - p.x, 0.0, p.x - box.maxX});
    const double dy = std::max({box.minY - p.y, 0.0, p.y - box.maxY});
    if (dx > 0 || dy > 0) return std::hypot(dx, dy);
    return -std::min({p.x - box.minX, box.maxX - p.x, p.y - box.minY, box.maxY - p.y});
}

Ring OpenRing(Ring points) {
    if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
        points.pop_back();
    return points;
}

} // namespace

bool Rect::Overlaps(const Rect& o) const {
    return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
}

bool Rect::Holds(API_Coord p) const {
    return p.x > minX && p.x < maxX && p.y > minY && p.y < maxY;
}

std::vector<Ring> ZoneRings(const Element& zone) {
    std::vector<Ring> rings;
    // With fewer than two entries in pends there is no range to cut, so the whole polygon is one
    // ring.
    if (zone.pends.size() < 2) {
        rings.push_back(OpenRing(zone.polygon));
        return rings;
    }
    // Neighbouring entries bound one ring, the end excluded: pends of 0, 5, 10 give points 0 to 4
    // and 5 to 9. Negative entries count as 0, ends are cut to the polygon's size, and empty or
    // reversed ranges give no ring.
    for (std::size_t k = 1; k < zone.pends.size(); ++k) {
        const std::size_t begin = static_cast<std::size_t>(std::max(zone.pends[k - 1], 0));
        const std::size_t end =
            std::min(static_cast<std::size_t>(std::max(zone.pends[k], 0)), zone.polygon.size());
        if (end > begin)
            rings.push_back(OpenRing({zone.polygon.begin() + static_cast<std::ptrdiff_t>(begin),
                                      zone.polygon.begin() + static_cast<std::ptrdiff_t>(end)}));
    }
    return rings;
}

// Counts edge crossings to the right of p over all rings together, so a point in a hole is crossed
// out again and counts as outside. The strict and non-strict sides of the y test count a shared
// vertex once and skip horizontal edges, which keeps the division from meeting zero.
bool InsideRings(const std::vector<Ring>& rings, API_Coord p) {
    bool inside = false;
    for (const Ring& ring : rings)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const API_Coord& a = ring[i];
            const API_Coord& b = ring[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    return inside;
}

// Returns 0 as soon as a vertex of one outline lies in the other, otherwise the least distance
// between edges. An outline lying in the other's hole is therefore measured to the hole's edge,
// and if either has no points the answer is infinity.
double OutlineDistance(const std::vector<Ring>& a, const std::vector<Ring>& b) {
    auto anyVertexInside = [](const std::vector<Ring>& of, const std::vector<Ring>& in) {
        for (const Ring& ring : of)
            for (const API_Coord& p : ring)
                if (InsideRings(in, p)) return true;
        return false;
    };
    if (anyVertexInside(a, b) || anyVertexInside(b, a)) return 0.0;
    double best = Infinity;
    for (const Ring& r : a)
        for (std::size_t i = 0; i < r.size(); ++i)
            for (const Ring& s : b)
                for (std::size_t j = 0; j < s.size(); ++j) {
                    best = std::min(
                        best, SegmentDistance(r[i], r[(i + 1) % r.size()], s[j], s[(j + 1) % s.size()]));
                    if (best == 0.0) return 0.0;
                }
    return best;
}

double OutlineArea(const std::vector<Ring>& rings) {
    double total = 0;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        // The first ring counts as the outer one and the later ones as holes, so ring order
        // matters: areas of 20 and 3 give 17.
        total += (k == 0 ? 1.0 : -1.0) * Geometry::Area(rings[k]);
    }
    return total;
}

// The tightest limit wins: a positive result is the radius of a circle around p that stays inside
// the rings and off every cutout and band, a negative one means p is outside or covered.
double Region::Clearance(API_Coord p) const {
    const double edge = DistanceToEdges(rings, p);
    double clearance = InsideRings(rings, p) ? edge : -edge;
    for (const Rect& box : cutouts)
        clearance = std::min(clearance, OutsideBox(box, p));
    for (const Band& band : bands)
        clearance = std::min(clearance, PointSegmentDistance(p, band.a, band.b) - band.half);
    return clearance;
}

bool Region::HoldsBox(const Rect& box) const {
    // One inside point is enough here, because the edge test that follows rules out any boundary
    // running through the box.
    if (!InsideRings(rings, {(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2})) return false;
    for (const Ring& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i)
            if (SegmentEntersBox(ring[i], ring[(i + 1) % ring.size()], box)) return false;
    for (const Rect& cut : cutouts)
        if (cut.Overlaps(box)) return false;
    const Ring corners = {
        {box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
    for (const Band& band : bands) {
        if (SegmentEntersBox(band.a, band.b, box) || box.Holds(band.a)) return false;
        // A band that stays outside the box can still reach into it with its thickness; a gap of
        // exactly half is accepted.
        for (std::size_t i = 0; i < 4; ++i)
            if (SegmentDistance(band.a, band.b, corners[i], corners[(i + 1) % 4]) < band.half) return false;
    }
    return true;
}

// A region with no points or with a non-finite one gives a default Pole. The clearance returned
// can be negative when no free point was found, so a result does not by itself mean that there is
// room.
Pole FindPole(const Region& region, double precision) {
    Rect bounds{Infinity, Infinity, -Infinity, -Infinity};
    for (const Ring& ring : region.rings)
        for (const API_Coord& p : ring) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
            bounds.minX = std::min(bounds.minX, p.x);
            bounds.minY = std::min(bounds.minY, p.y);
            bounds.maxX = std::max(bounds.maxX, p.x);
            bounds.maxY = std::max(bounds.maxY, p.y);
        }
    if (bounds.minX > bounds.maxX) return {};
    const double width = bounds.maxX - bounds.minX, height = bounds.maxY - bounds.minY;
    const API_Coord middle{(bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2};
    // Where many points are as far from the edges (along a corridor), the one nearest the middle: the score
    // leans on the distance from the middle, too little to move a pole that is one point.
    constexpr double Lean = 0.02;
    auto score = [&](API_Coord p, double clearance) {
        return clearance - Lean * std::hypot(p.x - middle.x, p.y - middle.y);
    };
    Pole best{middle, region.Clearance(middle)};
    // The middle has no lean to subtract, so its score equals its clearance.
    double bestScore = best.clearance;
    double cell = std::min(width, height);
    if (cell <= 0) return best;
    // A long thin outline would need very many first cells; coarser ones find the same pole.
    constexpr double MaxFirstCells = 4096;
    cell = std::max(cell, std::sqrt(width * height / MaxFirstCells));

    struct Cell {
        API_Coord at;
        double half, clearance, score, bound; // bound: the most score any point of the cell can have
    };
    auto makeCell = [&](double x, double y, double half) {
        const double c = region.Clearance({x, y});
        const double s = score({x, y}, c);
        // The farthest point of a cell is a corner, half * sqrt(2) from its centre. Over that way
        // clearance can rise by at most the distance and the lean can ease by 0.02 of it, so a
        // half of 1 adds about 1.44 to the score.
        return Cell{{x, y}, half, c, s, s + half * std::sqrt(2.0) * (1 + Lean)};
    };
    auto lower = [](const Cell& a, const Cell& b) { return a.bound < b.bound; };
    std::priority_queue<Cell, std::vector<Cell>, decltype(lower)> queue(lower);
    for (double x = bounds.minX; x < bounds.maxX; x += cell)
        for (double y = bounds.minY; y < bounds.maxY; y += cell)
            queue.push(makeCell(x + cell / 2, y + cell / 2, cell / 2));

    // Every cell is either discarded or split, and cells shrink by half each split: the search is bounded
    // by the precision, and the cap keeps a pathological outline from taking long.
    constexpr int MaxCells = 20000;
    for (int examined = 0; !queue.empty() && examined < MaxCells; ++examined) {
        const Cell c = queue.top();
        queue.pop();
        if (c.score > bestScore) best = {c.at, c.clearance}, bestScore = c.score;
        // The queue hands out the highest bound first, so once this cell cannot gain more than
        // precision, no cell behind it can either.
        if (c.bound - bestScore <= precision) break; // no cell left can do noticeably better
        const double h = c.half / 2;
        queue.push(makeCell(c.at.x - h, c.at.y - h, h));
        queue.push(makeCell(c.at.x + h, c.at.y - h, h));
        queue.push(makeCell(c.at.x - h, c.at.y + h, h));
        queue.push(makeCell(c.at.x + h, c.at.y + h, h));
    }
    return best;
}

} // namespace Headless
