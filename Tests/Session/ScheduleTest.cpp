// ScheduleTest.cpp - the area schedule: its rows, its CSV and its table agree with the stamps' parameters.
#include <gtest/gtest.h>

#include "RenderTestModel.hpp"

#include "Render.hpp"
#include "RenderText.hpp"

using namespace RenderTest;

namespace {

// Splits CSV text into records as a strict CSV reader does; fields may be quoted, with "" for a quote
// inside. A record of one field that begins with "#" is a comment, kept apart.
std::vector<std::vector<std::string>> ParseCsv(const std::string& csv, std::vector<std::string>* comments) {
    std::vector<std::vector<std::string>> records;
    std::size_t i = 0;
    while (i < csv.size()) {
        std::vector<std::string> record(1);
        bool quoted = false;
        for (; i < csv.size(); ++i) {
            const char c = csv[i];
            if (quoted) {
                if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                    record.back() += '"', ++i;
                else if (c == '"')
                    quoted = false;
                else
                    record.back() += c;
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                record.emplace_back();
            } else if (c == '\n') {
                ++i;
                break;
            } else {
                record.back() += c;
            }
        }
        if (record.size() == 1 && record[0].rfind('#', 0) == 0)
            comments->push_back(record[0]);
        else
            records.push_back(record);
    }
    return records;
}

} // namespace

TEST(ScheduleRows, OneRowPerLivingStampByStoryWithWhatItShows) {
    Project p;
    Build(p);
    const std::vector<Headless::ScheduleRow> rows = Headless::BuildSchedule(p.model, &p.palette);
    ASSERT_EQ(rows.size(), 3u); // not the label of another part, not the deleted stamp
    EXPECT_EQ(rows[0].stamp, p.stampA);
    EXPECT_EQ(rows[1].stamp, p.stampB);
    EXPECT_EQ(rows[2].stamp, p.stampUpstairs);
    EXPECT_EQ(rows[2].story, 1);
    EXPECT_EQ(rows[2].storyName, u"First floor");
    // Only B's (story, TOP ID) is a row of the palette's stamps list; A is listed for story 1 only.
    EXPECT_FALSE(rows[0].listedAsWrong);
    EXPECT_TRUE(rows[1].listedAsWrong);
    EXPECT_FALSE(rows[2].listedAsWrong);
    EXPECT_FALSE(Headless::BuildSchedule(p.model, nullptr)[1].listedAsWrong);
}

TEST(ScheduleCsv, FiguresMatchTheStampsParametersAndTheHeaderExplainsTheRounding) {
    Project p;
    Build(p);
    // Edit a room after the stamps were computed: the schedule still reports what the stamp shows.
    p.model.Edit(p.roomBad).areas = {50, 50, 50, 50, 0};
    const std::string csv = Headless::ScheduleCsv(Headless::BuildSchedule(p.model, &p.palette));
    std::vector<std::string> comments;
    const auto records = ParseCsv(csv, &comments);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_NE(comments[0].find("Totals are of exact values"), std::string::npos);
    EXPECT_NE(comments[0].find("rounded once"), std::string::npos);
    using R = std::vector<std::string>;
    const std::vector<R> expected = {
        {"Story", "Story name", "TOP ID", "Stamp", "Line", "Text", "Area (m²)", "Listed as wrong",
         "Rooms with outline areas"},
        // 10.004 + 10.004 is 20.008: the lines show 10.00 each, the total of exact values 20.01.
        {"0", "Ground floor", "A", "stamp-a", "1", "Living", "10.00", "no", ""},
        {"0", "Ground floor", "A", "stamp-a", "2", "Wet", "10.00", "no", ""},
        {"0", "Ground floor", "A", "stamp-a", "3", "Storage", "0.00", "no", ""},
        {"0", "Ground floor", "A", "stamp-a", "Total", "Total", "20.01", "no", ""},
        // Lines never set: one line of all rooms, from column 0; no total.
        {"0", "Ground floor", "B", "stamp-b", "1", "Area", "10.00", "yes", ""},
        {"1", "First floor", "C, upper", "stamp-c", "1", "Rooms", "12.35", "no", ""},
        {"1", "First floor", "C, upper", "stamp-c", "Total", "Total", "12.35", "no", ""},
    };
    EXPECT_EQ(records, expected);
    EXPECT_NE(csv.find("\"C, upper\""), std::string::npos);
}

