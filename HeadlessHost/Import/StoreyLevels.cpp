// StoreyLevels.cpp - the levels of a storey's spaces, grouped, and the storeys made for levels apart.
#include "StoreyLevels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace Headless::Ifc {

namespace {

// Levels closer than this are one floor (split levels, a raised room); a storey's height is more.
constexpr double LevelGap_m = 2.0;

std::string Metres(double level) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", level);
    return text;
}

struct Level {
    double low = 0.0, high = 0.0;
    std::vector<std::size_t> spaces; // in building.spaces
};

// The spaces' levels, grouped where they lie less than LevelGap_m apart.
std::vector<Level> LevelsOf(const IfcBuilding& building, const std::vector<std::size_t>& spaces) {
    std::vector<std::size_t> sorted = spaces;
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return building.spaces[a].level_m < building.spaces[b].level_m;
    });
    std::vector<Level> levels;
    for (std::size_t at : sorted) {
        double level = building.spaces[at].level_m;
        if (levels.empty() || level - levels.back().high >= LevelGap_m) levels.push_back({level, level, {}});
        levels.back().high = level;
        levels.back().spaces.push_back(at);
    }
    return levels;
}

} // namespace

void SplitStoreysByLevel(IfcBuilding* building, const std::string& fileName,
                         std::vector<std::string>* notes) {
    std::map<StepId, std::vector<std::size_t>> onStorey; // placed spaces by storey
    for (std::size_t i = 0; i < building->spaces.size(); ++i)
        if (building->spaces[i].storey != 0 && building->spaces[i].placed &&
            std::isfinite(building->spaces[i].level_m))
            onStorey[building->spaces[i].storey].push_back(i);
    // Made storeys take numbers from the top of the range, which no file's instances reach.
    StepId made = std::numeric_limits<StepId>::max();
    const std::vector<IfcStorey> storeys = building->storeys;
    for (const IfcStorey& storey : storeys) {
        std::vector<Level> levels = LevelsOf(*building, onStorey[storey.id]);
        if (levels.size() < 2) continue;
        auto distance = [&](const Level& l) {
            return std::max({0.0, l.low - storey.elevation_m, storey.elevation_m - l.high});
        };
        std::size_t kept = 0;
        for (std::size_t i = 1; i < levels.size(); ++i)
            if (distance(levels[i]) < distance(levels[kept])) kept = i;
        const std::string name = storey.name.empty() ? "#" + std::to_string(storey.id) : storey.name;
        std::string line = fileName + ": storey " + name + ": its spaces stand at " +
                           std::to_string(levels.size()) + " levels apart; those at";
        bool first = true;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (i == kept) continue;
            IfcStorey split;
            split.id = made--;
            split.name = name + " at " + Metres(levels[i].low) + " m";
            split.elevation_m = levels[i].low;
            building->storeys.push_back(split);
            for (std::size_t at : levels[i].spaces)
                building->spaces[at].storey = split.id;
            line += (first ? " " : ", ") + Metres(levels[i].low) + " m (" +
                    std::to_string(levels[i].spaces.size()) + " spaces)";
            first = false;
        }
        notes->push_back(line + " are stories of their own");
    }
}

} // namespace Headless::Ifc
