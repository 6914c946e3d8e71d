// PlanLayoutTest.cpp - the plan's scale, the placing of room labels, the pole search and the units' colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlanReading.hpp"
#include "RenderTestModel.hpp"

using namespace RenderTest;

namespace {

// Tests the drawing's layout decisions: which scale and sheet a plan gets, where a room's label
// goes when a stamp is in the way, and which units must differ in colour. Small helpers are called
// directly with numbers worked out by hand. Whole plans are rendered to SVG, turned back into
// rooms, stamps and measures by PlanReading::Read, and judged by Inspect and ExpectDrawnToScale,
// so those checks see what was written and not what the renderer meant. One test feeds that
// checker a hand-made bad plan to prove it notices faults.
const std::u16string TopA = u"A", TopB = u"B", TopC = u"C", TopD = u"D";

// A story with one room and one stamp of the given box (metres), for the label tests.
void RoomUnderStamp(Headless::Model& m, std::vector<API_Coord> room, API_Coord stampAt, double textHeight) {
    Headless::LibraryPart stamp;
    stamp.index = 1;
    stamp.unId = "{013BD535-32AB-49CE-AAD9-580F3229FDAC}";
    m.library.push_back(stamp);
    m.Add(Zone("room", 0, u"1.01", u"Store", &TopA, std::move(room)));
    Headless::ParamList params = StampParams(u"A", {-2}, {u"Area"}, {1}, {1, 1, 1, 1});
    // The height goes into the last entry of the list, so this relies on StampParams putting the
    // text height parameter at the end.
    params.back().real = textHeight;
    m.Add(Label("stamp", 0, 1, stampAt, params));
}

} // namespace

TEST(PlanScale, ReadsOneToN) {
    struct Case {
        const char* text;
        int denominator; // 0: refused
    };
    // Spaces around the colon are accepted. The largest denominator is 100000, and one more is
    // refused. The last case does not fit a 32-bit int, so it must be refused rather than wrap
    // round to some plausible scale.
    const Case cases[] = {{"1:100", 100},      {"1 : 50", 50},  {"1:1", 1},   {"1:100000", 100000},
                          {"1:0", 0},          {"1:100001", 0}, {"2:100", 0}, {"100", 0},
                          {"1:1.5", 0},        {"1:", 0},       {"1:-5", 0},  {"1:50x", 0},
                          {"1:99999999999", 0}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a parser that returns true without setting the
        // number is caught.
        int n = -1;
        std::string error;
        EXPECT_EQ(Headless::ParseScale(c.text, &n, &error), c.denominator != 0) << c.text;
        if (c.denominator != 0)
            EXPECT_EQ(n, c.denominator) << c.text;
        else
            EXPECT_EQ(error.rfind(std::string("scale \"") + c.text + "\": ", 0), 0u) << error;
    }
}

TEST(PlanScale, FitsTheLargestStoryOnA1AndNamesTheSheet) {
    // The argument is the drawing's larger extent in metres, to fit A1's long side of 841 mm. 40 m
    // is 800 mm at 1:50 and fits; 64 m would be 1280 mm, so it goes to 1:100 and 640 mm; 100 m
    // would still be 1000 mm there, so it goes to 1:200. However large the story, the scale stops
    // at 1:10000.
    EXPECT_EQ(Headless::FittedScale(10), 50);
    EXPECT_EQ(Headless::FittedScale(40), 50);
    EXPECT_EQ(Headless::FittedScale(64), 100);
    EXPECT_EQ(Headless::FittedScale(100), 200);
    EXPECT_EQ(Headless::FittedScale(1e9), 10000);
    // Sizes are in millimetres and may lie either way round: 400 by 580 fits A2 standing up, 1189
    // by 841 fits A0 lying down. A size equal to the sheet's still fits.
    EXPECT_EQ(Headless::SheetFor(200, 150), "A4");
    EXPECT_EQ(Headless::SheetFor(297, 211), "A3"); // a hair too wide across A4
    EXPECT_EQ(Headless::SheetFor(400, 580), "A2");
    EXPECT_EQ(Headless::SheetFor(1189, 841), "A0");
    EXPECT_EQ(Headless::SheetFor(1200, 100), "larger than A0");
    // The bar's stated metres times the pixels per metre give its drawn length, which must stay
    // between 80 and 320 pixels at each of these scales.
    for (int n : {1, 20, 50, 100, 200, 500, 2500})
        EXPECT_NEAR(Headless::ScaleBarMetres(n, 200) * Headless::PxPerMetre(n), 200, 120) << n;
}

