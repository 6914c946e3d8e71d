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
RoomsByStory UnitRooms(const Model& model, std::set<std::u16string>* tops) {
    RoomsByStory byStory;
    for (const API_Guid& guid : model.AllElements()) {
        const Element* e = model.FindAlive(guid);
        if (e == nullptr || e->type != API_ZoneID) continue;
        const std::optional<std::u16string> top = RoomTopId(*e);
        if (!top) continue;
        // Recorded before the outline is examined, so a unit whose rooms all have unusable
        // outlines still gets a colour, just no neighbours.
        tops->insert(*top);
        UnitRoom room{*top, ZoneRings(*e), {}};
        Rect& b = room.bounds;
        // An inside-out box: the first point sets all four sides, and a room without points keeps
        // minX above maxX and is dropped below.
        b = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        bool finite = true;
        for (const Ring& ring : room.rings)
            for (const API_Coord& p : ring) {
                // The box can't reveal a NaN, because std::min and std::max keep their first
                // argument when the comparison fails; hence the separate flag.
                finite &= std::isfinite(p.x) && std::isfinite(p.y);
                b.minX = std::min(b.minX, p.x), b.minY = std::min(b.minY, p.y);
                b.maxX = std::max(b.maxX, p.x), b.maxY = std::max(b.maxY, p.y);
            }
        if (finite && b.minX <= b.maxX) byStory[e->floor].push_back(std::move(room));
    }
    return byStory;
}

// Units are neighbours where rooms of theirs on one story are no further apart than a wall is thick.
Neighbours NeighbouringUnits(const Model& model, const RoomsByStory& byStory) {
    Neighbours near;
    for (const auto& [story, rooms] : byStory) {
        // The extra 0.1 % lets rooms exactly one wall apart pass despite rounding: a 0.3 m wall
        // gives a reach of 0.3003 m.
        const double reach = NeighbourDistance(model, story) * 1.001;
        for (std::size_t i = 0; i < rooms.size(); ++i)
            for (std::size_t j = i + 1; j < rooms.size(); ++j) {
                const UnitRoom& a = rooms[i];
                const UnitRoom& b = rooms[j];
                // One close pair of rooms on any story is enough to link two units, so later pairs
                // of the same units skip the measuring.
                if (a.top == b.top || near[a.top].count(b.top) != 0) continue;
                // Boxes further apart than the reach on one axis can't hold outlines within it.
                // With a reach of 0.3003, a box starting at x = 5.0 and one ending at 4.5 are
                // skipped, as 4.6997 > 4.5.
                if (a.bounds.minX - reach > b.bounds.maxX || b.bounds.minX - reach > a.bounds.maxX ||
                    a.bounds.minY - reach > b.bounds.maxY || b.bounds.minY - reach > a.bounds.maxY)
                    continue;
                if (OutlineDistance(a.rings, b.rings) <= reach) {
                    near[a.top].insert(b.top);
                    near[b.top].insert(a.top);
                }
            }
    }
    return near;
}

// Most constrained first (DSatur): the TOP whose neighbours already use the most colours, then the one
// with the most neighbours, then by TOP ID, so that the result depends on the project alone.
const std::u16string* MostConstrained(const std::set<std::u16string>& tops, Neighbours& near,
                                      const std::map<std::u16string, std::size_t>& colourOf) {
    // Stays null only when every TOP has a colour. The result points into tops, so that set must
    // outlive its use.
    const std::u16string* next = nullptr;
    std::size_t nextSaturation = 0, nextDegree = 0;
    for (const std::u16string& top : tops) {
        if (colourOf.count(top) != 0) continue;
        std::set<std::size_t> seen;
        for (const std::u16string& n : near[top])
            if (const auto it = colourOf.find(n); it != colourOf.end()) seen.insert(it->second);
        const std::size_t degree = near[top].size();
        // Saturation decides before degree: 2 colours seen with 3 neighbours beats 1 colour seen
        // with 6. On a full tie the earlier TOP ID stays.
        if (next == nullptr || seen.size() > nextSaturation ||
            (seen.size() == nextSaturation && degree > nextDegree)) {
            next = &top;
            nextSaturation = seen.size();
            nextDegree = degree;
        }
    }
    return next;
}

// The least used colour no neighbour has; when every colour is taken, the one fewest neighbours have.
std::size_t ColourFor(const std::set<std::u16string>& neighbours,
                      const std::map<std::u16string, std::size_t>& colourOf,
                      const std::vector<std::size_t>& uses) {
    // Neighbours without a colour yet don't count here; they will avoid this unit's colour when
    // their own turn comes.
    std::vector<std::size_t> clashes(uses.size(), 0);
    for (const std::u16string& n : neighbours)
        if (const auto it = colourOf.find(n); it != colourOf.end()) ++clashes[it->second];
    std::size_t chosen = 0;
    // Clashes weigh more than uses, and a full tie keeps the lower index. With clashes 1, 0, 0 and
    // uses 2, 1, 0, index 1 beats 0 on clashes and index 2 then beats 1 on uses.
    for (std::size_t c = 1; c < uses.size(); ++c)
        if (clashes[c] < clashes[chosen] || (clashes[c] == clashes[chosen] && uses[c] < uses[chosen]))
            chosen = c;
    return chosen;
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

UnitColouring ColourUnits(const Model& model) {
    std::set<std::u16string> tops;
    const RoomsByStory byStory = UnitRooms(model, &tops);
    Neighbours near = NeighbouringUnits(model, byStory);

    const std::vector<std::string>& palette = UnitPalette();
    UnitColouring out;
    std::map<std::u16string, std::size_t> colourOf;
    std::vector<std::size_t> uses(palette.size(), 0);
    // Each pass colours one TOP that had none, so the loop ends, and next can't be null while the
    // sizes differ.
    while (colourOf.size() < tops.size()) {
        const std::u16string* next = MostConstrained(tops, near, colourOf);
        const std::size_t chosen = ColourFor(near[*next], colourOf, uses);
        colourOf[*next] = chosen;
        ++uses[chosen];
    }
    for (const auto& [top, colour] : colourOf) {
        out.fill[top] = palette[colour];
        out.near[top].assign(near[top].begin(), near[top].end());
    }
    return out;
}

} // namespace Headless
