// RoomLabels.hpp - where a room's number, name and TOP ID go: the pole of what the stamps leave of the room.
#pragma once

#include "BoxGrid.hpp"
#include "PlanGeometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Headless {

// A room label as placed, in picture pixels (y down).
struct RoomLabelPlace {
    Rect block;          // the text's box; its centre is the label's anchor
    double fontPx = 0;   // every line's size
    bool leader = false; // the room is hidden under stamps: the label stands outside with a leader line
    API_Coord leaderFrom{0, 0}, leaderTo{0, 0};
    std::vector<API_Coord> lineAt; // each line's middle at its baseline: stacked, or side by side when tight
    API_Coord Anchor() const { return {(block.minX + block.maxX) / 2, (block.minY + block.maxY) / 2}; }
};

// Places the labels of one plan's rooms, one after the other, clear of the stamps' boxes and of each other.
class RoomLabelPlacer {
public:
    // stampBoxes: the stamps as drawn; walls: the walls as drawn; area: where a label moved outside its room
    // may go.
    RoomLabelPlacer(std::vector<Rect> stampBoxes, std::vector<Band> walls, Rect area);

    // rings: the room's outline in pixels; lines: the label's texts, the first one in bold; position: where
    // the label of a room without an outline (or of no area) goes. None where the label cannot stand in
    // the room: it is then placed beside it, once every room that can hold its label has it, so that a
    // label beside its room keeps clear of them all.
    std::optional<RoomLabelPlace> PlaceInside(const std::vector<Ring>& rings,
                                              const std::vector<std::string>& lines, API_Coord position);
    RoomLabelPlace PlaceBeside(const std::vector<Ring>& rings, const std::vector<std::string>& lines,
                               API_Coord position);

private:
    std::vector<Rect> stamps_;
    std::vector<Band> walls_;
    Rect area_;
    // Where the stamps (grown by the clearance labels keep), the walls and the placed labels lie.
    BoxGrid stampGrid_, wallGrid_, placedGrid_;
    void Placed(const Rect& block);

    RoomLabelPlace PlaceOutside(const std::vector<Ring>& rings, const std::vector<std::string>& lines,
                                API_Coord target);
};

} // namespace Headless