TEST(ScheduleCsv, AStampShowingNoLinesStillHasARecordAndOddTextsAreQuoted) {
    Headless::Model m;
    Headless::LibraryPart stamp;
    stamp.index = 1;
    stamp.unId = std::string(Headless::StampPartUnId);
    m.library.push_back(stamp);
    m.Add(Label("bare", 0, 1, {0, 0}, StampParams(u" Q \"7\"", {}, {}, {-1}, {0, 0, 0, 0}, 1, 0)));
    m.Add(Label("multi", 0, 1, {0, 0}, StampParams(u"R", {4}, {u"Line\nbreak"}, {4}, {0, 1.5, 0, 0}, 1, 0)));
    const std::string csv = Headless::ScheduleCsv(Headless::BuildSchedule(m, nullptr));
    std::vector<std::string> comments;
    const auto records = ParseCsv(csv, &comments);
    using R = std::vector<std::string>;
    EXPECT_EQ(records, (std::vector<R>{
                           {"Story", "Story name", "TOP ID", "Stamp", "Line", "Text", "Area (m²)",
                            "Listed as wrong", "Rooms with outline areas"},
                           {"0", "Ground floor", " Q \"7\"", "bare", "", "", "", "no", ""},
                           {"0", "Ground floor", "R", "multi", "1", "Line\nbreak", "1.50", "no", ""},
                       }));
}

// Texts a spreadsheet would run as formulas are written inert, with a leading apostrophe; plain numbers,
// negative ones too, stay numbers.
TEST(ScheduleCsv, FormulaLikeTextsAreMadeInert) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
        {u"+1+1", "'+1+1"},
        {u"-2+3", "'-2+3"},
        {u"@SUM(A1)", "'@SUM(A1)"},
        {u"\tcmd", "'\tcmd"},
        {u"-12", "-12"},
        {u"TOP =1", "TOP =1"},
    };
    for (const auto& [top, written] : cases) {
        Headless::Model m;
        Headless::LibraryPart stamp;
        stamp.index = 1;
        stamp.unId = std::string(Headless::StampPartUnId);
        m.library.push_back(stamp);
        m.stories.push_back({-1, u"=cellar"});
        m.Add(Label("s", -1, 1, {0, 0}, StampParams(top, {4}, {u"-x"}, {4}, {0, -1.5, 0, 0}, 1, 0)));
        std::vector<std::string> comments;
        const auto records = ParseCsv(Headless::ScheduleCsv(Headless::BuildSchedule(m, nullptr)), &comments);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1],
                  (std::vector<std::string>{"-1", "'=cellar", written, "s", "1", "'-x", "-1.50", "no", ""}));
    }
}

TEST(ScheduleTable, HeadedByTheRoundingNoteWithAreasAligned) {
    Project p;
    Build(p);
    const std::string table = Headless::ScheduleTable(Headless::BuildSchedule(p.model, &p.palette));
    EXPECT_EQ(table.rfind(Headless::AreaRoundingNote, 0), 0u);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < table.size();) {
        const std::size_t end = table.find('\n', at);
        lines.push_back(table.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 9u); // note, header, seven records
    // Right-aligned areas: each figure ends where the header "Area (m²)" ends.
    const std::size_t areaEnd = Headless::DisplayWidth(lines[1].substr(0, lines[1].find("Area (m²)") + 10));
    for (const auto& [line, figure] :
         std::vector<std::pair<int, std::string>>{{2, "10.00"}, {5, "20.01"}, {8, "12.35"}}) {
        const std::size_t at = lines[line].find(figure);
        ASSERT_NE(at, std::string::npos) << lines[line];
        EXPECT_EQ(Headless::DisplayWidth(lines[line].substr(0, at + figure.size())), areaEnd) << lines[line];
    }
    EXPECT_NE(lines[6].find("yes"), std::string::npos);
    EXPECT_NE(Headless::ScheduleTable({}).find("(no stamps)"), std::string::npos);
}
