// AreaWorkbook.cpp - the sheets of the area workbook, their formulas over the rooms sheet and their values.
#include "AreaWorkbook.hpp"

#include <algorithm>
#include <cstdio>

namespace Headless {

namespace {

// The rooms sheet: fixed columns (the clear height at 11), then seven per profile (the weight at 5).
constexpr std::size_t RoomStory = 0, RoomTop = 2, RoomAreas = 6, RoomFixed = 12;
// Columns count from 0: the second profile (k = 1) starts at 12 + 7 = 19 and has its weighted area
// at 25. Rooms() must push its cells in just this order, since the formulas of the other sheets
// find them by these numbers.
constexpr std::size_t PerProfile = 7; // class, listing, figure, enclosure, band, weight, weighted
// Offsets within a profile's seven columns, added to the profile's first column.
constexpr std::size_t ColFigure = 2, ColEnclosure = 3, ColWeighted = 6;

std::string Decimal(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

const char* ListingWord(Listing l) {
    return l == Listing::Counted ? "counted" : l == Listing::Apart ? "apart" : "not counted";
}

// Spreadsheet formulas and CSV both write a quote inside a quoted text twice, so this serves the
// two: a"b becomes "a""b".
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string StoriesText(const std::vector<short>& stories) {
    std::string text;
    for (short s : stories)
        text += (text.empty() ? "" : ", ") + std::to_string(s);
    return text;
}

// The rooms in the order of every sheet: by storey, TOP ID (the common parts last) and number.
std::vector<const AreaRoom*> SortedRooms(const AreaBook& book) {
    // Pointers into the book's own rooms: the book must outlive them, and its room list must not
    // change meanwhile.
    std::vector<const AreaRoom*> rooms;
    for (const AreaRoom& r : book.rooms)
        rooms.push_back(&r);
    // Stable, so rooms equal in storey, TOP ID and number keep the order of the book.
    std::stable_sort(rooms.begin(), rooms.end(), [](const AreaRoom* a, const AreaRoom* b) {
        if (a->story != b->story) return a->story < b->story;
        if (a->top.has_value() != b->top.has_value()) return a->top.has_value(); // common parts last
        // Both TOP IDs are present here: the line above settles the case of one missing, and two
        // missing ones compare equal and go on to the number.
        if (a->top != b->top) return NaturalLess(*a->top, *b->top);
        return NaturalLess(a->number, b->number);
    });
    return rooms;
}

// The columns a profile has on the units and storeys sheets: its total, then each figure (unless its one
// counted figure is the total), then each enclosure.
struct FigureColumn {
    enum class Kind { Total = 1, Figure = 2, Enclosure = 3 };
    Kind kind;
    std::string key;
};

// With one counted figure A and B listed apart, the columns are total and B; with A and B both
// counted they are total, A and B. Headings and cells both follow this list, so a change here
// moves the two together.
std::vector<FigureColumn> ColumnsOf(const AreaProfile& p) {
    std::vector<FigureColumn> cols = {{FigureColumn::Kind::Total, ""}};
    // A single counted figure would only repeat the total, so its column is dropped; from two on,
    // each is shown and the total adds them.
    const auto counted = std::count_if(p.figures.begin(), p.figures.end(),
                                       [](const AreaFigureKind& f) { return f.listing == Listing::Counted; });
    for (const AreaFigureKind& f : p.figures)
        if (!(counted == 1 && f.listing == Listing::Counted)) cols.push_back({FigureColumn::Kind::Figure, f.key});
    for (const std::string& e : p.enclosures)
        cols.push_back({FigureColumn::Kind::Enclosure, e});
    return cols;
}

std::string ColumnTitle(const AreaProfile& p, const FigureColumn& c) {
    if (c.kind == FigureColumn::Kind::Total) return p.title + ": " + p.totalTitle + ", m²";
    if (c.kind == FigureColumn::Kind::Figure) return FigureTitle(p, c.key);
    return p.title + ": enclosure " + c.key + ", m²";
}

class Builder {
public:
    // The rooms are already sorted by storey, so the storeys gathered from them come out ascending
    // and without duplicates. The book is held by reference and must outlive the builder.
    explicit Builder(const AreaBook& book) : book(book), rooms(SortedRooms(book)), units(UnitsOf(book.rooms)) {
        for (const AreaRoom* r : rooms)
            if (std::find(storeys.begin(), storeys.end(), r->story) == storeys.end()) storeys.push_back(r->story);
    }

    Sheet Rooms() const;
    Sheet Units() const;
    Sheet Storeys() const;
    Sheet Mix() const;
    Sheet Profiles() const;

private:
    const AreaBook& book;
    std::vector<const AreaRoom*> rooms;
    std::vector<AreaUnit> units;
    std::vector<short> storeys;

    // Covers one column of the rooms sheet from the first room to the last. Row 0 is the header,
    // so room i stands in row i + 1, as Rooms() lays them out.
    std::string Range(std::size_t column) const {
        return "Rooms!" + CellName(1, column, true) + ":" + CellName(rooms.size(), column, true);
    }
    // Wraps a formula in the spreadsheet function for the profile's rounding mode, so a
    // recalculated cell is rounded by the profile's mode and decimals.
    std::string Round(const AreaProfile& p, const std::string& x) const {
        return std::string(p.mode == RoundingMode::Down ? "ROUNDDOWN(" : "ROUND(") + x + "," +
               std::to_string(p.decimals) + ")";
    }
    // SUMPRODUCT of the profile's weighted areas over the rooms that pass the condition (the TOP ID or the
    // storey of the row, as an array expression over the rooms sheet) and belong to the column.
    SheetCell FigureCell(std::size_t k, const FigureColumn& c, const std::string& condition,
                         const AreaSums& sums, std::size_t row, std::size_t firstCol) const;
    // SUM over the rows from firstRow to lastRow of every column from firstCol on, with its value.
    static std::vector<SheetCell> TotalRow(std::size_t firstRow, std::size_t lastRow, std::size_t firstCol,
                                           const std::vector<std::vector<SheetCell>>& rows);
};

// Builds one cell for profile k with both a formula and the value already computed in sums. In the
// formula the products turn true and false into 1 and 0, so a room's weighted area counts only
// where the condition and the key both match.
SheetCell Builder::FigureCell(std::size_t k, const FigureColumn& c, const std::string& condition,
                              const AreaSums& sums, std::size_t row, std::size_t firstCol) const {
    const AreaProfile& p = book.profiles[k];
    const std::size_t base = RoomFixed + k * PerProfile;
    const std::string weighted = Range(base + ColWeighted);
    if (c.kind == FigureColumn::Kind::Enclosure) {
        const std::string f = "SUMPRODUCT(" + condition + "*(" + Range(base + ColEnclosure) + "=" + Quote(c.key) +
                              ")*" + weighted + ")";
        // Rounded here only when the profile rounds the sum. When it rounds each room, the
        // weighted cells of the rooms sheet are rounded already and a plain sum is enough.
        return SheetCell::Formula(p.roundAt == RoundingPlace::Sum ? Round(p, f) : f, sums.byEnclosure.at(c.key),
                                  p.decimals);
    }
    if (c.kind == FigureColumn::Kind::Figure) {
        const std::string f = "SUMPRODUCT(" + condition + "*(" + Range(base + ColFigure) + "=" + Quote(c.key) +
                              ")*" + weighted + ")";
        return SheetCell::Formula(p.roundAt == RoundingPlace::Sum ? Round(p, f) : f, sums.byFigure.at(c.key),
                                  p.decimals);
    }
    // The total: the one counted figure itself, or the sum of the counted figures' cells of the row.
    std::vector<std::string> counted;
    for (const AreaFigureKind& f : p.figures)
        if (f.listing == Listing::Counted) counted.push_back(f.key);
    // ColumnsOf gave this figure no column to point at, so the total carries the figure's own
    // formula. The call goes one level deep, as its kind is Figure.
    if (counted.size() == 1)
        return FigureCell(k, {FigureColumn::Kind::Figure, counted[0]}, condition, sums, row, firstCol);
    std::string f;
    const std::vector<FigureColumn> cols = ColumnsOf(p);
    // Relies on the row's cells being pushed in the order of ColumnsOf from firstCol on. With
    // firstCol 5 the total is in column F, and two counted figures after it in G and H make the
    // formula G+H of that row.
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].kind == FigureColumn::Kind::Figure && p.Figure(cols[i].key)->listing == Listing::Counted)
            f += (f.empty() ? "" : "+") + CellName(row, firstCol + i);
    return SheetCell::Formula(f, sums.total_m2, p.decimals);
}

std::vector<SheetCell> Builder::TotalRow(std::size_t firstRow, std::size_t lastRow, std::size_t firstCol,
                                         const std::vector<std::vector<SheetCell>>& rows) {
    // The columns before firstCol get no sum. The first of them takes the word "Total", so
    // firstCol must be at least 1.
    std::vector<SheetCell> total(firstCol);
    total[0] = SheetCell::Text("Total", true);
    const std::size_t width = rows.empty() ? firstCol : rows.front().size();
    for (std::size_t c = firstCol; c < width; ++c) {
        double value = 0;
        // -1 means no decimals were found, and the value is then left unrounded; otherwise the
        // column takes the decimals of the last row that reaches it.
        int decimals = -1;
        for (const auto& r : rows)
            if (c < r.size()) {
                // Adds the values stored with the rows' cells, the same cells the SUM formula
                // spans.
                value += r[c].number;
                decimals = r[c].decimals;
            }
        if (decimals >= 0) value = RoundArea(value, decimals, RoundingMode::HalfAwayFromZero);
        total.push_back(SheetCell::Formula("SUM(" + CellName(firstRow, c) + ":" + CellName(lastRow, c) + ")", value,
                                           decimals, true));
    }
    return total;
}

Sheet Builder::Rooms() const {
    Sheet s;
    // Range() writes this name into the formulas of the other sheets, so the two must change
    // together.
    s.name = "Rooms";
    s.header = {"Story", "Story name", "TOP ID", "Number", "Name", "Category", "area0 (m²)", "area1 (m²)",
                "area2 (m²)", "area3 (m²)", "area4 (m²)", "Clear height (m)"};
    for (const AreaProfile& p : book.profiles) {
        // Six headings and the weighted area below make up the seven columns of PerProfile, in the
        // order the cells are pushed.
        for (const char* what : {"class", "listing", "figure", "enclosure", "height band", "weight"})
            s.header.push_back(p.title + ": " + what);
        s.header.push_back(p.title + ": weighted area (m², area" + std::to_string(p.areaIndex) + " × weight)");
    }
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        const AreaRoom& r = *rooms[i];
        const std::size_t row = i + 1;
        std::vector<SheetCell> cells = {SheetCell::Number(r.story),     SheetCell::Text(r.storyName),
                                        SheetCell::Text(r.top.value_or("")), SheetCell::Text(r.number),
                                        SheetCell::Text(r.name),
                                        SheetCell::Text(r.categoryCode.empty() ? r.categoryName
                                                                               : r.categoryCode + " " + r.categoryName)};
        // A room without a TOP ID gets a blank cell rather than an empty text. EXACT with "" holds
        // for a blank cell too, which is how the common parts' row of the units sheet finds it.
        if (!r.top) cells[RoomTop] = SheetCell();
        for (double a : r.areas)
            cells.push_back(SheetCell::Number(a, 4));
        // A text in place of a number says why there is no height; none of the formulas built here
        // reads this column.
        cells.push_back(r.height_m ? SheetCell::Number(*r.height_m, 2)
                                   : SheetCell::Text("not given: counted as of full height"));
        // A room without a class still fills all seven cells, some of them empty; leaving any out
        // would shift the columns of the next profile.
        for (const AreaProfile& p : book.profiles) {
            const RoomFigure f = FigureOfRoom(p, r);
            cells.push_back(SheetCell::Text(f.areaClass ? f.areaClass->title : "no class"));
            cells.push_back(SheetCell::Text(ListingWord(f.Listed())));
            cells.push_back(SheetCell::Text(f.areaClass ? f.areaClass->figure : ""));
            cells.push_back(SheetCell::Text(f.areaClass ? f.areaClass->enclosure : ""));
            cells.push_back(SheetCell::Text(f.band));
            cells.push_back(SheetCell::Number(f.weight, -1));
            // The weight was pushed last, so its column is cells.size() - 1 and this must run
            // before the next push. For the first room, first profile and area1 the product is
            // H2*R2.
            const std::string product = CellName(row, RoomAreas + static_cast<std::size_t>(p.areaIndex)) + "*" +
                                        CellName(row, cells.size() - 1);
            // Rounded to the profile's decimals when it rounds room by room; otherwise the product
            // stays unrounded and is given four decimals.
            cells.push_back(SheetCell::Formula(p.roundAt == RoundingPlace::Room ? Round(p, product) : product,
                                               f.weighted_m2, p.roundAt == RoundingPlace::Room ? p.decimals : 4));
        }
        s.rows.push_back(std::move(cells));
    }
    return s;
}

