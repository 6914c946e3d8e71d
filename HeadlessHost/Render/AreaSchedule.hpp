// AreaSchedule.hpp - the area schedule: every stamp's lines as the stamp shows them, as CSV and as a table.
#pragma once

#include "Model.hpp"
#include "StampDrawing.hpp"
#include "Toolkit.hpp"

#include <string>
#include <vector>

namespace Headless {

struct ScheduleRow {
    API_Guid stamp = APINULLGuid;
    std::string stampId; // the element's readable id
    short story = 0;
    std::u16string storyName; // empty when the project has no story of that index
    StampDrawing drawing;     // TOP ID, lines and total, from the stamp's own parameters
    bool listedAsWrong = false;
    std::string
        outlineAreaRooms; // numbers of its rooms whose imported areas are their outlines', ", " between
};

// One row per living stamp, by story, then in creation order. palette may be null (nothing is listed).
std::vector<ScheduleRow> BuildSchedule(const Model& model, const PanelState* palette);

// The rounding note that heads the schedule and closes the plan's legend.
extern const char* const AreaRoundingNote;

// One record per stamp line, then one for the total; a stamp that shows neither has one record with its
// line fields empty. Columns: Story, Story name, TOP ID, Stamp, Line (1, 2, ... or "Total"), Text,
// Area (m²), Listed as wrong ("yes"/"no"), Rooms with outline areas (the stamp's linked rooms whose
// imported areas were taken from their outlines; empty for none). The first line is the rounding note, a "#"
// comment written as one quoted field. A text cell that begins with "=", "+", "-", "@", a tab or a carriage
// return (and is not a plain number) is written with a leading apostrophe, so that a spreadsheet shows it and
// never runs it.
std::string ScheduleCsv(const std::vector<ScheduleRow>& rows);

// The same as a fixed-width table for a terminal, headed by the rounding note.
std::string ScheduleTable(const std::vector<ScheduleRow>& rows);

} // namespace Headless