TEST(PlanScale, APlanAtAStatedScaleHasItsBarAndStampTextAtThatScale) {
    Project p;
    Build(p);
    for (int n : {20, 50, 100, 200, 1000}) {
        SCOPED_TRACE(n);
        Headless::RenderOptions options;
        options.scaleDenominator = n;
        const PlanReading::Plan plan =
            PlanReading::Read(Headless::RenderPlanSvg(p.model, 0, nullptr, options));
        EXPECT_EQ(plan.scale, n);
        // Without this count, a plan whose stamps had lost their text would pass, since the scale
        // check loops over the sizes it found.
        EXPECT_EQ(plan.stampFontPx.size(), 2u);
        PlanReading::ExpectDrawnToScale(plan);
    }
    // A stamp's own text height is drawn as it is, not kept within a range.
    Headless::Model big;
    // 0.6 m of text is 6 mm on paper at 1:100, where the usual 0.25 m is 2.5 mm.
    RoomUnderStamp(big, Rectangle(0, 0, 8, 8), {1, 7}, 0.6);
    Headless::RenderOptions options;
    options.scaleDenominator = 100;
    PlanReading::ExpectDrawnToScale(PlanReading::Read(Headless::RenderPlanSvg(big, 0, nullptr, options)),
                                    0.6);
}

TEST(PlanScale, FittedPlansOfOneProjectShareTheirScale) {
    Project p;
    Build(p);
    // The upper story is a long wing; the ground floor alone would fit at 1:50.
    p.model.Add(Zone("wing", 1, u"C.02", u"Wing", &TopC, Rectangle(5, 0, 60, 4)));
    const ScratchDir scratch("fitted");
    std::vector<std::string> files;
    std::string error;
    // The empty options state no scale, so the export has to fit one itself.
    ASSERT_TRUE(Headless::RenderPlans(p.model, nullptr, scratch.path.string(), {}, &files, &error)) << error;
    ASSERT_EQ(files.size(), 2u);
    // The wing is 60 m long: 1200 mm at 1:50, too long for A1, but 600 mm at 1:100. Both files
    // must carry that scale, not just the story that needs it.
    for (const std::string& f : files)
        EXPECT_EQ(PlanReading::Read(ReadFile(f)).scale, 100) << f;
    EXPECT_EQ(Headless::PlanScaleOf(p.model, {}), 100);
}

TEST(PlanLabels, ALabelLeavesTheStampsBoxAndStaysInItsRoom) {
    // The stamp's box lies over the middle of the room, where the label used to go.
    Headless::Model m;
    RoomUnderStamp(m, Rectangle(0, 0, 6, 4), {1.5, 2.8}, 0.25);
    Headless::RenderOptions options;
    options.scaleDenominator = 50;
    const std::string svg = Headless::RenderPlanSvg(m, 0, nullptr, options);
    const PlanReading::Plan plan = PlanReading::Read(svg);
    ASSERT_EQ(plan.rooms.size(), 1u);
    // Number, name and TOP ID. Counting them first keeps the checks below from passing on an empty
    // label.
    EXPECT_EQ(plan.rooms[0].textAnchors.size(), 3u);
    EXPECT_EQ(PlanReading::Inspect(plan).underStamp, 0u);
    // Anchors and outline are both read from the SVG, so they are in the same drawing units and
    // need no conversion.
    for (const PlanReading::Point& a : plan.rooms[0].textAnchors)
        EXPECT_TRUE(Headless::InsideRings(plan.rooms[0].rings, {a.x, a.y})) << a.x << "," << a.y;
    EXPECT_EQ(svg.find("room-leader"), std::string::npos);
}