Sheet Builder::Units() const {
    Sheet s;
    s.name = "Units";
    s.header = {"TOP ID", "Storeys", "Main storey", "Living rooms and bedrooms", "Rooms listed"};
    for (const AreaProfile& p : book.profiles)
        for (const FigureColumn& c : ColumnsOf(p))
            s.header.push_back(ColumnTitle(p, c));
    // Appends the figures of all profiles to one row. firstCol is taken anew for each profile
    // before its cells are pushed, because the total's formula counts its neighbours from there.
    // The condition and the list of rooms must describe the same rooms, or formula and stored
    // value part.
    auto figures = [&](std::vector<SheetCell>& cells, std::size_t row, const std::string& condition,
                       const std::vector<const AreaRoom*>& of) {
        for (std::size_t k = 0; k < book.profiles.size(); ++k) {
            const AreaSums sums = SumRooms(book.profiles[k], of);
            const std::size_t firstCol = cells.size();
            for (const FigureColumn& c : ColumnsOf(book.profiles[k]))
                cells.push_back(FigureCell(k, c, condition, sums, row, firstCol));
        }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const AreaUnit& u = units[i];
        const std::size_t row = i + 1;
        // Which rooms count as living rooms and bedrooms is decided by the first profile; without
        // any profile the number is 0.
        const int habitable = book.profiles.empty() ? 0 : SumRooms(book.profiles[0], u.rooms).habitableRooms;
        std::vector<SheetCell> cells = {SheetCell::Text(u.top), SheetCell::Text(StoriesText(u.stories)),
                                        SheetCell::Number(u.mainStory), SheetCell::Number(habitable),
                                        SheetCell::Number(static_cast<double>(u.rooms.size()))};
        // EXACT minds upper and lower case, while = in a spreadsheet does not and would add the
        // rooms of "top 1" to those of "TOP 1".
        figures(cells, row, "EXACT(" + Range(RoomTop) + "," + CellName(row, 0) + ")", u.rooms);
        s.rows.push_back(std::move(cells));
    }
    // The rooms without a TOP ID get a row of their own after the last unit, so the total row
    // below takes them in as well.
    const std::vector<const AreaRoom*> common = CommonRooms(book.rooms);
    std::vector<SheetCell> cells = {SheetCell::Text("(no TOP ID: common parts)"), SheetCell(), SheetCell(),
                                    SheetCell(), SheetCell::Number(static_cast<double>(common.size()))};
    figures(cells, units.size() + 1, "EXACT(" + Range(RoomTop) + ",\"\")", common);
    s.rows.push_back(std::move(cells));
    // Taken before the total row is added, so the count covers the units and the common parts but
    // not the total.
    s.filterRows = s.rows.size();
    // Sums begin at column 3, the living rooms and bedrooms; TOP ID, storeys and main storey are
    // not added up.
    s.rows.push_back(TotalRow(1, s.rows.size(), 3, s.rows));
    return s;
}

