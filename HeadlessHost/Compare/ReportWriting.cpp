// ReportWriting.cpp - the comparison's text, JSON, JSON lines and CSV.
#include "ReportWriting.hpp"

#include "RenderText.hpp"
#include "StampDrawing.hpp"

#include <cmath>

namespace Headless::Compare {

namespace {

std::string Signed(double change) {
    const std::string shown = FormatArea(change);
    // The plus sign depends on the text as well as the value: a change of 0.004 that is shown as
    // 0.00 gets none. NaN fails the comparison and is shown as FormatArea gives it.
    return change > 0 && shown != "0.00" ? "+" + shown : shown;
}

std::string FigureChange(const std::string& name, double before, double after) {
    // The change is worked out from the unrounded values, so it need not equal the difference of
    // the two figures shown. At two decimals, 1.004 to 1.006 reads 1.00 → 1.01 with a change of
    // 0.00.
    return name + " " + FormatArea(before) + " → " + FormatArea(after) + " (" + Signed(after - before) + ")";
}

std::string Join(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    // The separator depends on the text so far, not on the position, so empty parts at the start
    // leave no separator behind: "" and "a" give "a".
    for (const std::string& p : parts)
        text += (text.empty() ? "" : between) + p;
    return text;
}

std::string Rooms(const Version& v, const std::vector<std::size_t>& rooms) {
    std::vector<std::string> labels;
    for (std::size_t k : rooms)
        labels.push_back(RoomLabel(v.rooms[k]));
    return Join(labels, ", ");
}

// Describes the storey and unit of a single room. RoomChangeText passes the first room of a
// change, so for a merge the others may lie elsewhere.
std::string Where(const Version& v, std::size_t k) {
    const VersionRoom& r = v.rooms[k];
    return "storey " + StoreyLabel(v.storeys[r.storey]) + ", " + UnitLabel(r.top);
}

// What changed of one room that is in both versions.
std::vector<std::string> DifferenceTexts(const CompareReport& report, std::size_t k, std::size_t j,
                                         const RoomDifferences& d) {
    // k counts in the older version's rooms and j in the newer's. The flags in d decide the texts
    // up to the outline; the areas are compared afresh below.
    const VersionRoom& o = report.older->rooms[k];
    const VersionRoom& n = report.newer->rooms[j];
    std::vector<std::string> texts;
    if (d.unit) texts.push_back("moved from " + UnitLabel(o.top) + " to " + UnitLabel(n.top));
    if (d.number) texts.push_back("number " + Utf8(o.zone->number) + " → " + Utf8(n.zone->number));
    if (d.name) texts.push_back("name " + Utf8(o.zone->name) + " → " + Utf8(n.zone->name));
    if (d.category) texts.push_back("category " + Utf8(o.category) + " → " + Utf8(n.category));
    if (d.storey)
        texts.push_back("storey " + StoreyLabel(report.older->storeys[o.storey]) + " → " +
                        StoreyLabel(report.newer->storeys[n.storey]));
    if (d.outline) texts.push_back("outline changed");
    // The loop runs over the older room's areas, so the newer room must have at least as many.
    for (std::size_t a = 0; a < o.areas.size(); ++a)
        if (FigureDiffers(o.areas[a], n.areas[a]))
            texts.push_back(FigureChange("area" + std::to_string(a), o.areas[a], n.areas[a]));
    return texts;
}

} // namespace

// These words are also data: ReportData.cpp uses them as JSON values, as keys of the summary and
// as CSV cells, so a new wording changes those formats too.
const char* KindName(UnitChangeKind kind) {
    switch (kind) {
    case UnitChangeKind::Changed:
        return "changed";
    case UnitChangeKind::Added:
        return "added";
    case UnitChangeKind::Removed:
        return "removed";
    case UnitChangeKind::Renamed:
        return "renamed";
    default:
        return "unchanged";
    }
}

const char* KindName(RoomChangeKind kind) {
    switch (kind) {
    case RoomChangeKind::Added:
        return "added";
    case RoomChangeKind::Removed:
        return "removed";
    case RoomChangeKind::Split:
        return "split";
    case RoomChangeKind::Merged:
        return "merged";
    default:
        return "changed";
    }
}

// One line for a room change, as a person reads it.
std::string RoomChangeText(const CompareReport& report, const RoomChange& c) {
    const Version& o = *report.older;
    const Version& n = *report.newer;
    std::string text;
    switch (c.kind) {
    case RoomChangeKind::Added:
        // The first room is read without a check, so an added change needs a room in c.after, a
        // removed one a room in c.before, and that room at least one area. Both return at once,
        // having no second room to compare with.
        return "room " + Rooms(n, c.after) + " (" + Where(n, c.after[0]) + "): added, area0 " +
               FormatArea(n.rooms[c.after[0]].areas[0]);
    case RoomChangeKind::Removed:
        return "room " + Rooms(o, c.before) + " (" + Where(o, c.before[0]) + "): removed, area0 was " +
               FormatArea(o.rooms[c.before[0]].areas[0]);
    case RoomChangeKind::Split:
        // Split and merge leave the switch with break instead of returning, so that the
        // differences of the kept room can be added below.
        text = "room " + Rooms(o, c.before) + " (" + Where(o, c.before[0]) + "): split into " +
               Rooms(n, c.after);
        break;
    case RoomChangeKind::Merged:
        text = "rooms " + Rooms(o, c.before) + " (" + Where(o, c.before[0]) + "): merged into " +
               Rooms(n, c.after);
        break;
    case RoomChangeKind::Changed:
        return "room " + Rooms(o, c.before) + " (" + Where(o, c.before[0]) +
               "): " + Join(DifferenceTexts(report, c.before[0], c.after[0], c.differences), "; ");
    }
    // The room a split or merge keeps (the one matched to the whole) may have changed otherwise too.
    const Matching& m = report.matching;
    // The whole is an older room for a split and a newer one for a merge, so its match is looked
    // up in opposite directions. If older room 4 splits into newer 7 and 9 and is matched to 7,
    // whole is 4 and own is 7. If older 2 and 3 merge into newer 5, matched to 3, whole is 5 and
    // own is 3.
    const std::size_t whole = c.kind == RoomChangeKind::Split ? c.before[0] : c.after[0];
    const std::size_t own = c.kind == RoomChangeKind::Split ? m.newOf[whole] : m.oldOf[whole];
    if (c.differences.Any() && own != None) {
        // Puts the pair back in older, newer order for DifferenceTexts: k = 4, j = 7 in the split
        // above and k = 3, j = 5 in the merge.
        const std::size_t k = c.kind == RoomChangeKind::Split ? whole : own;
        const std::size_t j = c.kind == RoomChangeKind::Split ? own : whole;
        text +=
            "; " + RoomLabel(n.rooms[j]) + ": " + Join(DifferenceTexts(report, k, j, c.differences), "; ");
    }
    return text;
}

std::string SummaryText(const CompareReport& report) {
    std::vector<std::string> parts;
    for (UnitChangeKind kind : {UnitChangeKind::Changed, UnitChangeKind::Added, UnitChangeKind::Removed,
                                UnitChangeKind::Renamed, UnitChangeKind::Unchanged})
        if (std::size_t n = report.Count(kind); n > 0)
            parts.push_back(std::to_string(n) + " " + KindName(kind));
    return std::to_string(report.units.size()) + (report.units.size() == 1 ? " unit" : " units") +
           (parts.empty() ? "" : ": " + Join(parts, ", ")) + "; " + std::to_string(report.rooms.size()) +
           (report.rooms.size() == 1 ? " room change" : " room changes");
}

std::string UnitHeading(const UnitRow& u) {
    // An added unit has only its newer name to show and a renamed one needs both; the other kinds
    // go by the older name. The plural follows the count after the change, as in "2 → 1 room".
    std::string head = u.kind == UnitChangeKind::Renamed ? UnitLabel(u.before) + " → " + UnitLabel(u.after)
                       : u.kind == UnitChangeKind::Added ? UnitLabel(u.after)
                                                         : UnitLabel(u.before);
    return head + ": " + KindName(u.kind) + ", " + std::to_string(u.roomsBefore) + " → " +
           std::to_string(u.roomsAfter) + (u.roomsAfter == 1 ? " room" : " rooms");
}

std::string UnitText(const CompareReport& report, const UnitRow& u) {
    std::string text = UnitHeading(u) + "\n";
    std::vector<std::string> figures;
    for (std::size_t f = 0; f < report.figureNames.size(); ++f)
        if (FigureDiffers(u.figuresBefore[f], u.figuresAfter[f]))
            figures.push_back(FigureChange(report.figureNames[f], u.figuresBefore[f], u.figuresAfter[f]));
    // This line is written even when no figure differs, since a unit can have room changes that
    // leave its totals as they were.
    text += "  " + (figures.empty() ? std::string("figures unchanged") : Join(figures, "; ")) + "\n";
    for (std::size_t c : u.changes)
        text += "  " + RoomChangeText(report, report.rooms[c]) + "\n";
    return text;
}

std::string TotalsText(const CompareReport& report, const std::string& title, const Figures& before,
                       const Figures& after) {
    std::string text = title + "\n";
    for (std::size_t f = 0; f < report.figureNames.size(); ++f) {
        char line[160];
        // Two spaces and a name field of 8 make up the 10 columns of the heading in ReportText, so
        // the widths in both formats must change together. The temporary strings behind c_str()
        // live until the call has ended.
        std::snprintf(line, sizeof line, "  %-8s %12s %12s %10s\n", report.figureNames[f].c_str(),
                      FormatArea(before[f]).c_str(), FormatArea(after[f]).c_str(),
                      Signed(after[f] - before[f]).c_str());
        text += line;
    }
    return text;
}

std::string StoreyTitle(const CompareReport& report, const StoreyRow& s) {
    const std::string before = s.before != None ? StoreyLabel(report.older->storeys[s.before]) : "";
    const std::string after = s.after != None ? StoreyLabel(report.newer->storeys[s.after]) : "";
    if (s.before == None) return "storey " + after + " (added)";
    if (s.after == None) return "storey " + before + " (removed)";
    // A storey in both versions is named once if its label is the same, otherwise with both
    // labels.
    return "storey " + (before == after ? after : before + " → " + after);
}

std::string ReportText(const CompareReport& report) {
    std::string text = "comparison of " + report.older->name + " (before) with " + report.newer->name +
                       " (after): " + SummaryText(report) + "\n";
    // Unchanged units are collected during the loop and listed after it, so the units with
    // something to report come first.
    std::vector<std::string> unchanged;
    for (const UnitRow& u : report.units)
        if (u.kind == UnitChangeKind::Unchanged)
            unchanged.push_back(UnitLabel(u.before));
        else
            text += UnitText(report, u);
    if (!unchanged.empty()) text += "unchanged: " + Join(unchanged, ", ") + "\n";
    char head[160];
    // printf pads by bytes: in UTF-8 "totals, m²" is 11 bytes but 10 characters, so it gets no
    // padding and still fills 10 columns.
    std::snprintf(head, sizeof head, "%-10s %12s %12s %10s", "totals, m²", "before", "after", "change");
    text += std::string(head) + "\n";
    for (const StoreyRow& s : report.storeys)
        text += TotalsText(report, StoreyTitle(report, s), s.figuresBefore, s.figuresAfter);
    text += TotalsText(report, "building", report.buildingBefore, report.buildingAfter);
    // The parts each end in a line break; the last one is taken off, so the caller gets text
    // without a trailing break.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

} // namespace Headless::Compare
