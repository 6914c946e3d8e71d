// CompareReport.cpp - the room changes, units, storeys and totals of two matched versions.
#include "CompareReport.hpp"

#include "OutlineOverlap.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Headless::Compare {

namespace {

// Matches the rooms of two versions, lists what became of them, and sums the figure columns per
// unit, per storey and for the building. CompareVersions runs the matching first and derives the
// unit renames from it, since the room differences and the unit rows depend on both. One Builder
// then fills the shared report: Units links each row to the finished room changes and uses them to
// tell changed units from unchanged ones, so RoomChanges must run before it. Rooms and storeys are
// held as indices into the versions' vectors, which must therefore keep their order while the
// report is in use.
std::vector<FigureColumn> MakeAreaColumns() {
    std::vector<FigureColumn> columns;
    // Each column captures its own k by value, so it still reads the right area after this loop
    // has ended.
    for (std::size_t k = 0; k < 5; ++k)
        columns.push_back(
            {"area" + std::to_string(k), [k](const VersionRoom& room) { return room.areas[k]; }});
    return columns;
}

// figures must already hold one entry per column. A NaN from one room makes the whole sum NaN.
void AddRoom(const std::vector<FigureColumn>& columns, const VersionRoom& room, Figures* figures) {
    for (std::size_t c = 0; c < columns.size(); ++c)
        (*figures)[c] += columns[c].ofRoom(room);
}

// Old TOP ID -> new TOP ID of the units renamed: every room of the old unit that is still there is in the
// new one, which the older version does not have, and most of the new unit's rooms that were there before
// come from the old one.
std::map<std::u16string, std::u16string> FindRenames(const Version& older, const Version& newer,
                                                     const Matching& m) {
    std::set<std::u16string> oldTops, newTops;
    for (const VersionRoom& r : older.rooms)
        oldTops.insert(r.top);
    for (const VersionRoom& r : newer.rooms)
        newTops.insert(r.top);
    std::map<std::u16string, std::set<std::u16string>> wentTo;        // old top -> new tops of its rooms
    std::map<std::u16string, std::map<std::u16string, int>> cameFrom; // new top -> old top -> rooms
    for (std::size_t k = 0; k < older.rooms.size(); ++k) {
        if (m.newOf[k] == None) continue;
        const std::u16string& from = older.rooms[k].top;
        const std::u16string& to = newer.rooms[m.newOf[k]].top;
        wentTo[from].insert(to);
        ++cameFrom[to][from];
    }
    std::map<std::u16string, std::u16string> renames;
    std::set<std::u16string> claimed;
    // The map runs in TOP ID order, so the first old unit that qualifies claims the new one. If A
    // and B each send two rooms to a new C, both hold half of its four; A is renamed, and B later
    // counts as removed.
    for (const auto& [from, tops] : wentTo) {
        if (from.empty() || newTops.count(from) || tops.size() != 1) continue;
        const std::u16string& to = *tops.begin();
        if (to.empty() || oldTops.count(to) || claimed.count(to)) continue;
        // Only matched rooms are counted, so newly drawn rooms do not weaken a rename. With 5
        // matched rooms in the new unit, 3 from this one pass (6 is not below 5) and 2 do not (4
        // is); exactly half is enough.
        int all = 0;
        for (const auto& [source, rooms] : cameFrom[to])
            all += rooms;
        if (2 * cameFrom[to][from] < all) continue;
        renames[from] = to;
        claimed.insert(to);
    }
    return renames;
}

struct Builder {
    const Version& older;
    const Version& newer;
    const std::vector<FigureColumn>& columns;
    CompareReport& report;
    std::map<std::u16string, std::u16string> renames;