Sheet Builder::Storeys() const {
    Sheet s;
    s.name = "Storeys";
    s.header = {"Story", "Story name", "Rooms"};
    for (const AreaProfile& p : book.profiles)
        for (const FigureColumn& c : ColumnsOf(p))
            s.header.push_back(ColumnTitle(p, c));
    // Each storey gathers its rooms anew from the sorted list, so every storey here has at least
    // one room.
    for (std::size_t i = 0; i < storeys.size(); ++i) {
        const std::size_t row = i + 1;
        std::vector<const AreaRoom*> of;
        std::string name;
        for (const AreaRoom* r : rooms)
            if (r->story == storeys[i]) {
                of.push_back(r);
                name = r->storyName;
            }
        std::vector<SheetCell> cells = {SheetCell::Number(storeys[i]), SheetCell::Text(name),
                                        SheetCell::Number(static_cast<double>(of.size()))};
        // Storeys are numbers, so a plain = does here what EXACT does for the TOP IDs.
        const std::string condition = "(" + Range(RoomStory) + "=" + CellName(row, 0) + ")";
        for (std::size_t k = 0; k < book.profiles.size(); ++k) {
            const AreaSums sums = SumRooms(book.profiles[k], of);
            const std::size_t firstCol = cells.size();
            for (const FigureColumn& c : ColumnsOf(book.profiles[k]))
                cells.push_back(FigureCell(k, c, condition, sums, row, firstCol));
        }
        s.rows.push_back(std::move(cells));
    }
    s.filterRows = s.rows.size();
    // Sums begin at column 2, the number of rooms, after the storey and its name.
    s.rows.push_back(TotalRow(1, s.rows.size(), 2, s.rows));
    return s;
}

