// OutlineOverlap.hpp - how far two rooms' outlines cover each other (Clipper), and a grid that finds the
// rooms whose outlines may meet a box.
#pragma once

#include "VersionRooms.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Headless::Compare {

// The area both outlines cover, m² (holes are no part of a room).
double OverlapArea(const VersionRoom& a, const VersionRoom& b);

// The area one outline covers and the other does not, both ways, m²: zero for one outline drawn twice.
double DifferenceArea(const VersionRoom& a, const VersionRoom& b);

// The same outline, point by point within a millimetre, or else covering the same ground to SameArea_m2.
bool SameOutline(const VersionRoom& a, const VersionRoom& b);

// The rooms of one version by storey and by the grid cells their boxes cover.
class RoomGrid {
public:
    // rooms: the indices of version.rooms to hold; those without an outline are left out.
    RoomGrid(const Version& version, const std::vector<std::size_t>& rooms);
    // The rooms whose boxes meet the box on that storey (each once, in no particular order).
    std::vector<std::size_t> Near(std::size_t storey, const Rect& box) const;

private:
    const Version& version;
    double cell = 5.0; // metres, at least
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
    std::uint64_t Key(std::size_t storey, std::int64_t cx, std::int64_t cy) const;
    std::int64_t Cell(double at) const;
};

} // namespace Headless::Compare