TEST(PlanLabels, ARoomWhollyUnderAStampIsLabelledFromOutsideWithALeader) {
    Headless::Model m;
    // The stamp's placement point lies 0.2 m outside the room's corner at (0, 0.5) in both
    // directions, so that its box reaches over the whole 0.8 by 0.5 m room and leaves no free spot
    // inside.
    RoomUnderStamp(m, Rectangle(0, 0, 0.8, 0.5), {-0.2, 0.7}, 0.25);
    Headless::RenderOptions options;
    options.scaleDenominator = 50;
    const std::string svg = Headless::RenderPlanSvg(m, 0, nullptr, options);
    const PlanReading::Plan plan = PlanReading::Read(svg);
    ASSERT_EQ(plan.stamps.size(), 1u);
    ASSERT_EQ(plan.rooms.size(), 1u);
    // The stamp covers the whole room.
    for (const API_Coord& c : plan.rooms[0].rings[0])
        EXPECT_TRUE(plan.stamps[0].Holds(c));
    EXPECT_EQ(PlanReading::Inspect(plan).underStamp, 0u);
    const std::regex leader(
        "<line class=\"room-leader\" x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" "
        "y2=\"([-0-9.]+)\"");
    std::smatch mt;
    // Must be fatal: the groups read below exist only after a match.
    ASSERT_TRUE(std::regex_search(svg, mt, leader));
    // From outside the stamp into the room.
    EXPECT_FALSE(plan.stamps[0].Holds({std::stod(mt[1]), std::stod(mt[2])}));
    EXPECT_TRUE(Headless::InsideRings(plan.rooms[0].rings, {std::stod(mt[3]), std::stod(mt[4])}));
    // The sheet also explains the leader in words; the apostrophe is escaped there as in any text
    // of the picture.
    EXPECT_NE(svg.find("a room&apos;s label beside it"), std::string::npos);
}

TEST(PlanLabels, TheCheckerSeesALabelUnderAStampAndLookalikeNeighbours) {
    // As the plans used to be drawn: the label at the centre, under the stamp; neighbours in close greens.
    const std::string svg =
        "<svg width=\"100mm\" viewBox=\"0 0 100 100\">\n"
        "<g class=\"room\" data-id=\"a\" data-top=\"1\">\n<path d=\"M0,0 L10,0 L10,10 L0,10 Z \" "
        "fill=\"#a0d0a0\"/>\n"
        "<text x=\"5.00\" y=\"5.00\" class=\"room-number\">1</text>\n</g>\n"
        "<g class=\"room\" data-id=\"b\" data-top=\"2\">\n<path d=\"M10,0 L20,0 L20,10 L10,10 Z \" "
        "fill=\"#a8d8a0\"/>\n<text x=\"15.00\" y=\"5.00\" class=\"room-number\">2</text>\n</g>\n"
        "<g class=\"stamp\" data-id=\"s\" data-top=\"1\">\n<rect x=\"2\" y=\"2\" width=\"6\" "
        "height=\"6\"/>\n</g>\n";
    // The stamp covers 2 to 8 both ways, so the anchor at (5, 5) is under it and the one at (15,
    // 5) is not. No wall is drawn, which leaves a reach of 0.05, but the rooms share the edge at x
    // = 10 and are neighbours at distance 0.
    const PlanReading::Findings f = PlanReading::Inspect(PlanReading::Read(svg));
    EXPECT_EQ(f.labels, 2u);
    EXPECT_EQ(f.underStamp, 1u);
    EXPECT_EQ(f.neighbourPairs, 1u);
    EXPECT_EQ(f.closeColours, 1u);
}

