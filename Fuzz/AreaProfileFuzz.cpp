// AreaProfileFuzz.cpp - fuzzes the area profile reader: any text is read whole or refused with its file and
// place, and a profile read weighs any room with a weight from 0 to 1.
#include "AreaFigures.hpp"
#include "FuzzTargets.hpp"

#include <cmath>

// Checks run in stages, and the first broken promise is returned as text: the read itself, then
// each class's link to its figure, then one made-up room weighed under every class and summed.
std::string FuzzCheck::AreaProfile(const std::string& input) {
    Headless::AreaProfile profile;
    // A marker the reader must leave alone when it refuses the text.
    profile.name = "untouched";
    std::string problem;
    if (!Headless::ReadAreaProfile(input, "p.json", &profile, &problem))
        return problem.rfind("p.json:", 0) != 0     ? "a refusal must name the file and the place"
               : profile.name != "untouched"        ? "a refused file changed the profile"
                                                    : "";
    for (const Headless::AreaClass& c : profile.classes)
        if (c.listing != Headless::Listing::NotCounted && profile.Figure(c.figure) == nullptr)
            return "a class adds to a figure the profile lacks";
    Headless::AreaRoom room;
    room.areas = {12.5, 12.0, 11.5, 11.0, 0.2};
    for (const Headless::AreaClass& c : profile.classes)
        for (double height : {0.5, 1.0, 1.5, 2.0, 3.0}) {
            // front() needs a non-empty list, so this relies on the reader never accepting a class
            // without categories.
            room.categoryCode = c.categories.front();
            room.height_m = height;
            const Headless::RoomFigure f = Headless::FigureOfRoom(profile, room);
            // Written as a negated range so that a NaN weight, which fails both comparisons, is
            // caught too.
            if (!(f.weight >= 0 && f.weight <= 1) || !std::isfinite(f.weighted_m2))
                return "a room's weight left 0 to 1";
        }
    // The room still has the last class's category and the 3.0 height from the loops.
    const std::vector<const Headless::AreaRoom*> rooms = {&room};
    const Headless::AreaSums sums = Headless::SumRooms(profile, rooms);
    return std::isfinite(sums.total_m2) ? "" : "a unit's total is not a number";
}

FC_FUZZ_ENTRY(FuzzCheck::AreaProfile)
