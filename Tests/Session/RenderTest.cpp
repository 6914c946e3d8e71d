// RenderTest.cpp - the stamp drawing rule, the rounding of areas, the plan and the palette pictures.
#include <gtest/gtest.h>

#include "RenderTestModel.hpp"

#include "Render.hpp"

#include <cmath>
#include <limits>
#include <regex>

using namespace RenderTest;

namespace {

// The texts of the elements of one class inside the group that starts at the first occurrence of marker.
std::vector<std::string> TextsOfClass(const std::string& svg, const std::string& marker,
                                      const std::string& cls) {
    // The texts come back in document order and still XML-escaped, so an expected value has to be
    // written as &amp;, not &.
    std::vector<std::string> out;
    const std::size_t begin = svg.find(marker);
    // A missing marker gives the same empty list as a group without such texts. A test that
    // expects no texts therefore needs another check that the group is there at all.
    if (begin == std::string::npos) return out;
    // The group is cut at the first closing tag after the marker, so a group nested inside it
    // would end the search early. Without a closing tag the length is huge and substr stops at the
    // end of the text.
    const std::size_t end = svg.find("</g>", begin);
    const std::string group = svg.substr(begin, end - begin);
    // The closing quote right after the class name makes the match exact: an element carrying a
    // second class, or a longer class name, is not picked up.
    const std::regex text("class=\"" + cls + "\"[^>]*>([^<]*)</text>");
    for (std::sregex_iterator it(group.begin(), group.end(), text), last; it != last; ++it)
        out.push_back((*it)[1]);
    return out;
}

} // namespace