    // k is an older room and j a newer one. shapeExplained is set for splits and merges, where the
    // division itself accounts for a new outline and new areas, so those two flags stay false.
    RoomDifferences Differences(std::size_t k, std::size_t j, bool shapeExplained) const {
        const VersionRoom& o = older.rooms[k];
        const VersionRoom& n = newer.rooms[j];
        RoomDifferences d;
        auto renamed = renames.find(o.top);
        // A room that merely followed its renamed unit is no unit difference; otherwise one rename
        // would report all its rooms as changed.
        d.unit = o.top != n.top && !(renamed != renames.end() && renamed->second == n.top);
        d.category = o.category != n.category;
        d.name = o.zone->name != n.zone->name;
        d.number = o.zone->number != n.zone->number;
        // Storey positions of the two versions are not comparable directly, so the older one is
        // translated first. A storey without a counterpart gives None and counts as a difference.
        d.storey = report.matching.newStoreyOf[o.storey] != n.storey;
        if (shapeExplained) return d;
        // Areas are compared one by one, so a gain in one cannot hide an equal loss in another.
        for (std::size_t a = 0; a < o.areas.size(); ++a)
            d.areas |= FigureDiffers(o.areas[a], n.areas[a]);
        d.outline = !SameOutline(o, n);
        return d;
    }

    // For a split, d.room is an older room and its parts are newer ones; for a merge it is the
    // other way round. All rooms involved are marked done, so that RoomChanges does not report
    // them a second time.
    void Divisions(RoomChangeKind kind, const std::vector<Division>& divisions, std::vector<bool>* oldDone,
                   std::vector<bool>* newDone) {
        const Matching& m = report.matching;
        for (const Division& d : divisions) {
            RoomChange change;
            change.kind = kind;
            (kind == RoomChangeKind::Split ? change.before : change.after) = {d.room};
            (kind == RoomChangeKind::Split ? change.after : change.before) = d.parts;
            for (std::size_t k : change.before)
                (*oldDone)[k] = true;
            for (std::size_t j : change.after)
                (*newDone)[j] = true;
            // The matching may also have paired the undivided room with one of its parts. If older
            // room 3 splits into 7 and 8 and is matched to 7, the differences are those between 3
            // and 7. Without such a part they stay all false.
            const std::size_t own = kind == RoomChangeKind::Split ? m.newOf[d.room] : m.oldOf[d.room];
            if (own != None && std::count(d.parts.begin(), d.parts.end(), own) > 0)
                change.differences = kind == RoomChangeKind::Split ? Differences(d.room, own, true)
                                                                   : Differences(own, d.room, true);
            report.rooms.push_back(std::move(change));
        }
    }

    void RoomChanges() {
        const Matching& m = report.matching;
        std::vector<bool> oldDone(older.rooms.size(), false), newDone(newer.rooms.size(), false);
        Divisions(RoomChangeKind::Split, m.splits, &oldDone, &newDone);
        Divisions(RoomChangeKind::Merged, m.merges, &oldDone, &newDone);
        // A part swallowed by a merge may have no match of its own; without the done check it
        // would also be listed as removed.
        for (std::size_t k = 0; k < older.rooms.size(); ++k) {
            if (oldDone[k]) continue;
            if (m.newOf[k] == None) {
                report.rooms.push_back({RoomChangeKind::Removed, {k}, {}, {}, MatchedBy::Nothing});
                continue;
            }
            const RoomDifferences d = Differences(k, m.newOf[k], false);
            if (d.Any()) report.rooms.push_back({RoomChangeKind::Changed, {k}, {m.newOf[k]}, d, m.by[k]});
        }
        // Matched newer rooms were already compared from the older side, so only unmatched ones
        // outside a split or merge are added.
        for (std::size_t j = 0; j < newer.rooms.size(); ++j)
            if (!newDone[j] && m.oldOf[j] == None)
                report.rooms.push_back({RoomChangeKind::Added, {}, {j}, {}, MatchedBy::Nothing});
    }