Sheet Builder::Mix() const {
    Sheet s;
    s.name = "Unit mix";
    const UnitMix mix = book.profiles.empty() ? UnitMix{} : MixOf(book.profiles[0], units);
    // The storeys in ascending order and the whole building last: the building's formula below
    // adds up the columns before it.
    std::vector<short> columns(storeys);
    columns.push_back(BuildingStory);
    s.header = {"Mix by", "Units of"};
    for (short st : columns) {
        const std::string name = st == BuildingStory ? "building" : "storey " + std::to_string(st);
        s.header.push_back("Units, " + name);
        s.header.push_back("Share, " + name);
    }
    // Adds one group of rows, a row per label. A storey that counts does not list gets 0; one it
    // does list needs a number for every label.
    auto block = [&](const std::string& by, const std::vector<std::string>& labels,
                     const std::map<short, std::vector<int>>& counts) {
        // Read before any row is added. Six labels in the first block take rows 1 to 6, and the
        // next block starts at 7.
        const std::size_t firstRow = s.rows.size() + 1, lastRow = firstRow + labels.size() - 1;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const std::size_t row = firstRow + i;
            std::vector<SheetCell> cells = {SheetCell::Text(by), SheetCell::Text(labels[i])};
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const auto it = counts.find(columns[c]);
                const int n = it == counts.end() ? 0 : it->second[i];
                const int all = mix.units.count(columns[c]) ? mix.units.at(columns[c]) : 0;
                // Two label columns, then a count and a share for each storey: the second storey
                // (c = 1) has its count in column 4 and its share in 5.
                const std::size_t col = 2 + 2 * c;
                // The building's count is a formula over the storeys' cells: with two storeys,
                // C2+E2 in the first row. Without storeys (c = 0) there is nothing to add, so the
                // plain number is written.
                if (columns[c] == BuildingStory && c > 0) {
                    std::string sum;
                    for (std::size_t b = 0; b < c; ++b)
                        sum += (sum.empty() ? "" : "+") + CellName(row, 2 + 2 * b);
                    cells.push_back(SheetCell::Formula(sum, n, 0));
                } else {
                    cells.push_back(SheetCell::Number(n, 0));
                }
                // The share is of the block's own column total, so it follows when a count is
                // edited. The IF keeps a column of zeros from dividing by zero, as the stored
                // value beside it does.
                const std::string total = "SUM(" + CellName(firstRow, col, true) + ":" + CellName(lastRow, col, true) + ")";
                cells.push_back(SheetCell::Formula("IF(" + total + "=0,0," + CellName(row, col) + "/" + total + ")",
                                                   all == 0 ? 0.0 : double(n) / all, 100));
            }
            s.rows.push_back(std::move(cells));
        }
    };
    const std::string basis = book.profiles.empty() ? "" : " (" + book.profiles[0].title + ")";
    block("number of rooms", mix.roomCounts, mix.byRooms);
    block("area" + basis, mix.areaBands, mix.byArea);
    return s;
}

