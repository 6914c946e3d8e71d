// Ring.hpp - the one ring area and centroid of the host: a closed polygon's signed area and its centre of area.
//
// Both are summed relative to the ring's first point, so a building placed at national-grid or UTM
// coordinates (hundreds of kilometres out) keeps its areas and centroids to the millimetre: the products
// are of the ring's own size, not of its distance from the origin. A point type is anything with members
// `x` and `y` (the API's `API_Coord`, the import's `Point2`). A repeated closing point adds nothing.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>

namespace Headless::Geometry {

// Twice the signed area of points [begin, end) taken as a closed ring: positive counter-clockwise.
template <class Point>
double TwiceSignedArea(const Point* begin, const Point* end) {
    const std::ptrdiff_t n = end - begin;
    if (n < 3) return 0.0;
    const double ox = begin->x, oy = begin->y;
    double twice = 0.0;
    for (std::ptrdiff_t i = 1; i + 1 < n; ++i) {
        const double ax = begin[i].x - ox, ay = begin[i].y - oy;
        const double bx = begin[i + 1].x - ox, by = begin[i + 1].y - oy;
        twice += ax * by - bx * ay;
    }
    return twice;
}

// The signed area of a ring: positive counter-clockwise.
template <class Ring>
double SignedArea(const Ring& ring) {
    return ring.empty() ? 0.0 : TwiceSignedArea(ring.data(), ring.data() + ring.size()) / 2.0;
}

// The area of a ring, whichever way it runs.
template <class Ring>
double Area(const Ring& ring) {
    return std::fabs(SignedArea(ring));
}

// The centre of area of a ring; for a ring with no area (a line, a point), the mean of its points;
// nothing for an empty ring.
template <class Point, class Ring>
std::optional<Point> Centroid(const Ring& ring) {
    if (ring.empty()) return std::nullopt;
    const double ox = ring[0].x, oy = ring[0].y;
    double twice = 0.0, cx = 0.0, cy = 0.0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        const double ax = ring[i].x - ox, ay = ring[i].y - oy;
        const double bx = ring[i + 1].x - ox, by = ring[i + 1].y - oy;
        const double cross = ax * by - bx * ay;
        twice += cross;
        cx += (ax + bx) * cross;
        cy += (ay + by) * cross;
    }
    Point centre = ring[0];
    if (std::fabs(twice) < 1e-12) {
        double mx = 0.0, my = 0.0;
        for (const auto& p : ring) mx += p.x - ox, my += p.y - oy;
        centre.x = ox + mx / static_cast<double>(ring.size());
        centre.y = oy + my / static_cast<double>(ring.size());
        return centre;
    }
    centre.x = ox + cx / (3.0 * twice);
    centre.y = oy + cy / (3.0 * twice);
    return centre;
}

} // namespace Headless::Geometry