    void Units();
    void Storeys();
};

void Builder::Units() {
    const std::size_t n = columns.size();
    std::map<std::u16string, std::size_t> rowOfOld, rowOfNew;
    // The maps hold positions rather than references because report.units grows and may move. The
    // returned reference is good only until the next row is created.
    auto row = [&](std::map<std::u16string, std::size_t>& index, const std::u16string& top) -> UnitRow& {
        auto [at, fresh] = index.emplace(top, report.units.size());
        if (fresh)
            report.units.push_back(
                {UnitChangeKind::Unchanged, {}, {}, Figures(n, 0.0), Figures(n, 0.0), 0, 0, {}});
        return report.units[at->second];
    };
    for (const VersionRoom& r : older.rooms) {
        auto renamed = renames.find(r.top);
        UnitRow& unit = row(rowOfOld, r.top);
        unit.before = r.top;
        unit.after = renamed != renames.end() ? renamed->second : r.top;
        ++unit.roomsBefore;
        AddRoom(columns, r, &unit.figuresBefore);
    }
    // Newer rooms must find the row of their older unit. If "TOP 1" was renamed "TOP 5", "TOP 5"
    // is entered here with the row of "TOP 1", and both sums meet there. A rename target never
    // occurs among the older IDs and is claimed once, so no entries collide.
    for (const auto& [top, at] : rowOfOld)
        rowOfNew.emplace(report.units[at].after, at);
    std::set<std::u16string> newTops;
    for (const VersionRoom& r : newer.rooms) {
        // rowOfNew cannot answer which IDs the newer version has, since it was seeded with those
        // of vanished units too.
        newTops.insert(r.top);
        UnitRow& unit = row(rowOfNew, r.top);
        unit.after = r.top;
        ++unit.roomsAfter;
        AddRoom(columns, r, &unit.figuresAfter);
    }
    for (std::size_t c = 0; c < report.rooms.size(); ++c) {
        // A set, so that a change touching several rooms of one unit is listed once there, while a
        // room moved between units is listed in both rows.
        std::set<std::size_t> touched;
        for (std::size_t k : report.rooms[c].before)
            touched.insert(rowOfOld.at(older.rooms[k].top));
        for (std::size_t j : report.rooms[c].after)
            touched.insert(rowOfNew.at(newer.rooms[j].top));
        for (std::size_t u : touched)
            report.units[u].changes.push_back(c);
    }
    // Renames are tested first: a renamed unit's old ID is gone from the newer version as well and
    // would otherwise pass for removed.
    for (const auto& [top, at] : rowOfOld) {
        UnitRow& unit = report.units[at];
        if (renames.count(top))
            unit.kind = UnitChangeKind::Renamed;
        else if (!newTops.count(top))
            unit.kind = UnitChangeKind::Removed, unit.after.clear();
        else if (unit.FiguresChanged() || !unit.changes.empty())
            unit.kind = UnitChangeKind::Changed;
    }
    for (const auto& [top, at] : rowOfNew)
        if (report.units[at].roomsBefore == 0)
            report.units[at].kind = UnitChangeKind::Added, report.units[at].before.clear();
    // Sorting moves the rows, after which the positions in rowOfOld and rowOfNew no longer hold,
    // so this must stay the last step. A renamed unit is sorted by its older ID.
    std::stable_sort(report.units.begin(), report.units.end(), [](const UnitRow& a, const UnitRow& b) {
        const bool ua = a.kind == UnitChangeKind::Unchanged, ub = b.kind == UnitChangeKind::Unchanged;
        if (ua != ub) return ub;
        return NaturalLess(a.roomsBefore > 0 ? a.before : a.after, b.roomsBefore > 0 ? b.before : b.after);
    });
}

void Builder::Storeys() {
    const std::size_t n = columns.size();
    const Matching& m = report.matching;
    std::map<std::pair<short, short>, StoreyRow> rows; // by index: the newer's, else the older's
    std::vector<std::pair<short, short>> keyOfOld(older.storeys.size()), keyOfNew(newer.storeys.size());
    for (std::size_t k = 0; k < older.storeys.size(); ++k) {
        const std::size_t j = m.newStoreyOf[k];
        // The older index as second part keeps rows apart that share the first. If older storey 1
        // became newer storey 2 and older storey 2 is gone, their keys are (2,1) and (2,2).
        keyOfOld[k] = {j != None ? newer.storeys[j].index : older.storeys[k].index, older.storeys[k].index};
        rows[keyOfOld[k]] = {k, j, Figures(n, 0.0), Figures(n, 0.0)};
        if (j != None) keyOfNew[j] = keyOfOld[k];
    }
    for (std::size_t j = 0; j < newer.storeys.size(); ++j)
        if (m.oldStoreyOf[j] == None) {
            keyOfNew[j] = {newer.storeys[j].index, newer.storeys[j].index};
            rows[keyOfNew[j]] = {None, j, Figures(n, 0.0), Figures(n, 0.0)};
        }
    report.buildingBefore = report.buildingAfter = Figures(n, 0.0);
    for (const VersionRoom& r : older.rooms) {
        AddRoom(columns, r, &rows[keyOfOld[r.storey]].figuresBefore);
        AddRoom(columns, r, &report.buildingBefore);
    }
    for (const VersionRoom& r : newer.rooms) {
        AddRoom(columns, r, &rows[keyOfNew[r.storey]].figuresAfter);
        AddRoom(columns, r, &report.buildingAfter);
    }
    // The map yields its rows in key order, which gives the report its storey order.
    for (auto& [key, row] : rows)
        report.storeys.push_back(std::move(row));
}

} // namespace