Sheet Builder::Profiles() const {
    Sheet s;
    s.name = "Profiles";
    s.header = {"Profile", "Class", "Categories", "Listing", "Figure", "Weight", "Height bands", "Rule"};
    for (const AreaProfile& p : book.profiles) {
        // One line about the profile as a whole: what it is goes under "Class" and the text under
        // "Rule", with blanks between to fill the eight columns.
        auto line = [&](const std::string& what, const std::string& text) {
            s.rows.push_back({SheetCell::Text(p.name), SheetCell::Text(what), SheetCell(), SheetCell(), SheetCell(),
                              SheetCell(), SheetCell(), SheetCell::Text(text)});
        };
        line("(profile)", p.title + ": " + p.edition);
        line("(area measured)", "area" + std::to_string(p.areaIndex) + " of each zone, in m²");
        line("(rounding)", p.RoundingText());
        line("(clear height)", "from the zone's stRoomHeight; a room without one counts as of full height");
        for (const AreaSetting& set : p.settings)
            line("(setting " + set.key + ")", set.title + ": " + Decimal(set.value, 2));
        for (const AreaClass& c : p.classes) {
            std::string cats, bands;
            for (const std::string& pat : c.categories)
                cats += (cats.empty() ? "" : ", ") + pat;
            // Each band starts where the one before ends, so they are read in their stored order.
            // Limits 1.5 and 2 with factors 0 and 0.5 give "0.00 to under 1.50 m: × 0.00; 1.50 to
            // under 2.00 m: × 0.50".
            double from = 0;
            for (const HeightBand& b : c.bands) {
                bands += (bands.empty() ? "" : "; ") + Decimal(from, 2) + " to under " + Decimal(b.below_m, 2) +
                         " m: × " + Decimal(b.factor, 2);
                from = b.below_m;
            }
            // A class that is not counted shows 0 whatever weight it holds. One whose weight comes
            // from a setting shows the value in force and the setting's key, so a reader can find
            // it among the lines above.
            const std::string weight = c.listing == Listing::NotCounted ? "0"
                                       : c.weightSetting.empty()        ? Decimal(c.weight, 2)
                                                                        : Decimal(p.WeightOf(c), 2) + " (" + c.weightSetting + ")";
            s.rows.push_back({SheetCell::Text(p.name), SheetCell::Text(c.title), SheetCell::Text(cats),
                              SheetCell::Text(ListingWord(c.listing)), SheetCell::Text(c.figure),
                              SheetCell::Text(weight), SheetCell::Text(bands), SheetCell::Text(c.rule)});
        }
    }
    return s;
}

