// CompareReport.hpp - what changed between two versions of a building: rooms, units, storeys and the whole,
// with every figure before and after.
#pragma once

#include "RoomMatching.hpp"
#include "VersionRooms.hpp"

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace Headless::Compare {

// One figure the report sums per unit, storey and building: a room's part of it, summed over the rooms.
// The five areas are the figures today; an area profile's figures are further columns of the same kind.
struct FigureColumn {
    std::string name; // "area0"
    std::function<double(const VersionRoom&)> ofRoom;
};
const std::vector<FigureColumn>& AreaColumns(); // area0 .. area4

using Figures = std::vector<double>; // one per column

// What became of one room, or of the rooms a split or a merge divides.
enum class RoomChangeKind { Added = 1, Removed = 2, Split = 3, Merged = 4, Changed = 5 };

// What changed of a room that is in both versions; several may hold at once.
struct RoomDifferences {
    bool unit = false, category = false, name = false, number = false, storey = false, outline = false,
         areas = false;
    bool Any() const { return unit || category || name || number || storey || outline || areas; }
    // The names of what changed, in the report's order: unit, number, name, category, storey, outline, areas.
    std::vector<const char*> Names() const {
        std::vector<const char*> names;
        for (const auto& [on, what] : {std::pair{unit, "unit"}, {number, "number"}, {name, "name"},
                                       {category, "category"}, {storey, "storey"}, {outline, "outline"},
                                       {areas, "areas"}})
            if (on) names.push_back(what);
        return names;
    }
};

struct RoomChange {
    RoomChangeKind kind = RoomChangeKind::Changed;
    std::vector<std::size_t> before; // older rooms (a merge: its parts)
    std::vector<std::size_t> after;  // newer rooms (a split: its parts)
    RoomDifferences differences;     // Changed; and for a split's or a merge's own room, what else changed
    MatchedBy matchedBy = MatchedBy::Nothing; // Changed: how the two were found to be one room
};

enum class UnitChangeKind { Unchanged = 1, Changed = 2, Added = 3, Removed = 4, Renamed = 5 };

// A unit as both versions have it; "" is the rooms without TOP ID, taken together.
struct UnitRow {
    UnitChangeKind kind = UnitChangeKind::Unchanged;
    std::u16string before, after; // TOP IDs; an added unit has only after, a removed one only before
    Figures figuresBefore, figuresAfter;
    std::size_t roomsBefore = 0, roomsAfter = 0;
    std::vector<std::size_t> changes; // into CompareReport::rooms: those that touch this unit's rooms
    bool FiguresChanged() const;
};

struct StoreyRow {
    std::size_t before = None, after = None; // into the versions' storeys
    Figures figuresBefore, figuresAfter;
};

struct CompareReport {
    const Version* older = nullptr;
    const Version* newer = nullptr;
    Matching matching;
    std::vector<std::string> figureNames;
    std::vector<RoomChange> rooms;
    std::vector<UnitRow> units; // added, removed, renamed and changed first, unchanged last; each by TOP ID
    std::vector<StoreyRow> storeys; // in the order of their indices
    Figures buildingBefore, buildingAfter;
    std::size_t Count(UnitChangeKind kind) const;
};

// The report of two versions read by ReadVersion; both must outlive it.
CompareReport CompareVersions(const Version& older, const Version& newer,
                              const std::vector<FigureColumn>& columns = AreaColumns());

// Two figures differ when they are SameArea_m2 or more apart (or one is a NaN and the other not).
bool FigureDiffers(double before, double after);

// TOP IDs in the order a person reads them: "TOP 2" before "TOP 10".
bool NaturalLess(const std::u16string& a, const std::u16string& b);

} // namespace Headless::Compare