const std::vector<FigureColumn>& AreaColumns() {
    static const std::vector<FigureColumn> columns = MakeAreaColumns();
    return columns;
}

bool FigureDiffers(double before, double after) {
    // Without this line two NaNs would count as different, because the negated comparison below is
    // true for a NaN.
    if (std::isnan(before) || std::isnan(after)) return std::isnan(before) != std::isnan(after);
    return !(std::fabs(after - before) < SameArea_m2);
}

bool UnitRow::FiguresChanged() const {
    for (std::size_t c = 0; c < figuresBefore.size(); ++c)
        if (FigureDiffers(figuresBefore[c], figuresAfter[c])) return true;
    return false;
}

std::size_t CompareReport::Count(UnitChangeKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(units.begin(), units.end(), [kind](const UnitRow& u) { return u.kind == kind; }));
}

CompareReport CompareVersions(const Version& older, const Version& newer,
                              const std::vector<FigureColumn>& columns) {
    CompareReport report;
    report.older = &older;
    report.newer = &newer;
    report.matching = MatchVersions(older, newer);
    for (const FigureColumn& c : columns)
        report.figureNames.push_back(c.name);
    Builder builder{older, newer, columns, report, FindRenames(older, newer, report.matching)};
    builder.RoomChanges();
    builder.Units();
    builder.Storeys();
    return report;
}

// Walks both IDs together, taking each run of digits as one number. "TOP 2" and "TOP 10" agree up
// to the digits, where one digit against two puts "TOP 2" first.
bool NaturalLess(const std::u16string& a, const std::u16string& b) {
    std::size_t i = 0, j = 0;
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            std::size_t si = i, sj = j; // leading zeros say nothing of the number
            // Stops before the last digit, so that "000" still leaves one zero to compare.
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            // More digits mean a larger number, and runs of equal length compare digit by digit.
            // Nothing is converted to an integer, so long numbers cannot overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj;
            const int order = a.compare(si, ei - si, b, sj, ej - sj);
            if (order != 0) return order < 0;
            i = ei, j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i, ++j;
        }
    }
    // At least one ID is used up here, so the one that ends first comes first: "TOP 1" before "TOP
    // 1a".
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    // Reached when only leading zeros can differ. "TOP 01" and "TOP 1" still get a fixed order
    // instead of counting as equal.
    return a < b;
}

} // namespace Headless::Compare
