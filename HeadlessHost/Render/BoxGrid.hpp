// BoxGrid.hpp - boxes on a plan found by where they lie: square cells, each listing the boxes over it.
//
// A story of a large building places over a thousand room labels, each clear of the stamps, the walls and
// the labels placed before it; the grid keeps each of those tests to the boxes nearby.
#pragma once

#include "PlanGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Headless {

class BoxGrid {
public:
    explicit BoxGrid(double cellPx = 96) : cell(cellPx) {}

    // Adds the box under the next index (0, 1, ...): the order boxes are added in.
    void Add(const Rect& box) {
        const std::size_t index = boxes.size();
        boxes.push_back(box);
        seen.push_back(0);
        if (!Small(box)) {
            wide.push_back(index);
            return;
        }
        Cells(box, [&](std::int64_t key) {
            cells[key].push_back(index);
            return true;
        });
    }
    std::size_t Size() const { return boxes.size(); }

    // Calls visit(index) once for each box that may meet box (its cells do), in the order they were added,
    // until visit answers false; false then, true otherwise.
    template <typename Visit>
    bool Near(const Rect& box, Visit&& visit) const {
        std::vector<std::size_t> found;
        if (!Small(box)) {
            for (std::size_t index = 0; index < boxes.size(); ++index)
                if (!visit(index)) return false;
            return true;
        }
        ++generation;
        for (std::size_t index : wide) {
            seen[index] = generation;
            found.push_back(index);
        }
        Cells(box, [&](std::int64_t key) {
            const auto it = cells.find(key);
            if (it == cells.end()) return true;
            for (std::size_t index : it->second)
                if (seen[index] != generation) {
                    seen[index] = generation;
                    found.push_back(index);
                }
            return true;
        });
        std::sort(found.begin(), found.end());
        for (std::size_t index : found)
            if (!visit(index)) return false;
        return true;
    }
    // Any box whose interior meets box's.
    bool AnyOverlaps(const Rect& box) const {
        if (!Small(box))
            return std::any_of(boxes.begin(), boxes.end(), [&](const Rect& r) { return r.Overlaps(box); });
        if (std::any_of(wide.begin(), wide.end(), [&](std::size_t k) { return boxes[k].Overlaps(box); }))
            return true;
        // Met twice, a box is only tested twice: no need to keep count of what was seen.
        bool hit = false;
        Cells(box, [&](std::int64_t key) {
            const auto it = cells.find(key);
            if (it != cells.end())
                for (std::size_t index : it->second)
                    if (boxes[index].Overlaps(box)) hit = true;
            return !hit;
        });
        return hit;
    }

private:
    // Few enough cells to list it in each (a box over most of the plan, or of no finite extent, is not).
    bool Small(const Rect& box) const {
        if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) ||
            !std::isfinite(box.maxY) || box.maxX < box.minX || box.maxY < box.minY)
            return false;
        return (box.maxX - box.minX) / cell < 64 && (box.maxY - box.minY) / cell < 64 &&
               std::fabs(box.minX) / cell < 1e6 && std::fabs(box.minY) / cell < 1e6;
    }
    template <typename Each>
    void Cells(const Rect& box, Each&& each) const {
        const auto lo = [&](double v) { return static_cast<std::int64_t>(std::floor(v / cell)); };
        const std::int64_t x0 = lo(box.minX), x1 = lo(box.maxX), y0 = lo(box.minY), y1 = lo(box.maxY);
        for (std::int64_t y = y0; y <= y1; ++y)
            for (std::int64_t x = x0; x <= x1; ++x)
                if (!each(y * 4194304 + x)) return;
    }

    double cell;
    std::vector<Rect> boxes;
    std::vector<std::size_t> wide; // listed in no cell: met by every query
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells;
    mutable std::vector<unsigned> seen; // by index: the query that found it last
    mutable unsigned generation = 0;
};

} // namespace Headless