// Quotes only a field that a comma, a quote or a line break would otherwise split or garble.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    return Quote(text);
}

} // namespace

// For each profile and unit, one line with the total and then one for each of the profile's
// figures, with the decimals of that profile.
std::string UnitAreasCsv(const AreaBook& book) {
    std::string out = "Profile,TOP ID,Storeys,Figure,Listing,Area (m²)\n";
    auto line = [&](const AreaProfile& p, const AreaUnit& u, const std::string& figure, Listing l, double v) {
        out += CsvField(p.name) + "," + CsvField(u.top) + "," + CsvField(StoriesText(u.stories)) + "," +
               CsvField(figure) + "," + ListingWord(l) + "," + Decimal(v, p.decimals) + "\n";
    };
    for (const AreaProfile& p : book.profiles)
        for (const AreaUnit& u : UnitsOf(book.rooms)) {
            const AreaSums sums = SumRooms(p, u.rooms);
            line(p, u, "total", Listing::Counted, sums.total_m2);
            for (const AreaFigureKind& f : p.figures)
                line(p, u, f.key, f.listing, sums.byFigure.at(f.key));
        }
    return out;
}

// A key the profile does not know stands as its own title instead of failing.
std::string FigureTitle(const AreaProfile& profile, const std::string& figure) {
    const AreaFigureKind* f = profile.Figure(figure);
    return profile.title + ": " + (f == nullptr ? figure : f->title) + ", m²";
}

// The formulas name the rooms sheet rather than its position, so it can stand second, after the
// units that draw on it.
std::vector<Sheet> AreaSheets(const AreaBook& book) {
    const Builder b(book);
    return {b.Units(), b.Rooms(), b.Storeys(), b.Mix(), b.Profiles()};
}

// The extra sheets follow the five of the areas in the order given.
bool WriteAreaWorkbook(const std::string& path, const AreaBook& book, const std::vector<Sheet>& extraSheets,
                       std::string* problem) {
    std::vector<Sheet> sheets = AreaSheets(book);
    sheets.insert(sheets.end(), extraSheets.begin(), extraSheets.end());
    return WriteWorkbook(path, sheets, problem);
}

} // namespace Headless
