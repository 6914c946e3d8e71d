// StampSpacing.cpp - moving stamp boxes that would cover each other to the nearest free place beside one.
#include "StampSpacing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Headless {

namespace {

Rect Moved(const Rect& box, double x, double y) {
    return {x, y, x + (box.maxX - box.minX), y + (box.maxY - box.minY)};
}

bool Clear(const Rect& candidate, const std::vector<Rect>& placed, double gap) {
    const Rect grown{candidate.minX - gap, candidate.minY - gap, candidate.maxX + gap, candidate.maxY + gap};
    return std::none_of(placed.begin(), placed.end(), [&](const Rect& r) { return grown.Overlaps(r); });
}

} // namespace

std::vector<Rect> SeparateStampBoxes(const std::vector<Rect>& boxes, const Rect& bounds, double gap) {
    std::vector<Rect> placed;
    placed.reserve(boxes.size());
    for (const Rect& box : boxes) {
        if (Clear(box, placed, gap)) {
            placed.push_back(box);
            continue;
        }
        const double w = box.maxX - box.minX, h = box.maxY - box.minY;
        Rect best = box;
        double bestDistance = std::numeric_limits<double>::infinity();
        // Beside each box drawn so far: below, above, right and left of it, the other coordinate kept.
        for (const Rect& other : placed) {
            const Rect candidates[] = {
                Moved(box, box.minX, other.maxY + gap), Moved(box, box.minX, other.minY - h - gap),
                Moved(box, other.maxX + gap, box.minY), Moved(box, other.minX - w - gap, box.minY)};
            for (const Rect& c : candidates) {
                if (c.minX < bounds.minX || c.minY < bounds.minY || c.minX > bounds.maxX ||
                    c.minY > bounds.maxY)
                    continue;
                const double distance = std::hypot(c.minX - box.minX, c.minY - box.minY);
                if (distance < bestDistance && Clear(c, placed, gap)) {
                    best = c;
                    bestDistance = distance;
                }
            }
        }
        placed.push_back(best); // no free place beside any: drawn where it stands
    }
    return placed;
}

API_Coord NearestOnBox(const Rect& box, API_Coord p) {
    return {std::clamp(p.x, box.minX, box.maxX), std::clamp(p.y, box.minY, box.maxY)};
}

} // namespace Headless
