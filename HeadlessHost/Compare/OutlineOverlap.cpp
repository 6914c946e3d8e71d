// OutlineOverlap.cpp - intersections and differences of outlines on a grid of a tenth of a millimetre
// (Clipper), and the grid of room boxes.
#include "OutlineOverlap.hpp"

#include "Ring.hpp"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace Headless::Compare {

namespace {

constexpr double UnitsPerMetre = 10000.0;
constexpr double SamePoint_m = 0.001;

// Both outlines relative to one origin near them, so that far coordinates keep their tenths of millimetres.
ClipperLib::Paths OnGrid(const VersionRoom& room, API_Coord origin) {
    ClipperLib::Paths paths;
    for (const Ring& ring : room.rings) {
        ClipperLib::Path path;
        path.reserve(ring.size());
        for (const API_Coord& c : ring)
            path.push_back({static_cast<ClipperLib::cInt>(std::llround((c.x - origin.x) * UnitsPerMetre)),
                            static_cast<ClipperLib::cInt>(std::llround((c.y - origin.y) * UnitsPerMetre))});
        paths.push_back(std::move(path));
    }
    return paths;
}

// The signed areas of Clipper's pieces summed: outlines count, holes (turning the other way) take off.
double AreaOf(const ClipperLib::Paths& paths) {
    double total = 0;
    std::vector<API_Coord> ring;
    for (const ClipperLib::Path& path : paths) {
        ring.clear();
        for (const ClipperLib::IntPoint& p : path)
            ring.push_back(
                {static_cast<double>(p.X) / UnitsPerMetre, static_cast<double>(p.Y) / UnitsPerMetre});
        total += Geometry::SignedArea(ring);
    }
    return std::fabs(total);
}

double Clip(const VersionRoom& a, const VersionRoom& b, ClipperLib::ClipType type) {
    if (a.rings.empty() || b.rings.empty()) return 0.0;
    const API_Coord origin{a.box.minX, a.box.minY};
    const double reach = 1e9 / UnitsPerMetre; // beyond it the grid's integers would overflow Clipper's range
    for (const Rect& box : {a.box, b.box})
        if (!(std::fabs(box.minX - origin.x) < reach && std::fabs(box.maxX - origin.x) < reach &&
              std::fabs(box.minY - origin.y) < reach && std::fabs(box.maxY - origin.y) < reach))
            return 0.0;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(OnGrid(a, origin), ClipperLib::ptSubject, true);
    clipper.AddPaths(OnGrid(b, origin), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    if (!clipper.Execute(type, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) return 0.0;
    return AreaOf(result);
}

bool SamePoints(const Ring& a, const Ring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::fabs(a[k].x - b[k].x) > SamePoint_m || std::fabs(a[k].y - b[k].y) > SamePoint_m)
            return false;
    return true;
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

} // namespace

double OverlapArea(const VersionRoom& a, const VersionRoom& b) {
    if (!a.HasOutline() || !b.HasOutline() || !Overlaps(a.box, b.box)) return 0.0;
    return Clip(a, b, ClipperLib::ctIntersection);
}

double DifferenceArea(const VersionRoom& a, const VersionRoom& b) {
    if (!a.HasOutline() || !b.HasOutline())
        return (a.HasOutline() ? a.outlineArea : 0.0) + (b.HasOutline() ? b.outlineArea : 0.0);
    return Clip(a, b, ClipperLib::ctXor);
}

bool SameOutline(const VersionRoom& a, const VersionRoom& b) {
    if (a.rings.size() == b.rings.size() &&
        std::equal(a.rings.begin(), a.rings.end(), b.rings.begin(), SamePoints))
        return true;
    return DifferenceArea(a, b) < SameArea_m2;
}

RoomGrid::RoomGrid(const Version& version, const std::vector<std::size_t>& rooms) : version(version) {
    // Cells as large as the largest room, so that no room covers more than four of them.
    for (std::size_t index : rooms)
        if (const VersionRoom& room = version.rooms[index]; room.HasOutline())
            cell = std::max({cell, room.box.maxX - room.box.minX, room.box.maxY - room.box.minY});
    for (std::size_t index : rooms) {
        const VersionRoom& room = version.rooms[index];
        if (!room.HasOutline()) continue;
        for (std::int64_t cx = Cell(room.box.minX); cx <= Cell(room.box.maxX); ++cx)
            for (std::int64_t cy = Cell(room.box.minY); cy <= Cell(room.box.maxY); ++cy)
                cells[Key(room.storey, cx, cy)].push_back(index);
    }
}

std::vector<std::size_t> RoomGrid::Near(std::size_t storey, const Rect& box) const {
    std::vector<std::size_t> near;
    if (!(box.minX <= box.maxX && box.minY <= box.maxY) || !std::isfinite(box.minX) ||
        !std::isfinite(box.maxX) || !std::isfinite(box.minY) || !std::isfinite(box.maxY))
        return near;
    auto take = [&](const std::vector<std::size_t>& held) {
        for (std::size_t index : held)
            if (Overlaps(version.rooms[index].box, box)) near.push_back(index);
    };
    // A box over more cells than the grid holds (a site drawn around the whole building) reads every cell.
    const double across = (static_cast<double>(Cell(box.maxX) - Cell(box.minX)) + 1) *
                          (static_cast<double>(Cell(box.maxY) - Cell(box.minY)) + 1);
    if (across > static_cast<double>(cells.size())) {
        for (const auto& [key, held] : cells)
            if ((key >> 48) == static_cast<std::uint64_t>(storey)) take(held);
    } else {
        for (std::int64_t cx = Cell(box.minX); cx <= Cell(box.maxX); ++cx)
            for (std::int64_t cy = Cell(box.minY); cy <= Cell(box.maxY); ++cy)
                if (auto found = cells.find(Key(storey, cx, cy)); found != cells.end()) take(found->second);
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    return near;
}

std::uint64_t RoomGrid::Key(std::size_t storey, std::int64_t cx, std::int64_t cy) const {
    // 16 bits of storey, 24 of each cell coordinate: a storey of 80 km square.
    return (static_cast<std::uint64_t>(storey) << 48) ^ ((static_cast<std::uint64_t>(cx) & 0xFFFFFF) << 24) ^
           (static_cast<std::uint64_t>(cy) & 0xFFFFFF);
}

std::int64_t RoomGrid::Cell(double at) const {
    return static_cast<std::int64_t>(std::floor(at / cell));
}

} // namespace Headless::Compare
