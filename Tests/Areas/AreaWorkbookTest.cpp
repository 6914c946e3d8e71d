// AreaWorkbookTest.cpp - the workbook's sheets: formulas over the rooms with the values computed here, and
// other parts' sheets written beside them.
#include "AreaWorkbook.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace Headless {
namespace {

// Two profiles and four rooms, chosen so that the expected sums can be worked out by hand. The
// order matters: woflv comes first, and the tests address cells by row and column index.
AreaBook SmallBook() {
    AreaBook book;
    book.project = "small";
    for (const char* name : {"woflv", "oenorm-b1800"}) {
        AreaProfile p;
        std::string problem;
        EXPECT_TRUE(LoadAreaProfile(name, &p, &problem)) << problem;
        book.profiles.push_back(p);
    }
    // Adds one room, numbered by its place in the book. A null top leaves the TOP ID unset, which
    // puts the room among the common parts.
    auto room = [&](const char* top, const char* code, double area, std::optional<double> height) {
        AreaRoom r;
        r.story = 1;
        r.storyName = "1st floor";
        r.number = std::to_string(book.rooms.size() + 1);
        r.categoryCode = code;
        // area0 to area3 are equal, so the expected values do not depend on which of these four a
        // profile counts.
        r.areas = {area, area, area, area, 0};
        r.height_m = height;
        if (top != nullptr) r.top = top;
        book.rooms.push_back(r);
    };
    room("TOP 1", "LIV", 20.0, 2.5);
    room("TOP 1", "BAL", 7.3, std::nullopt);
    // A height of 1.5 m lies between 1 m and 2 m, so woflv counts half: 6.0 of 12 m².
    room("TOP 2", "BED", 12.0, 1.5);
    room(nullptr, "STAIR", 15.0, 2.8);
    return book;
}

// Returns a reference into the caller's vector, which must outlive it. A missing sheet throws,
// which fails the test with the sheet's name.
const Sheet& Named(const std::vector<Sheet>& sheets, const std::string& name) {
    for (const Sheet& s : sheets)
        if (s.name == name) return s;
    throw std::runtime_error("no sheet " + name);
}

TEST(AreaWorkbook, UnitsAreFormulasOverTheRoomsWithTheirValuesAndTotalsSumTheRows) {
    const std::vector<Sheet> sheets = AreaSheets(SmallBook());
    ASSERT_EQ(sheets.size(), 5u);
    const Sheet& units = Named(sheets, "Units");
    // The rows leave out the header, so rows[0] is row 2 of the sheet and the four rooms fill rows
    // 2 to 5 in the formulas.
    ASSERT_EQ(units.rows.size(), 4u); // TOP 1, TOP 2, the common parts, the total
    const SheetCell& living = units.rows[0][5]; // woflv's total of TOP 1: 20 + a quarter of 7.30
    EXPECT_EQ(living.kind, SheetCell::Kind::Formula);
    EXPECT_EQ(living.text, "SUMPRODUCT(EXACT(Rooms!$C$2:$C$5,A2)*(Rooms!$O$2:$O$5=\"living\")*Rooms!$S$2:$S$5)");
    // The balcony gives 7.30 * 0.25 = 1.825, rounded to 1.83 for the room before summing, and 20 +
    // 1.83 = 21.83.
    EXPECT_DOUBLE_EQ(living.number, 21.83);
    EXPECT_DOUBLE_EQ(units.rows[1][5].number, 6.0); // half of 12 m² between 1 m and 2 m
    EXPECT_EQ(units.rows[2][0].text, "(no TOP ID: common parts)");
    // Column index 5 is F, and rows 2 to 4 are the two units and the common parts. The sum is
    // 21.83 + 6.0 = 27.83, so the staircase adds nothing to this total.
    EXPECT_EQ(units.rows[3][5].text, "SUM(F2:F4)");
    EXPECT_DOUBLE_EQ(units.rows[3][5].number, 27.83);

    const Sheet& rooms = Named(sheets, "Rooms");
    ASSERT_EQ(rooms.rows.size(), 4u);
    // Indexes 7, 17 and 18 are the columns H, R and S, and rows[1] is sheet row 3.
    EXPECT_EQ(rooms.rows[1][18].text, "ROUND(H3*R3,2)"); // the balcony: area1 times the weight
    EXPECT_DOUBLE_EQ(rooms.rows[1][17].number, 0.25);
    EXPECT_DOUBLE_EQ(rooms.rows[1][18].number, 1.83);
    EXPECT_EQ(rooms.rows[1][11].text, "not given: counted as of full height");
}

TEST(AreaWorkbook, AnotherPartsSheetIsWrittenBesideAndABadSheetNameIsRefused) {
    // The process id in the folder's name keeps test runs going on at the same time out of each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fc-area-workbook-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "book.xlsx").string();
    Sheet versions;
    versions.name = "Versions";
    versions.header = {"TOP ID", "Change (m²)"};
    versions.rows = {{SheetCell::Text("TOP 1"), SheetCell::Formula("1+1", 2, 2)}};
    std::string problem;
    EXPECT_TRUE(WriteAreaWorkbook(path, SmallBook(), {versions}, &problem)) << problem;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    versions.name = "Versions/2";
    // The first call left a workbook here. Without removing it, the check below could not show
    // that the refused call wrote no file.
    std::filesystem::remove(path);
    EXPECT_FALSE(WriteAreaWorkbook(path, SmallBook(), {versions}, &problem));
    EXPECT_EQ(problem, "cannot write " + path + ": sheet Versions/2: a sheet's name must not hold []:*?/\\");
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Headless
