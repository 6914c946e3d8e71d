// UnitColours.hpp - fills for units (TOPs): the units' adjacency graph coloured so that neighbours differ.
#pragma once

#include "Model.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Headless {

// The fills, "#rrggbb": a qualitative palette for filled areas under dark text, safe for colour-blind
// readers, whose colours are all at least 20 apart in CIE76 Delta E.
const std::vector<std::string>& UnitPalette();

// The CIE76 colour difference of two "#rrggbb" colours (sRGB, D65 white).
double DeltaE76(const std::string& a, const std::string& b);

// Two rooms count as neighbours when they lie within this distance of each other on a story: the
// thickness of the story's thickest wall, or of a usual wall on a story without walls.
double NeighbourDistance(const Model& model, short story);

struct UnitColouring {
    std::map<std::u16string, std::string> fill;                 // by TOP ID
    std::map<std::u16string, std::vector<std::u16string>> near; // the neighbours of each TOP
    // The fill of a TOP; the palette's first colour for a TOP the project does not have.
    const std::string& Of(const std::u16string& topId) const;
};

// Colours every TOP of the project once, for all its stories, so that no two units with rooms side by side
// on any story share a colour while the palette has one left. The same project gets the same colours.
UnitColouring ColourUnits(const Model& model);

// The same colouring, kept across changes: each story's units and neighbours are found again only when
// that story's key changed, then the whole is coloured from them (as ColourUnits would colour it).
class UnitColourCache {
public:
    // storyKeys: for every story, a key that changes whenever its rooms or walls may have.
    const UnitColouring& Colour(const Model& model, const std::map<short, std::uint64_t>& storyKeys);

private:
    struct StoryUnits {
        std::uint64_t key = 0;
        std::set<std::u16string> tops;
        std::map<std::u16string, std::set<std::u16string>> near;
    };
    // A story's units and neighbours counted into the whole (sign +1) or taken out of it (-1).
    void Count(const StoryUnits& units, int sign);

    std::map<short, StoryUnits> stories;
    // The whole project's TOPs and neighbours, kept with how many stories give each, so that a changed
    // story is taken out and put in again without merging the others.
    std::map<std::u16string, int> topStories;
    std::map<std::u16string, std::map<std::u16string, int>> nearStories;
    std::set<std::u16string> tops;
    std::map<std::u16string, std::set<std::u16string>> near;
    UnitColouring colouring;
    bool coloured = false;
};

} // namespace Headless
