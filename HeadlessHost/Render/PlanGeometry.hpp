// PlanGeometry.hpp - plane geometry of the plan: rooms' rings, distances, regions less boxes, and a region's
// pole.
#pragma once

#include "Model.hpp"

#include <vector>

namespace Headless {

// One ring of an outline, without the closing repeat of its first point.
using Ring = std::vector<API_Coord>;

// An axis-parallel box, in whatever units its user works in.
struct Rect {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool Overlaps(const Rect& other) const; // the interiors meet
    bool Holds(API_Coord p) const;          // p in the interior
};

// The outline first, then its holes (a zone's polygon cut by its pends, as the memo holds them).
std::vector<Ring> ZoneRings(const Element& zone);

// Even-odd: p lies inside an odd number of rings.
bool InsideRings(const std::vector<Ring>& rings, API_Coord p);

// The shortest distance between the areas of two outlines: 0 where they touch or overlap.
double OutlineDistance(const std::vector<Ring>& a, const std::vector<Ring>& b);

// The area of an outline (rings by even-odd), in squared units.
double OutlineArea(const std::vector<Ring>& rings);

// A straight band, as a wall is drawn: the points within half of its width of the segment from a to b.
struct Band {
    API_Coord a{0, 0}, b{0, 0};
    double half = 0;
};

// What is left of an outline once boxes and bands lying over it are taken away.
struct Region {
    std::vector<Ring> rings;
    std::vector<Rect> cutouts;
    std::vector<Band> bands;

    // The distance from p to the region's edge: positive inside, negative outside.
    double Clearance(API_Coord p) const;
    // The whole box lies in the region.
    bool HoldsBox(const Rect& box) const;
};

struct Pole {
    API_Coord at{0, 0};
    double clearance = 0; // the radius of the largest circle about `at` inside the region; <= 0: no room left
};

// The point of the region farthest from its edges (its pole of inaccessibility), to within precision.
Pole FindPole(const Region& region, double precision);

} // namespace Headless