// Rounding must happen in one step. Going through three decimals first would turn 12.344999 into
// 12.345 and then 12.35, while the right figure is 12.34; 0.004999999 would likewise end as 0.01.
TEST(RenderAreaFormat, RoundsOnceHalfAwayFromZeroOnTheShortestDecimal) {
    struct Case {
        double value;
        const char* shown;
    };
    // The value 1e15 + 0.5 is exact as a double, so that row checks that a large figure is written
    // with all its digits and no exponent. NaN and the infinities have no decimals to round and
    // show as words.
    const Case cases[] = {
        {0.0, "0.00"},
        {-0.0, "0.00"},
        {12.0, "12.00"},
        {2.675, "2.68"}, // held in binary just below 2.675
        {1.005, "1.01"}, // likewise
        {0.125, "0.13"}, // an exact half goes away from zero
        {-0.125, "-0.13"},
        {-2.675, "-2.68"},
        {-0.004, "0.00"}, // no minus sign on a figure that shows as zero
        {0.1 + 0.2, "0.30"},
        {12.344999, "12.34"},
        {99.995, "100.00"}, // the carry runs into the whole part
        {0.004999999, "0.00"},
        {1e-9, "0.00"},
        {123456.785, "123456.79"},
        {1e15 + 0.5, "1000000000000000.50"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Headless::FormatArea(c.value), c.shown) << "value " << c.value;
}

// Each case feeds DrawStamp a parameter list alone, with no model, so a drawing can depend on
// nothing but what the stamp itself stores.
TEST(RenderStampDrawing, LinesFollowThePartsRuleFromTheStampsOwnParameters) {
    using Line = std::pair<std::u16string, std::string>;
    struct Case {
        const char* what;
        Headless::ParamList params;
        std::vector<Line> lines;
        const char* total; // nullptr: no total line
    };
    const std::vector<double> rows = {10.5, 10.004, 9.0, 8.0, 5.5, 10.004, 4.0, 3.0, 7.0, 1.0, 1.0, 1.0};
    // The total runs over all counted rooms, not over the lines drawn: the cases with a single Wet
    // line still total 21.01 when a total is on. In the last case four categories meet areas for
    // three rooms, so the fourth room is left out.
    const Case cases[] = {
        {"one line per category; a category without rooms shows 0.00; the total is of exact values",
         StampParams(u"A", {1, 2, 3}, {u"Living", u"Wet", u"Storage"}, {1, 2, 1}, rows),
         {{u"Living", "11.00"}, {u"Wet", "10.00"}, {u"Storage", "0.00"}},
         "21.01"},
        {"the area column chooses area0 to area3",
         StampParams(u"A", {1, 2}, {u"Living", u"Wet"}, {1, 2, 1}, rows, 3),
         {{u"Living", "9.00"}, {u"Wet", "3.00"}},
         "12.00"},
        {"an area column outside 0 to 3 falls back to the net area",
         StampParams(u"A", {2}, {u"Wet"}, {1, 2, 1}, rows, 7),
         {{u"Wet", "10.00"}},
         "21.01"},
        {"lines not yet set: one line of all rooms with the first text",
         StampParams(u"A", {-2}, {u"Area"}, {1, 2, 1}, rows, 0),
         {{u"Area", "23.00"}},
         "23.00"},
        {"no total when fc_showTotal is off",
         StampParams(u"A", {2}, {u"Wet"}, {1, 2, 1}, rows, 1, 0),
         {{u"Wet", "10.00"}},
         nullptr},
        {"the placeholder room of a stamp without rooms adds nothing",
         StampParams(u"A", {1}, {u"Living"}, {-1}, {0, 0, 0, 0}),
         {{u"Living", "0.00"}},
         "0.00"},
        {"missing line texts are empty; room rows beyond the shorter array do not count",
         StampParams(u"A", {1, 2}, {u"Living"}, {1, 2, 1, 1}, rows),
         {{u"Living", "11.00"}, {u"", "10.00"}},
         "21.01"},
    };
    for (const Case& c : cases) {
        // Names the case in the output of every check below, as the failing line alone would not
        // tell which entry was being drawn.
        SCOPED_TRACE(c.what);
        const Headless::StampDrawing d = Headless::DrawStamp(c.params);
        EXPECT_EQ(d.topId, u"A");
        std::vector<Line> lines;
        for (const Headless::StampLine& l : d.lines)
            lines.emplace_back(l.text, l.shown);
        // Comparing whole lists also pins the number of lines and their order, which follows
        // fc_lines.
        EXPECT_EQ(lines, c.lines);
        // This has to stop the test on a mismatch, because the checks below dereference the total.
        ASSERT_EQ(d.total.has_value(), c.total != nullptr);
        if (c.total != nullptr) {
            EXPECT_EQ(d.total->text, u"Total");
            EXPECT_EQ(d.total->shown, c.total);
        }
    }
}

TEST(RenderStampDrawing, ALineNamesItsCategoryWhenTheStampsCategoryTableHasIt) {
    // The four lines cover a text with a category name, an empty text, a deleted category and a
    // number past the end of the table.
    Headless::ParamList params = StampParams(u"A", {1, 2, 3, 9}, {u"Area", u"", u"Area", u"Area"}, {1, 2, 3},
                                             std::vector<double>(12, 1.0));
    // The two arrays run in parallel, and category n is at position n - 1. Category 1 joins text
    // and name as "Area (Living room)"; category 2 has an empty text, so its name stands alone
    // without brackets.
    params.push_back(Reals("fc_ZoneCatExists", {1, 1, 0}));
    params.push_back(Texts("fc_ZoneCatNames", {u"Living room", u"Bath", u""}));
    std::vector<std::u16string> texts;
    for (const Headless::StampLine& l : Headless::DrawStamp(params).lines)
        texts.push_back(l.text);
    // Category 3 is deleted and 9 beyond the table: their lines keep the bare text.
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Area (Living room)", u"Bath", u"Area", u"Area"}));
}

TEST(RenderStampDrawing, NaNAreasShowAsNaNNotAsANumber) {
    // The NaN is the net area of the first room, in category 1. It spoils that line and the total
    // but must not leak into the line of category 2, which keeps its 4.00.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Headless::StampDrawing d =
        Headless::DrawStamp(StampParams(u"A", {1, 2}, {u"L", u"W"}, {1, 2}, {0, nan, 0, 0, 0, 4, 0, 0}));
    EXPECT_EQ(d.lines[0].shown, "NaN");
    EXPECT_EQ(d.lines[1].shown, "4.00");
    EXPECT_EQ(d.total->shown, "NaN");
}

TEST(RenderPlan, EachStoryIsAWellFormedSvgThatRenders) {
    Project p;
    Build(p);
    const ScratchDir scratch("plans");
    const std::filesystem::path& dir = scratch.path;
    std::vector<std::string> files;
    std::string error;
    // The folder "out" does not exist yet, so this also checks that RenderPlans creates it. Links
    // and palette marks are both switched on to put those elements through the XML and render
    // checks too.
    ASSERT_TRUE(Headless::RenderPlans(p.model, &p.palette, (dir / "out").string(), {true}, &files, &error))
        << error;
    // File names carry the story's index, and the list follows the order of the model's stories.
    ASSERT_EQ(files, (std::vector<std::string>{(dir / "out" / "plan-0.svg").string(),
                                               (dir / "out" / "plan-1.svg").string()}));
    // This runs xmllint and rsvg-convert as outside commands, so the test fails on a machine
    // without them. The PNG lands beside the SVG in the scratch folder and goes away with it.
    for (const std::string& f : files)
        EXPECT_TRUE(IsRenderableSvg(f));
}

TEST(RenderPlan, StampsShowTheirParametersSumsEvenWhenStale) {
    Project p;
    Build(p);
    const std::string plan0 = Headless::RenderPlanSvg(p.model, 0, nullptr, {});
    // Stamp A's rooms are now 20 and 5 m2, but it shows what its parameters hold.
    EXPECT_EQ(TextsOfClass(plan0, "data-id=\"stamp-a\"", "stamp-top"), std::vector<std::string>{"A"});
    // The word "Total" shares the class of the line texts, while its figure has a class of its
    // own. That is why the texts number four and the areas below three.
    EXPECT_EQ(TextsOfClass(plan0, "data-id=\"stamp-a\"", "stamp-text"),
              (std::vector<std::string>{"Living", "Wet", "Storage", "Total"}));
    EXPECT_EQ(TextsOfClass(plan0, "data-id=\"stamp-a\"", "stamp-area"),
              (std::vector<std::string>{"10.00", "10.00", "0.00"}));
    // The exact sum is 10.004 + 10.004 = 20.008. Adding the two shown figures would give 20.00
    // instead.
    EXPECT_EQ(TextsOfClass(plan0, "data-id=\"stamp-a\"", "stamp-total"), std::vector<std::string>{"20.01"});
    EXPECT_EQ(TextsOfClass(plan0, "data-id=\"stamp-b\"", "stamp-area"), std::vector<std::string>{"10.00"});
    // Stamp B has fc_showTotal set to 0. The area found just above proves that its group exists,
    // so the empty list here really means no total.
    EXPECT_TRUE(TextsOfClass(plan0, "data-id=\"stamp-b\"", "stamp-total").empty());
    // Labels of other parts, deleted stamps and other stories' stamps are not drawn.
    EXPECT_EQ(plan0.find("data-id=\"note\""), std::string::npos);
    // This label has the stamp part and valid parameters on story 0; being marked deleted is what
    // keeps it out.
    EXPECT_EQ(plan0.find("data-id=\"gone\""), std::string::npos);
    EXPECT_EQ(plan0.find("data-id=\"stamp-c\""), std::string::npos);
    const std::string plan1 = Headless::RenderPlanSvg(p.model, 1, nullptr, {});
    EXPECT_EQ(TextsOfClass(plan1, "data-id=\"stamp-c\"", "stamp-top"), std::vector<std::string>{"C, upper"});
    // Both rooms belong to category 1, so the line shows 12.345 + 0.001 = 12.346 rounded.
    EXPECT_EQ(TextsOfClass(plan1, "data-id=\"stamp-c\"", "stamp-area"), std::vector<std::string>{"12.35"});
}

TEST(RenderPlan, MarksRoomsWithoutTopIdAndRoomsFailingTheAreaCheck) {
    Project p;
    Build(p);
    const std::string svg = Headless::RenderPlanSvg(p.model, 0, nullptr, {});
    // The pattern needs data-id directly after class, so a change in the order of the attributes
    // breaks this test. It matches any such group, stamps included, and the ids tell them apart.
    const std::regex room("<g class=\"([^\"]*)\" data-id=\"([^\"]*)\"");
    std::map<std::string, std::string> classes;
    for (std::sregex_iterator it(svg.begin(), svg.end(), room), last; it != last; ++it)
        classes[(*it)[2]] = (*it)[1];
    // Looking up an id that was not drawn yields an empty string, so a missing room fails here as
    // well.
    EXPECT_EQ(classes["living"], "room");
    EXPECT_EQ(classes["bath"], "room");
    EXPECT_EQ(classes["bad"], "room inconsistent");
    EXPECT_EQ(classes["notop"], "room no-top");
    EXPECT_NE(svg.find("class=\"check-failed\""), std::string::npos);
    EXPECT_NE(svg.find("url(#no-top-hatch)"), std::string::npos);
    EXPECT_NE(svg.find("Kitchen &lt;&amp;&gt;"), std::string::npos);
    // One TOP, one colour: both rooms of A share the fill, B's differs.
    const Headless::UnitColouring colours = Headless::ColourUnits(p.model);
    EXPECT_NE(colours.Of(u"A"), colours.Of(u"B"));
    const std::string fillA = "fill=\"" + colours.Of(u"A") + "\"";
    std::size_t uses = 0;
    for (std::size_t at = svg.find(fillA); at != std::string::npos; at = svg.find(fillA, at + 1))
        ++uses;
    EXPECT_EQ(uses, 3u); // two rooms and the legend's swatch
    // The legend explains both marks and the rounding.
    EXPECT_NE(svg.find("room without TOP ID"), std::string::npos);
    EXPECT_NE(svg.find("room failing the area check"), std::string::npos);
    EXPECT_NE(svg.find("Totals are of exact values"), std::string::npos);
}

// Outer ring and hole are listed in the same direction, so simply adding signed areas would give
// 104. The hole has to be subtracted whatever its direction: 100 - 4 = 96.
TEST(RenderPlan, ARoomWithAHoleIsOnePathAndDerivesItsAreaWithoutTheHole) {
    Headless::Model m;
    const std::u16string top = u"T";
    Element z = Zone("court", 0, u"1", u"Court", &top, Rectangle(0, 0, 10, 10));
    const std::vector<API_Coord> hole = Rectangle(4, 4, 2, 2);
    z.polygon.insert(z.polygon.end(), hole.begin(), hole.end());
    // Each ring has five points, the first repeated at the end. The entries are running ends after
    // a leading 0: points 0 to 4 are the outer ring, 5 to 9 the hole.
    z.pends = {0, 5, 10};
    m.Add(z);
    const std::string svg = Headless::RenderPlanSvg(m, 0, nullptr, {});
    EXPECT_EQ(Headless::RoomAreasOf(z)[1], 96.0);
    // Both rings must sit in one path, since the even-odd rule leaves a hole open only within a
    // single path.
    const std::regex path("<path d=\"M[^\"]*Z M[^\"]*Z \" fill-rule=\"evenodd\"");
    EXPECT_TRUE(std::regex_search(svg, path));
}

TEST(RenderPlan, LinksAndPaletteMarksOnlyWhenAsked) {
    Project p;
    Build(p);
    const std::string plain = Headless::RenderPlanSvg(p.model, 0, nullptr, {});
    EXPECT_EQ(plain.find("class=\"link\""), std::string::npos);
    // The search covers the whole picture, so without a palette the word may not turn up in a
    // style rule or the legend either.
    EXPECT_EQ(plain.find("listed-wrong"), std::string::npos);

    const std::string full = Headless::RenderPlanSvg(p.model, 0, &p.palette, {true});
    // Stamp A links two rooms; stamp B none.
    const std::regex link("class=\"link\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(full.begin(), full.end(), link), std::sregex_iterator()), 2);
    // B is listed for story 0; A is listed only for story 1.
    EXPECT_NE(full.find("class=\"stamp listed-wrong\" data-id=\"stamp-b\""), std::string::npos);
    // The quote closing the class right after "stamp" shows that A has no second class: a palette
    // row marks a stamp only when story and TOP ID both match.
    EXPECT_NE(full.find("class=\"stamp\" data-id=\"stamp-a\""), std::string::npos);
    EXPECT_NE(full.find("stamp listed as wrong in the check palette"), std::string::npos);
}

TEST(RenderPlan, AnEmptyStoryAndAProjectWithoutTheStampPartStillDraw) {
    Project p;
    Build(p);
    // Build adds the stamp's part last, so this removes that one and must come after Build.
    p.model.library.pop_back(); // without the part, no label is a stamp
    p.model.stories.push_back({-1, u"Basement & <cellar>", -3.0});
    const ScratchDir scratch("empty");
    const std::filesystem::path& dir = scratch.path;
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(Headless::RenderPlans(p.model, nullptr, dir.string(), {}, &files, &error)) << error;
    ASSERT_EQ(files.size(), 3u);
    // The second dash is the minus sign of story -1. The story was appended last, so its file is
    // third.
    EXPECT_EQ(std::filesystem::path(files[2]).filename(), "plan--1.svg");
    for (const std::string& f : files) {
        EXPECT_TRUE(IsRenderableSvg(f));
        // The quote is left open on purpose, so that every class beginning with "stamp" is caught.
        EXPECT_EQ(ReadFile(f).find("class=\"stamp"), std::string::npos) << f;
    }
}

TEST(RenderPlan, AnUnwritableDirectoryIsReported) {
    Project p;
    Build(p);
    const ScratchDir scratch("unwritable");
    const std::filesystem::path& dir = scratch.path;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has. The temporary stream closes at the end of the statement, before the
    // render starts.
    std::ofstream(dir / "file") << "x";
    std::vector<std::string> files;
    std::string error;
    EXPECT_FALSE(
        Headless::RenderPlans(p.model, nullptr, (dir / "file" / "sub").string(), {}, &files, &error));
    // Searching backwards from position 0 is a test for a prefix, which leaves the rest of the
    // message free.
    EXPECT_EQ(error.rfind("cannot write " + (dir / "file" / "sub").string(), 0), 0u) << error;
    EXPECT_TRUE(files.empty());
}

// A plan that cannot be written stops the render; the error says which were written before it, each whole,
// so that the user is not told "nothing was written" of a folder holding new plans.
TEST(RenderPlan, AFailedWriteSaysWhichPlansWereWrittenBeforeIt) {
    Project p;
    Build(p);
    const ScratchDir scratch("partly");
    const std::filesystem::path& dir = scratch.path;
    std::filesystem::create_directories(dir / "plan-1.svg"); // a folder where the second plan goes
    std::vector<std::string> files;
    std::string error;
    EXPECT_FALSE(Headless::RenderPlans(p.model, nullptr, dir.string(), {}, &files, &error));
    const std::string first = (dir / "plan-0.svg").string();
    EXPECT_EQ(error.rfind("cannot write " + (dir / "plan-1.svg").string(), 0), 0u) << error;
    EXPECT_NE(error.find("; written before it, each whole: " + first), std::string::npos) << error;
    EXPECT_TRUE(IsRenderableSvg(first));
    // The first plan stays on disk, yet the list is empty after a failure; the names of the plans
    // already written are in the error text only.
    EXPECT_TRUE(files.empty());
}

TEST(RenderPalette, ShowsTitleHeadersRowsAndButtonsAndRenders) {
    Project p;
    Build(p);
    const std::string svg = Headless::RenderPaletteSvg(p.palette);
    const ScratchDir scratch("palette");
    const std::filesystem::path file = scratch.path / "palette.svg";
    // The unnamed stream is flushed and closed at the end of this statement, so the outside tools
    // see the complete file.
    std::ofstream(file) << svg;
    EXPECT_TRUE(IsRenderableSvg(file));

    EXPECT_NE(svg.find(">Flatcard Check</text>"), std::string::npos);
    const std::regex header("class=\"list-header\"[^>]*>([^<]*)<");
    std::vector<std::string> headers;
    for (std::sregex_iterator it(svg.begin(), svg.end(), header), last; it != last; ++it)
        headers.push_back((*it)[1]);
    EXPECT_EQ(headers, (std::vector<std::string>{"Number", "Name", "Story", "TOP ID", "Story", "TOP ID"}));
    // Rows in list order, every cell of each.
    const std::regex cell("<text[^>]*>([^<]*)</text>");
    std::vector<std::vector<std::string>> rows;
    const std::string rowStart = "<g class=\"list-row\">";
    // Rows of both lists are gathered in one pass: one room row with four cells, then two stamp
    // rows with two cells each.
    for (std::size_t at = svg.find(rowStart); at != std::string::npos; at = svg.find(rowStart, at + 1)) {
        const std::string body = svg.substr(at, svg.find("</g>", at) - at);
        rows.emplace_back();
        for (std::sregex_iterator c(body.begin(), body.end(), cell), end; c != end; ++c)
            rows.back().push_back((*c)[1]);
    }
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"B.01", "Kitchen &lt;&amp;&gt;", "0", "B"}, {"0", "B"}, {"1", "A"}}));
    for (const char* button : {"Check All Rooms", "Update Listed", "Update All"})
        EXPECT_NE(svg.find(std::string(">") + button + "</text>"), std::string::npos) << button;
    EXPECT_NE(svg.find("fill=\"#2f6fd6\""), std::string::npos); // the selected room row
}

TEST(RenderPalette, AHiddenOrDisabledPaletteSaysSo) {
    Project p;
    Build(p);
    p.palette.visible = false;
    p.palette.itemsEnabled = false;
    const std::string svg = Headless::RenderPaletteSvg(p.palette);
    EXPECT_NE(svg.find(">Flatcard Check (hidden)</text>"), std::string::npos);
    EXPECT_NE(svg.find("opacity=\"0.55\""), std::string::npos);
    // The search covers the whole picture, so the title may not use that ink either.
    EXPECT_EQ(svg.find("fill=\"#1a1a1a\""), std::string::npos); // no item drawn in the enabled ink
}
