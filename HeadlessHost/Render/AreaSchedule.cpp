// AreaSchedule.cpp - gathers the stamps of a project and writes their lines as CSV and as a text table.
#include "AreaSchedule.hpp"

#include "RenderText.hpp"
#include "RoomFacts.hpp"

#include <algorithm>
#include <array>

namespace Headless {

// Walks the model's stamp labels, turns each into a row holding its drawn lines and total, and
// writes the rows in two layouts. BuildSchedule does the reading of the model; the two writers
// work from its rows alone. Both take their cells from Records, so the CSV and the table hold the
// same records in the same order. Cells are found by position, so Header, the head record and the
// fixed indices 4 to 6 have to change together.
const char* const AreaRoundingNote =
    "Areas in m² as the stamps show them: each figure is the exact sum of its rooms' areas, rounded once to "
    "two decimals (half away from zero). Totals are of exact values, so the rounded lines may differ from "
    "the rounded total by 0.01.";

namespace {

constexpr std::size_t ColumnCount = 9;
using Record = std::array<std::string, ColumnCount>;
const Record Header = {"Story",
                       "Story name",
                       "TOP ID",
                       "Stamp",
                       "Line",
                       "Text",
                       "Area (m²)",
                       "Listed as wrong",
                       "Rooms with outline areas"};

// Copies the cells a stamp's records share from head and fills only cells 4 to 6 for each line. A
// stamp with two lines and a total gives three records, marked 1, 2 and Total.
std::vector<Record> Records(const std::vector<ScheduleRow>& rows) {
    std::vector<Record> out;
    for (const ScheduleRow& row : rows) {
        const Record head = {std::to_string(row.story),
                             Utf8(row.storyName),
                             Utf8(row.drawing.topId),
                             row.stampId,
                             "",
                             "",
                             "",
                             row.listedAsWrong ? "yes" : "no",
                             row.outlineAreaRooms};
        const std::size_t first = out.size();
        for (std::size_t k = 0; k < row.drawing.lines.size(); ++k) {
            Record r = head;
            r[4] = std::to_string(k + 1);
            r[5] = Utf8(row.drawing.lines[k].text);
            r[6] = row.drawing.lines[k].shown;
            out.push_back(r);
        }
        // The total is taken as the drawing shows it, not added up from the shown lines: two areas
        // of 1.004 each show 1.00, while their total of 2.008 shows 2.01.
        if (row.drawing.total) {
            Record r = head;
            r[4] = "Total";
            r[5] = Utf8(row.drawing.total->text);
            r[6] = row.drawing.total->shown;
            out.push_back(r);
        }
        // Nothing was added for this stamp, so its bare head keeps it in the schedule.
        if (out.size() == first) out.push_back(head);
    }
    return out;
}

} // namespace

std::vector<ScheduleRow> BuildSchedule(const Model& model, const PanelState* palette) {
    const Int32 stampLib = FindStampLibIndex(model);
    std::vector<ScheduleRow> rows;
    for (const API_Guid& guid : model.ElementsOfType(API_LabelID)) {
        const Element* label = model.FindAlive(guid);
        if (label == nullptr || !IsStamp(*label, stampLib)) continue;
        ScheduleRow row;
        row.stamp = label->guid;
        row.stampId = label->id;
        row.story = label->floor;
        // The loop runs to the end, so if two stories shared an index the later name would stand.
        for (const Story& story : model.stories)
            if (story.index == label->floor) row.storyName = story.name;
        row.drawing = DrawStamp(label->params);
        row.listedAsWrong = IsListedAsWrong(palette, label->floor, row.drawing.topId);
        for (const Link& link : label->links)
            if (const Element* room = model.FindAlive(link.to);
                room != nullptr && room->type == API_ZoneID && HasOutlineAreas(*room))
                row.outlineAreaRooms += (row.outlineAreaRooms.empty() ? "" : ", ") + Utf8(room->number);
        rows.push_back(std::move(row));
    }
    // Stability matters here: stamps of one story keep the order in which ElementsOfType listed
    // them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ScheduleRow& a, const ScheduleRow& b) { return a.story < b.story; });
    return rows;
}

std::string ScheduleCsv(const std::vector<ScheduleRow>& rows) {
    // The note is one field of its own, so that a CSV reader sees one cell there and not its commas' pieces.
    std::string out = CsvField(std::string("# ") + AreaRoundingNote);
    out += '\n';
    auto append = [&out](const Record& r) {
        for (std::size_t i = 0; i < ColumnCount; ++i) {
            if (i != 0) out += ',';
            // InertCell has to see the raw text, before CsvField can put a quote in front of the
            // character it looks for.
            out += CsvField(InertCell(r[i]));
        }
        out += '\n';
    };
    append(Header);
    for (const Record& r : Records(rows))
        append(r);
    return out;
}

std::string ScheduleTable(const std::vector<ScheduleRow>& rows) {
    // Kept in a variable because the records are gone through twice, first for the column widths
    // and then for the lines.
    const std::vector<Record> records = Records(rows);
    std::array<std::size_t, ColumnCount> width{};
    for (std::size_t i = 0; i < ColumnCount; ++i) {
        width[i] = DisplayWidth(Header[i]);
        for (const Record& r : records)
            width[i] = std::max(width[i], DisplayWidth(r[i]));
    }
    std::string out = AreaRoundingNote;
    out += '\n';
    auto append = [&](const Record& r) {
        std::string line;
        for (std::size_t i = 0; i < ColumnCount; ++i) {
            // Cannot wrap below zero, since width[i] is the maximum over the header and these same
            // records, measured with the same DisplayWidth.
            const std::size_t pad = width[i] - DisplayWidth(r[i]);
            // Areas are right-aligned so that the decimal points stand in one column.
            if (i == 6)
                line += std::string(pad, ' ') + r[i];
            else
                line += r[i] + std::string(i + 1 == ColumnCount ? 0 : pad, ' ');
            if (i + 1 != ColumnCount) line += "  ";
        }
        // An empty last cell would otherwise leave the padding and gaps of the columns before it
        // at the line's end.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + '\n';
    };
    append(Header);
    for (const Record& r : records)
        append(r);
    if (records.empty()) out += "(no stamps)\n";
    return out;
}

} // namespace Headless