TEST(PlanGeometry, ThePoleIsThePointFarthestFromTheEdgesOfWhatIsLeft) {
    struct Case {
        const char* what;
        Headless::Region region;
        API_Coord pole;
        double clearance;
    };
    const Headless::Ring square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // In the L the pole (t, t) is t from the outer edges and sqrt(2) * (2 - t) from the inner
    // corner; setting them equal gives t = 1.1716. With the hole's corner at (3, 3) the same sum
    // gives 1.7574. The strip keeps x from 5 to 10, a 5 by 5 square with its centre at (7.5, 2.5).
    const Case cases[] = {
        {"a square", {{square}, {}, {}}, {5, 5}, 5},
        {"a strip less its left half",
         {{{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}, {{-1, -1, 5, 6}}, {}},
         {7.5, 2.5},
         2.5},
        // In the corner, as far from the outer edges as from the inner corner at (2, 2).
        {"an L", {{{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}}}, {}, {}}, {1.1716, 1.1716}, 1.1716},
        {"a square with a hole in the middle",
         {{square, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, {}, {}},
         {1.7574, 1.7574},
         1.7574},
        {"nothing left", {{square}, {{-1, -1, 11, 11}}, {}}, {5, 5}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Headless::Pole pole = Headless::FindPole(c.region, 0.001);
        EXPECT_NEAR(pole.clearance, c.clearance, 0.01);
        // When nothing is left the clearance is negative and the position means nothing, so it is
        // not compared.
        if (c.clearance > 0) {
            // Measures the clearance again at the returned point, so that the point and the
            // reported number cannot disagree.
            EXPECT_NEAR(c.region.Clearance(pole.at), c.clearance, 0.01);
            if (std::string(c.what) != "a square with a hole in the middle") { // any corner of it will do
                EXPECT_NEAR(pole.at.x, c.pole.x, 0.05);
                EXPECT_NEAR(pole.at.y, c.pole.y, 0.05);
            }
        }
    }
}

TEST(PlanColours, ThePaletteColoursDifferByAtLeastTwentyDeltaE) {
    // A reference pair: sRGB red and green are 170.6 apart in CIE76.
    EXPECT_NEAR(Headless::DeltaE76("#ff0000", "#00ff00"), 170.58, 0.05);
    EXPECT_EQ(Headless::DeltaE76("#77aadd", "#77aadd"), 0.0);
    const std::vector<std::string>& palette = Headless::UnitPalette();
    EXPECT_GE(palette.size(), 7u);
    // Starting j after i visits each pair once and keeps a colour from being compared with itself,
    // which would give 0.
    for (std::size_t i = 0; i < palette.size(); ++i)
        for (std::size_t j = i + 1; j < palette.size(); ++j)
            EXPECT_GE(Headless::DeltaE76(palette[i], palette[j]), 20.0) << palette[i] << " " << palette[j];
}

TEST(PlanColours, UnitsWithinAWallOfEachOtherAreNeighboursAndDiffer) {
    Headless::Model m;
    Headless::Element wall;
    wall.type = API_WallID;
    // This is the thickest wall, and so the largest gap across which two units count as
    // neighbours. The gaps below are exactly 0.25 m, so the limit itself must be included.
    wall.thickness = 0.25;
    m.Add(wall);
    // A, B and C side by side across 0.25 m walls; D across a 2 m corridor from A; B again upstairs over D.
    m.Add(Zone("a", 0, u"1", u"", &TopA, Rectangle(0, 0, 4, 4)));
    m.Add(Zone("b", 0, u"2", u"", &TopB, Rectangle(4.25, 0, 4, 4)));
    m.Add(Zone("c", 0, u"3", u"", &TopC, Rectangle(8.5, 0, 4, 4)));
    m.Add(Zone("d", 0, u"4", u"", &TopD, Rectangle(0, 6, 4, 4)));
    m.Add(Zone("b-up", 1, u"5", u"", &TopB, Rectangle(0, 6, 4, 4)));
    m.Add(Zone("d-up", 1, u"6", u"", &TopD, Rectangle(4.25, 6, 4, 4)));
    const Headless::UnitColouring colours = Headless::ColourUnits(m);
    using Tops = std::vector<std::u16string>;
    // C is 4.5 m from A and D is 2 m from it, so B alone is near. The lists are compared in order,
    // so they must come out sorted.
    EXPECT_EQ(colours.near.at(TopA), (Tops{TopB}));
    EXPECT_EQ(colours.near.at(TopB), (Tops{TopA, TopC, TopD})); // D on the upper story
    EXPECT_EQ(colours.near.at(TopD), (Tops{TopB}));
    for (const auto& [top, neighbours] : colours.near)
        for (const std::u16string& n : neighbours)
            EXPECT_GE(Headless::DeltaE76(colours.Of(top), colours.Of(n)), 20.0);
    // The same project, the same colours.
    EXPECT_EQ(Headless::ColourUnits(m).fill, colours.fill);
}

TEST(PlanColours, NeighboursAreFoundAmongManyRoomsAndAlongASliverThatCrossesTheSite) {
    // A storey of 20 x 20 small units 0.25 m apart (the usual wall reaches 0.3 m, a diagonal does not), and a
    // 100 m sliver along the first row, far larger than the rooms around it.
    Headless::Model m;
    std::vector<std::u16string> tops;
    tops.reserve(401);
    const auto top = [](int i, int j) {
        std::u16string id = u"T";
        for (char c : std::to_string(i * 20 + j))
            id.push_back(static_cast<char16_t>(c));
        return id;
    };
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            tops.push_back(top(i, j));
            m.Add(Zone("r" + std::to_string(i * 20 + j), 0, u"1", u"", &tops.back(),
                       Rectangle(1.25 * j, 1.25 * i, 1, 1)));
        }
    tops.push_back(u"SLIVER");
    m.Add(Zone("sliver", 0, u"2", u"", &tops.back(), Rectangle(-40, -0.5, 100, 0.25)));
    const Headless::UnitColouring colours = Headless::ColourUnits(m);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            std::vector<std::u16string> expected;
            for (const auto& [di, dj] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                if (i + di >= 0 && i + di < 20 && j + dj >= 0 && j + dj < 20) expected.push_back(top(i + di, j + dj));
            if (i == 0) expected.push_back(u"SLIVER");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(colours.near.at(top(i, j)), expected) << i << "," << j;
        }
    EXPECT_EQ(colours.near.at(u"SLIVER").size(), 20u);
    for (const auto& [unit, neighbours] : colours.near)
        for (const std::u16string& n : neighbours)
            EXPECT_NE(colours.Of(unit), colours.Of(n)); // the palette has colours enough for a grid
}

TEST(PlanColours, ARenamedUnitChangesTheColoursOfItsNeighbourhoodOnly) {
    // 30 x 30 units of one room each 0.25 m apart; one room in the middle is given a TOP ID of its own.
    Headless::Model m;
    std::vector<std::u16string> tops;
    tops.reserve(900);
    for (int k = 0; k < 900; ++k) {
        std::u16string id = u"TOP ";
        for (char c : std::to_string(k))
            id.push_back(static_cast<char16_t>(c));
        tops.push_back(id);
        m.Add(Zone("r" + std::to_string(k), 0, u"1", u"", &tops.back(), Rectangle(1.25 * (k % 30), 1.25 * (k / 30), 1, 1)));
    }
    const Headless::UnitColouring before = Headless::ColourUnits(m);
    m.Edit(m.FindById("r465")->guid).params = {Text("stApartmentId", u"NEW")};
    const Headless::UnitColouring after = Headless::ColourUnits(m);
    std::size_t changed = 0;
    for (const auto& [unit, fill] : after.fill)
        if (before.fill.count(unit) != 0 && before.fill.at(unit) != fill) ++changed;
    EXPECT_LE(changed, 12u) << "a new unit recolours its neighbourhood, not the building";
    for (const auto& [unit, neighbours] : after.near)
        for (const std::u16string& n : neighbours)
            EXPECT_NE(after.Of(unit), after.Of(n));
}

TEST(PlanColours, TheColouringKeptAcrossChangesLooksAgainOnlyAtTheStoriesThatChangedAndMatchesTheWhole) {
    // Two stories of four units in a row; units B and C meet upstairs as well.
    Headless::Model m;
    const std::u16string tops[] = {TopA, TopB, TopC, TopD};
    for (short story = 0; story < 2; ++story)
        for (int k = 0; k < 4; ++k)
            m.Add(Zone("z" + std::to_string(story) + std::to_string(k), story, u"1", u"", &tops[k],
                       Rectangle(4.25 * k, 0, 4, 4)));
    Headless::UnitColourCache cache;
    std::map<short, std::uint64_t> keys = {{0, 1}, {1, 1}};
    EXPECT_EQ(cache.Colour(m, keys).fill, Headless::ColourUnits(m).fill);
    // Downstairs D moves away from C: D keeps C as a neighbour through the upper story alone.
    const API_Guid moved = m.FindById("z03")->guid;
    m.Edit(moved).polygon = Rectangle(30, 0, 4, 4);
    keys[0] = 2;
    const Headless::UnitColouring kept = cache.Colour(m, keys);
    const Headless::UnitColouring whole = Headless::ColourUnits(m);
    EXPECT_EQ(kept.fill, whole.fill);
    EXPECT_EQ(kept.near, whole.near);
    EXPECT_EQ(kept.near.at(TopD), (std::vector<std::u16string>{TopC}));
    // Upstairs given up: its units and neighbours go with it.
    for (int k = 0; k < 4; ++k)
        m.Delete(m.FindById("z1" + std::to_string(k))->guid);
    keys.erase(1);
    EXPECT_EQ(cache.Colour(m, keys).near, Headless::ColourUnits(m).near);
    EXPECT_TRUE(cache.Colour(m, keys).near.at(TopD).empty());
}

TEST(PlanLabels, ARoomWithoutAnOutlineIsLabelledAtItsPosition) {
    // As imported spaces without a footprint are: a position and nothing to fill.
    for (const bool stampOver : {false, true}) {
        SCOPED_TRACE(stampOver ? "a stamp over the position" : "nothing over it");
        Headless::Model m;
        RoomUnderStamp(m, Rectangle(0, 0, 4, 4), stampOver ? API_Coord{5.5, 3.2} : API_Coord{0.2, 3.8}, 0.25);
        Element hall = Zone("hall", 0, u"2.01", u"Hallway", &TopB, Rectangle(0, 0, 1, 1));
        // The rectangle was only there to satisfy the helper; without an outline the label can
        // rely on nothing but the position.
        hall.polygon.clear();
        hall.pos = {6, 3};
        m.Add(hall);
        Headless::RenderOptions options;
        options.scaleDenominator = 50;
        const std::string svg = Headless::RenderPlanSvg(m, 0, nullptr, options);
        const PlanReading::Plan plan = PlanReading::Read(svg);
        EXPECT_EQ(PlanReading::Inspect(plan).underStamp, 0u);
        // A leader is expected exactly when the stamp covers the position, since only then must
        // the label move away from it.
        EXPECT_EQ(svg.find("room-leader") != std::string::npos, stampOver);
        const std::regex number("<text x=\"([-0-9.]+)\" [^>]*class=\"room-number\"[^>]*>2.01<");
        std::smatch at;
        ASSERT_TRUE(std::regex_search(svg, at, number));
        // 40 + 6 m at 1:50 from the left edge of the drawing.
        if (!stampOver) {
            EXPECT_NEAR(std::stod(at[1]), 40 + 6 * Headless::PxPerMetre(50), 0.01);
        }
    }
}
