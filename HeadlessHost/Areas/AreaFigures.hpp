// AreaFigures.hpp - the figures of rooms, units, storeys and the building under one area profile.
#pragma once

#include "AreaProfile.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Headless {

// A room as the profiles see it; texts in UTF-8.
struct AreaRoom {
    short story = 0;
    std::string storyName;
    std::string number;
    std::string name;
    std::optional<std::string> top; // its TOP ID; none: a common part (stair, lift, plant room)
    std::string categoryCode;
    std::string categoryName;
    std::array<double, 5> areas = {}; // area0..area4, m²
    std::optional<double> height_m;   // clear height; none: counted as of full height
};

struct RoomFigure {
    const AreaClass* areaClass = nullptr; // none: no class of the profile picks the room (it does not count)
    double area_m2 = 0.0;                 // the floor area the profile measures (its area0..area4)
    double weight = 0.0;                  // the class's weight times the height band's factor
    std::string band;                     // the height band that applied, "" for none
    double weighted_m2 = 0.0;             // area times weight, rounded when the profile rounds per room
    Listing Listed() const { return areaClass == nullptr ? Listing::NotCounted : areaClass->listing; }
};

RoomFigure FigureOfRoom(const AreaProfile& profile, const AreaRoom& room);

// The figures of a set of rooms: each figure's sum (rounded per the profile), the total of the counted
// figures, and the sums by enclosure.
struct AreaSums {
    std::map<std::string, double> byFigure; // every figure of the profile, 0 when no room adds to it
    std::map<std::string, double> byEnclosure; // every weighted area of that enclosure, counted or apart
    double total_m2 = 0.0;
    int habitableRooms = 0;
};

AreaSums SumRooms(const AreaProfile& profile, const std::vector<const AreaRoom*>& rooms);

// Rooms grouped as the outputs list them.
struct AreaUnit {
    std::string top;
    std::vector<short> stories; // the stories it has rooms on, ascending
    short mainStory = 0;        // the one with most of its area0
    std::vector<const AreaRoom*> rooms;
};

// The units (by TOP ID, in the order of their first storey and then by TOP ID, numbers compared as numbers),
// and the rooms without a TOP ID.
std::vector<AreaUnit> UnitsOf(const std::vector<AreaRoom>& rooms);
std::vector<const AreaRoom*> CommonRooms(const std::vector<AreaRoom>& rooms);

// Texts in the order a reader expects: "TOP 2" before "TOP 10".
bool NaturalLess(const std::string& a, const std::string& b);

// The unit mix: dwellings by number of habitable rooms and by area band of the profile's total.
struct UnitMix {
    std::vector<std::string> roomCounts; // "1 room", "2 rooms", ..., "non-residential"
    std::vector<std::string> areaBands;  // "under 40 m²", "40 to under 60 m²", ...
    // counts[story or -1 for the building][row] by room count, and by area band
    std::map<short, std::vector<int>> byRooms;
    std::map<short, std::vector<int>> byArea;
    std::map<short, int> units;
};

// A unit counts on its main storey. A unit with no habitable room counts as non-residential.
UnitMix MixOf(const AreaProfile& profile, const std::vector<AreaUnit>& units);
inline constexpr short BuildingStory = -32768;

} // namespace Headless
