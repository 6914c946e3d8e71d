// ReportData.cpp - the comparison as JSON, JSON lines and CSV.
#include "ReportWriting.hpp"

#include "Guid.hpp"
#include "RenderText.hpp"
#include "StampDrawing.hpp"

#include <cmath>

namespace Headless::Compare {

namespace {

using Json = nlohmann::ordered_json;

// A figure as data: NaN and infinities, which JSON has not, as null.
Json Number(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// The three lists are read with the same index, so before and after must be as long as
// report.figureNames. The change is taken from the raw values, so a figure missing on one side has
// no change either: from NaN to 12 gives before null, after 12, change null.
Json FiguresJson(const CompareReport& report, const Figures& before, const Figures& after) {
    Json figures = Json::object();
    for (std::size_t f = 0; f < report.figureNames.size(); ++f)
        figures[report.figureNames[f]] = {{"before", Number(before[f])},
                                          {"after", Number(after[f])},
                                          {"change", Number(after[f] - before[f])}};
    return figures;
}

// k is a position in v.rooms, so it must come with the version it was counted in. The storey is
// written as its own index, not as its position in v.storeys, and a room with an empty top gets
// null.
Json RoomJson(const Version& v, std::size_t k) {
    const VersionRoom& r = v.rooms[k];
    Json areas = Json::array();
    for (double a : r.areas)
        areas.push_back(Number(a));
    return {{"id", r.zone->id},
            {"guid", std::string(APIGuidToString(r.zone->guid).ToCStr().Get())},
            {"storey", v.storeys[r.storey].index},
            {"number", Utf8(r.zone->number)},
            {"name", Utf8(r.zone->name)},
            {"top", r.top.empty() ? Json(nullptr) : Json(Utf8(r.top))},
            {"category", Utf8(r.category)},
            {"areas", areas}};
}

// Gives a null pointer for the other values, such as MatchedBy::Nothing; RoomChangeJson then
// leaves the matchedBy key out.
const char* MatchName(MatchedBy by) {
    switch (by) {
    case MatchedBy::Guid:
        return "guid";
    case MatchedBy::Number:
        return "number";
    case MatchedBy::Outline:
        return "outline";
    default:
        return nullptr;
    }
}

Json RoomChangeJson(const CompareReport& report, const RoomChange& c) {
    Json before = Json::array(), after = Json::array(), differences = Json::array();
    // The indexes in c.before belong to the older version and those in c.after to the newer;
    // mixing them up would describe other rooms or read past the end.
    for (std::size_t k : c.before)
        before.push_back(RoomJson(*report.older, k));
    for (std::size_t j : c.after)
        after.push_back(RoomJson(*report.newer, j));
    const RoomDifferences& d = c.differences;
    for (const char* name : d.Names())
        differences.push_back(name);
    Json change = {
        {"change", KindName(c.kind)}, {"before", before}, {"after", after}, {"differences", differences}};
    if (const char* by = MatchName(c.matchedBy)) change["matchedBy"] = by;
    change["text"] = RoomChangeText(report, c);
    return change;
}

// The roomChanges entries are positions in report.rooms: the place in the "rooms" array of
// ReportJson, and the "index" of a room record in ReportJsonLines. A side without rooms gets null
// as its name, which keeps a unit absent from that version apart from one whose name is empty.
Json UnitJson(const CompareReport& report, const UnitRow& u) {
    Json changes = Json::array();
    for (std::size_t c : u.changes)
        changes.push_back(c);
    return {{"change", KindName(u.kind)},
            {"before", u.roomsBefore > 0 ? Json(Utf8(u.before)) : Json(nullptr)},
            {"after", u.roomsAfter > 0 ? Json(Utf8(u.after)) : Json(nullptr)},
            {"roomsBefore", u.roomsBefore},
            {"roomsAfter", u.roomsAfter},
            {"figures", FiguresJson(report, u.figuresBefore, u.figuresAfter)},
            {"roomChanges", changes}};
}

Json StoreyJson(const CompareReport& report, const StoreyRow& s) {
    // The return type is spelled out because one branch returns nullptr and the other an object.
    // None has to be caught before it is used as an index.
    auto storey = [](const Version& v, std::size_t k) -> Json {
        if (k == None) return nullptr;
        return {{"index", v.storeys[k].index}, {"name", Utf8(v.storeys[k].name)}};
    };
    return {{"before", storey(*report.older, s.before)},
            {"after", storey(*report.newer, s.after)},
            {"figures", FiguresJson(report, s.figuresBefore, s.figuresAfter)}};
}

Json SummaryJson(const CompareReport& report) {
    Json summary = {{"older", report.older->name},
                    {"newer", report.newer->name},
                    {"figures", report.figureNames},
                    {"units", report.units.size()}};
    // Kinds without units are written too, as 0, so the keys stay the same from report to report,
    // whereas SummaryText drops them. The keys come from KindName, so a new wording there renames
    // them here.
    for (UnitChangeKind kind : {UnitChangeKind::Changed, UnitChangeKind::Added, UnitChangeKind::Removed,
                                UnitChangeKind::Renamed, UnitChangeKind::Unchanged})
        summary[KindName(kind)] = report.Count(kind);
    summary["roomChanges"] = report.rooms.size();
    summary["text"] = SummaryText(report);
    return summary;
}

std::string Fixed(double value) {
    // Finite values get four decimals, 12.5 becoming 12.5000; the rest go to FormatArea, as printf
    // has its own spellings for them.
    if (!std::isfinite(value)) return FormatArea(value);
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

} // namespace

Json ReportJson(const CompareReport& report) {
    Json units = Json::array(), rooms = Json::array(), storeys = Json::array();
    for (const UnitRow& u : report.units)
        units.push_back(UnitJson(report, u));
    // Keep the order of report.rooms: sorting or dropping entries here would break the positions
    // held in the units' roomChanges.
    for (const RoomChange& c : report.rooms)
        rooms.push_back(RoomChangeJson(report, c));
    for (const StoreyRow& s : report.storeys)
        storeys.push_back(StoreyJson(report, s));
    return {{"summary", SummaryJson(report)},
            {"units", units},
            {"rooms", rooms},
            {"storeys", storeys},
            {"building", {{"figures", FiguresJson(report, report.buildingBefore, report.buildingAfter)}}}};
}

std::string ReportJsonLines(const CompareReport& report) {
    auto line = [](const char* record, Json body) {
        // An ordered_json keeps the order of insertion, so "record" stays the first key of the
        // line, ahead of those copied from the body.
        Json out = {{"record", record}};
        for (auto& [key, value] : body.items())
            out[key] = value;
        // Indent -1 writes the object without line breaks, and those inside strings are escaped,
        // so a record stays on one line. The replace handler puts a replacement character for
        // bytes that are not valid UTF-8, where the default would throw.
        return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    };
    std::string text = line("summary", SummaryJson(report));
    for (const UnitRow& u : report.units)
        text += line("unit", UnitJson(report, u));
    for (std::size_t c = 0; c < report.rooms.size(); ++c) {
        Json room = RoomChangeJson(report, report.rooms[c]);
        // Separate lines have no array position to count by, so the number that a unit's
        // roomChanges refers to is written out.
        room["index"] = c;
        text += line("room", room);
    }
    for (const StoreyRow& s : report.storeys)
        text += line("storey", StoreyJson(report, s));
    text += line("building", {{"figures", FiguresJson(report, report.buildingBefore, report.buildingAfter)}});
    return text;
}

std::string ReportCsv(const CompareReport& report) {
    // Six fixed columns, three for each figure and a last one: two figures make 6 + 6 + 1 = 13.
    // The rows below must fill them in this order, with empty strings where a cell does not apply.
    std::vector<std::string> header = {"Scope", "Before", "After", "Change", "Rooms before", "Rooms after"};
    for (const std::string& f : report.figureNames)
        for (const char* part : {" before (m²)", " after (m²)", " change (m²)"})
            header.push_back(f + part);
    header.push_back("What changed");
    auto row = [](const std::vector<std::string>& cells) {
        std::string text;
        // CsvField comes last, so that it encodes the text as InertCell leaves it.
        for (std::size_t k = 0; k < cells.size(); ++k)
            text += (k ? "," : "") + CsvField(InertCell(cells[k]));
        return text + "\n";
    };
    // Takes the six leading cells by value and extends that copy, in the header's order: before,
    // after and change of each figure, then what changed.
    auto figures = [&](std::vector<std::string> cells, const Figures& before, const Figures& after,
                       const std::string& what) {
        for (std::size_t f = 0; f < report.figureNames.size(); ++f)
            for (double v : {before[f], after[f], after[f] - before[f]})
                cells.push_back(Fixed(v));
        cells.push_back(what);
        return cells;
    };
    std::string text = row(header);
    for (const UnitRow& u : report.units) {
        std::string what;
        // The unit's room changes share one cell, separated by line breaks, so the unit remains a
        // single record.
        for (std::size_t c : u.changes)
            what += (what.empty() ? "" : "\n") + RoomChangeText(report, report.rooms[c]);
        text += row(
            figures({"unit", u.roomsBefore ? UnitLabel(u.before) : "", u.roomsAfter ? UnitLabel(u.after) : "",
                     KindName(u.kind), std::to_string(u.roomsBefore), std::to_string(u.roomsAfter)},
                    u.figuresBefore, u.figuresAfter, what));
    }
    for (const StoreyRow& s : report.storeys) {
        const std::string before = s.before != None ? StoreyLabel(report.older->storeys[s.before]) : "";
        const std::string after = s.after != None ? StoreyLabel(report.newer->storeys[s.after]) : "";
        // A storey found in both versions gets an empty cell here, even where its figures differ.
        const char* kind = s.before == None ? "added" : s.after == None ? "removed" : "";
        text += row(figures({"storey", before, after, kind, "", ""}, s.figuresBefore, s.figuresAfter, ""));
    }
    text += row(figures({"building", report.older->name, report.newer->name, "", "", ""},
                        report.buildingBefore, report.buildingAfter, ""));
    return text;
}

} // namespace Headless::Compare
