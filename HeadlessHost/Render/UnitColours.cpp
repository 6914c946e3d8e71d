// UnitColours.cpp - the units' adjacency graph, its colouring from the palette, and colour differences.
#include "UnitColours.hpp"

#include "PlanGeometry.hpp"
#include "RoomFacts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>

namespace Headless {

namespace {

// Gives every unit a fill by colouring a graph whose edges join units with rooms close together on
// a story. ColourUnits drives it: UnitRooms gathers outlines by story, NeighbouringUnits links
// units in both directions, then MostConstrained and ColourFor take turns until each TOP ID has a
// palette index. The neighbour map, the colours given so far and the use count per colour are
// handed from step to step, so each choice depends on the earlier ones. Ordered containers and
// strict comparisons settle ties the same way on every run. DeltaE76 stands apart and measures how
// far two fills differ.
constexpr double UsualWall = 0.3;       // metres
constexpr double ThickestCounted = 1.0; // a wall drawn as a solid block says nothing about neighbours

// Goes from sRGB through linear light and XYZ, scaled to the D65 white, to L*, a*, b*. The
// channels start at 1, 3 and 5 to skip the "#"; a channel the string is too short for counts as 0.
// "#ffffff" gives L* 100 with a* and b* close to 0.
std::array<double, 3> Lab(const std::string& hex) {
    auto channel = [&hex](std::size_t at) {
        const double c =
            hex.size() >= at + 2
                ? static_cast<double>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0
                : 0.0;
        // Undoes the sRGB curve, since the matrix below holds for linear light only: 0x77 is 0.467
        // as stored and about 0.184 linear.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = channel(1), g = channel(3), b = channel(5);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        constexpr double d = 6.0 / 29.0;
        // The straight branch replaces the cube root near zero, where its slope has no bound. The
        // two meet at t = (6/29)^3 with the value 6/29, and f(0) = 4/29 makes black come out at L*
        // 0.
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

struct UnitRoom {
    std::u16string top;
    std::vector<Ring> rings;
    Rect bounds;
};

using RoomsByStory = std::map<short, std::vector<UnitRoom>>;
using Neighbours = std::map<std::u16string, std::set<std::u16string>>;

// Rooms with a TOP ID and a finite outline, by story; *tops gets every TOP ID.
// only: the stories wanted (all when null); *topsByStory, when given, the TOP IDs of each story.
RoomsByStory UnitRooms(const Model& model, std::set<std::u16string>* tops, const std::set<short>* only = nullptr,
                       std::map<short, std::set<std::u16string>>* topsByStory = nullptr) {
    RoomsByStory byStory;
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
        const Element* e = model.FindAlive(guid);
        if (e == nullptr || (only != nullptr && only->count(e->floor) == 0)) continue;
        const std::optional<std::u16string> top = RoomTopId(*e);
        if (!top) continue;
        tops->insert(*top);
        if (topsByStory != nullptr) (*topsByStory)[e->floor].insert(*top);
        UnitRoom room{*top, ZoneRings(*e), {}};
        Rect& b = room.bounds;
        b = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        bool finite = true;
        for (const Ring& ring : room.rings)
            for (const API_Coord& p : ring) {
                finite &= std::isfinite(p.x) && std::isfinite(p.y);
                b.minX = std::min(b.minX, p.x), b.minY = std::min(b.minY, p.y);
                b.maxX = std::max(b.maxX, p.x), b.maxY = std::max(b.maxY, p.y);
            }
        if (finite && b.minX <= b.maxX) byStory[e->floor].push_back(std::move(room));
    }
    return byStory;
}

// The thickest counted wall of every story in one pass (NeighbourDistance of each story).
std::map<short, double> ThickestWalls(const Model& model) {
    std::map<short, double> thickest;
    for (const API_Guid& guid : model.ElementsOfType(API_WallID)) {
        const Element* e = model.FindAlive(guid);
        if (e != nullptr && std::isfinite(e->thickness))
            thickest[e->floor] = std::max(thickest[e->floor], std::min(e->thickness, ThickestCounted));
    }
    return thickest;
}

// Rooms bucketed in a grid of cells at least as large as the reach, so that a room is compared only with the
// rooms of the cells its bounds (grown by the reach) touch, not with every room of the story. A room that
// spans more cells than MostCells a side (a sliver across the site) is compared with every room instead.
class RoomGrid {
public:
    RoomGrid(const std::vector<UnitRoom>& rooms, double reach) : rooms(rooms), reach(reach) {
        double sum = 0;
        for (const UnitRoom& r : rooms)
            sum += std::max(r.bounds.maxX - r.bounds.minX, r.bounds.maxY - r.bounds.minY);
        cell = std::max(reach, rooms.empty() ? 1.0 : sum / static_cast<double>(rooms.size()));
        if (!(cell > 0) || !std::isfinite(cell)) cell = 1.0;
        for (std::size_t i = 0; i < rooms.size(); ++i)
            if (!ForCells(rooms[i].bounds, reach, [&](long long key) { cells[key].push_back(i); }))
                large.push_back(i);
    }
    // Calls f(j) once for every room j > i that may lie within the reach of room i.
    template <typename F>
    void Candidates(std::size_t i, F f) const {
        std::vector<std::size_t> seen;
        const bool gridded = ForCells(rooms[i].bounds, reach, [&](long long key) {
            const auto it = cells.find(key);
            if (it == cells.end()) return;
            for (std::size_t j : it->second)
                if (j > i) seen.push_back(j);
        });
        if (!gridded)
            for (std::size_t j = i + 1; j < rooms.size(); ++j)
                seen.push_back(j);
        for (std::size_t j : large)
            if (j > i) seen.push_back(j);
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (std::size_t j : seen)
            f(j);
    }

private:
    static constexpr long long MostCells = 64;
    // Both rooms of a pair within reach are put in a common cell by bounds grown by the reach each side.
    template <typename F>
    bool ForCells(const Rect& b, double grow, F f) const {
        const auto index = [this](double v) {
            return static_cast<long long>(std::floor(std::clamp(v / cell, -1e9, 1e9)));
        };
        const long long x0 = index(b.minX - grow), x1 = index(b.maxX + grow);
        const long long y0 = index(b.minY - grow), y1 = index(b.maxY + grow);
        if (x1 - x0 > MostCells || y1 - y0 > MostCells) return false;
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y)
                f(x * 2000000011LL + y);
        return true;
    }
    const std::vector<UnitRoom>& rooms;
    double reach;
    double cell = 1.0;
    std::unordered_map<long long, std::vector<std::size_t>> cells;
    std::vector<std::size_t> large;
};

// The reach within which rooms of one story are neighbours: its thickest wall, or a usual wall.
double Reach(const std::map<short, double>& thickest, short story) {
    const auto wall = thickest.find(story);
    return (wall != thickest.end() && wall->second > 0 ? wall->second : UsualWall) * 1.001;
}

// Units are neighbours where rooms of theirs on one story are no further apart than a wall is thick.
void StoryNeighbours(const std::vector<UnitRoom>& rooms, double reach, Neighbours* near) {
    const RoomGrid grid(rooms, reach);
    for (std::size_t i = 0; i < rooms.size(); ++i)
        grid.Candidates(i, [&](std::size_t j) {
            const UnitRoom& a = rooms[i];
            const UnitRoom& b = rooms[j];
            if (a.top == b.top || (*near)[a.top].count(b.top) != 0) return;
            if (a.bounds.minX - reach > b.bounds.maxX || b.bounds.minX - reach > a.bounds.maxX ||
                a.bounds.minY - reach > b.bounds.maxY || b.bounds.minY - reach > a.bounds.maxY)
                return;
            if (OutlineDistance(a.rings, b.rings) <= reach) {
                (*near)[a.top].insert(b.top);
                (*near)[b.top].insert(a.top);
            }
        });
}

Neighbours NeighbouringUnits(const Model& model, const RoomsByStory& byStory) {
    Neighbours near;
    const std::map<short, double> thickest = ThickestWalls(model);
    for (const auto& [story, rooms] : byStory)
        StoryNeighbours(rooms, Reach(thickest, story), &near);
    return near;
}

} // namespace

const std::vector<std::string>& UnitPalette() {
    // Light blue, light cyan, mint, pear, light yellow, orange, pink: pale enough for black text on top.
    static const std::vector<std::string> palette = {"#77aadd", "#ee8866", "#44bb99", "#eedd88",
                                                     "#ffaabb", "#99ddff", "#bbcc33"};
    return palette;
}

double DeltaE76(const std::string& a, const std::string& b) {
    const std::array<double, 3> p = Lab(a), q = Lab(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

double NeighbourDistance(const Model& model, short story) {
    double thickest = 0;
    for (const API_Guid& guid : model.AllElements()) {
        const Element* e = model.FindAlive(guid);
        // A thicker wall is cut down to the cap, not left out: a 3 m block counts as 1 m. Without
        // a positive thickness on the story the usual 0.3 m applies.
        if (e != nullptr && e->type == API_WallID && e->floor == story && std::isfinite(e->thickness))
            thickest = std::max(thickest, std::min(e->thickness, ThickestCounted));
    }
    return thickest > 0 ? thickest : UsualWall;
}

const std::string& UnitColouring::Of(const std::u16string& topId) const {
    const auto it = fill.find(topId);
    return it != fill.end() ? it->second : UnitPalette().front();
}

namespace {

// A TOP's own number, from its ID alone (FNV-1a over its UTF-16 units): its rank among the TOPs and the
// colour it tries first.
std::uint64_t OwnNumber(const std::u16string& top) {
    std::uint64_t h = 14695981039346656037ull;
    for (char16_t c : top) {
        h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
        h ^= h >> 31;
    }
    return h;
}

// Colours every TOP of tops so that neighbours differ while the palette has a colour left. The TOPs are
// taken in the order of their own numbers (then by TOP ID), each given the first colour of its own turn
// through the palette that no neighbour coloured before it has. A TOP's colour so depends on its ID and on
// the neighbours ranked before it only: a changed unit changes the colours of its own neighbourhood, and
// the rest of the building keeps its colours (a page redraws only what changed), while the same project
// still gets the same colours.
UnitColouring ColourFrom(const std::set<std::u16string>& tops, const Neighbours& near) {
    const std::vector<std::string>& palette = UnitPalette();
    static const std::set<std::u16string> none;
    const auto around = [&](const std::u16string& top) -> const std::set<std::u16string>& {
        const auto it = near.find(top);
        return it != near.end() ? it->second : none;
    };
    const std::size_t k = palette.size();
    struct Ranked {
        std::uint64_t number;
        const std::u16string* top;
    };
    std::vector<Ranked> order;
    order.reserve(tops.size());
    for (const std::u16string& top : tops)
        order.push_back({OwnNumber(top), &top});
    std::sort(order.begin(), order.end(), [](const Ranked& a, const Ranked& b) {
        return a.number != b.number ? a.number < b.number : *a.top < *b.top;
    });
    std::map<std::u16string, std::size_t> byName;
    UnitColouring out;
    std::vector<std::size_t> clashes(k);
    for (const Ranked& r : order) {
        std::fill(clashes.begin(), clashes.end(), 0);
        const std::set<std::u16string>& others = around(*r.top);
        for (const std::u16string& other : others)
            if (const auto it = byName.find(other); it != byName.end()) ++clashes[it->second];
        // The first free colour from the TOP's own start; when every colour is taken, the one fewest have.
        const std::size_t start = static_cast<std::size_t>(r.number % k);
        std::size_t chosen = start;
        for (std::size_t step = 0; step < k; ++step) {
            const std::size_t c = (start + step) % k;
            if (clashes[c] < clashes[chosen]) chosen = c;
            if (clashes[c] == 0) break;
        }
        byName[*r.top] = chosen;
        out.fill[*r.top] = palette[chosen];
        out.near[*r.top].assign(others.begin(), others.end());
    }
    return out;
}

} // namespace

UnitColouring ColourUnits(const Model& model) {
    std::set<std::u16string> tops;
    const RoomsByStory byStory = UnitRooms(model, &tops);
    Neighbours near = NeighbouringUnits(model, byStory);
    return ColourFrom(tops, near);
}

const UnitColouring& UnitColourCache::Colour(const Model& model, const std::map<short, std::uint64_t>& storyKeys) {
    std::set<short> changed;
    for (const auto& [story, key] : storyKeys)
        if (const auto it = stories.find(story); it == stories.end() || it->second.key != key) changed.insert(story);
    bool removed = false;
    for (auto it = stories.begin(); it != stories.end();)
        if (storyKeys.count(it->first) == 0) {
            Count(it->second, -1);
            it = stories.erase(it);
            removed = true;
        } else {
            ++it;
        }
    if (changed.empty() && !removed && coloured) return colouring;
    // The rooms and neighbours of the stories that changed only; the others' are kept.
    std::set<std::u16string> unused;
    std::map<short, std::set<std::u16string>> topsByStory;
    const RoomsByStory byStory = UnitRooms(model, &unused, &changed, &topsByStory);
    const std::map<short, double> thickest = ThickestWalls(model);
    for (short story : changed) {
        StoryUnits& units = stories[story];
        Count(units, -1);
        units.key = storyKeys.at(story);
        units.tops = std::move(topsByStory[story]);
        units.near.clear();
        if (const auto rooms = byStory.find(story); rooms != byStory.end())
            StoryNeighbours(rooms->second, Reach(thickest, story), &units.near);
        Count(units, +1);
    }
    colouring = ColourFrom(tops, near);
    coloured = true;
    return colouring;
}

void UnitColourCache::Count(const StoryUnits& units, int sign) {
    for (const std::u16string& top : units.tops) {
        int& n = topStories[top];
        if (n == 0 && sign > 0) tops.insert(top);
        n += sign;
        if (n == 0) {
            topStories.erase(top);
            tops.erase(top);
        }
    }
    for (const auto& [top, others] : units.near) {
        std::map<std::u16string, int>& counts = nearStories[top];
        std::set<std::u16string>& merged = near[top];
        for (const std::u16string& other : others) {
            int& n = counts[other];
            if (n == 0 && sign > 0) merged.insert(other);
            n += sign;
            if (n == 0) {
                counts.erase(other);
                merged.erase(other);
            }
        }
        if (counts.empty()) {
            nearStories.erase(top);
            near.erase(top);
        }
    }
}

} // namespace Headless
