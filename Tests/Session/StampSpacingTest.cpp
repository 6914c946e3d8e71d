// StampSpacingTest.cpp - stamps of a dense storey drawn apart: boxes that would cover each other are moved
// onto leaders, their placement points stay, and no room label ends up under a stamp.
#include <gtest/gtest.h>

#include "PlanReading.hpp"
#include "RenderTestModel.hpp"
#include "StampSpacing.hpp"

#include <regex>

using namespace RenderTest;

TEST(StampSpacing, BoxesThatWouldCoverEachOtherAreMovedToTheNearestFreePlace) {
    const Headless::Rect bounds{0, 0, 1e9, 1e9};
    // Three boxes on one point, and one far away that stays.
    const std::vector<Headless::Rect> boxes = {
        {100, 100, 200, 150}, {100, 100, 200, 150}, {120, 110, 220, 160}, {900, 900, 950, 950}};
    const std::vector<Headless::Rect> drawn = Headless::SeparateStampBoxes(boxes, bounds, 4);
    ASSERT_EQ(drawn.size(), boxes.size());
    EXPECT_EQ(drawn[0].minX, 100); // the first stays where it stands
    EXPECT_EQ(drawn[0].minY, 100);
    EXPECT_EQ(drawn[3].minX, 900);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_DOUBLE_EQ(drawn[i].maxX - drawn[i].minX, boxes[i].maxX - boxes[i].minX) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(drawn[i].Overlaps(drawn[j])) << i << " covers " << j;
    }
    // The second goes just below the first (the nearest side), 4 px clear.
    EXPECT_EQ(drawn[1].minX, 100);
    EXPECT_EQ(drawn[1].minY, 154);
    // Nothing is moved above the bounds' top.
    const std::vector<Headless::Rect> top =
        Headless::SeparateStampBoxes({{10, 10, 60, 40}, {10, 10, 60, 40}}, {5, 5, 1e9, 1e9}, 4);
    EXPECT_GE(top[1].minY, 5);
}

TEST(StampSpacing, APlanDrawsStampsOfOnePointApartOnLeadersFromTheirDot) {
    Headless::Model m;
    Headless::LibraryPart stamp;
    stamp.index = 1;
    stamp.unId = "{013BD535-32AB-49CE-AAD9-580F3229FDAC}";
    m.library.push_back(stamp);
    const std::u16string a = u"A", b = u"B", c = u"C";
    m.Add(Zone("ra", 0, u"1", u"Room", &a, Rectangle(0, 0, 3, 3)));
    m.Add(Zone("rb", 0, u"2", u"Room", &b, Rectangle(3, 0, 6, 3)));
    m.Add(Zone("rc", 0, u"3", u"Room", &c, Rectangle(0, 3, 6, 6)));
    for (const char* top : {"A", "B", "C"})
        m.Add(Label(std::string("stamp-") + top, 0, 1, {2.9, 3.1},
                    StampParams(std::u16string(1, static_cast<char16_t>(top[0])), {-2}, {u"Area"}, {1},
                                {9, 9, 9, 9})));
    Headless::RenderOptions options;
    options.scaleDenominator = 50;
    const std::string svg = Headless::RenderPlanSvg(m, 0, nullptr, options);
    const PlanReading::Plan plan = PlanReading::Read(svg);
    ASSERT_EQ(plan.stamps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(plan.stamps[i].Overlaps(plan.stamps[j])) << i << " covers " << j;
    EXPECT_EQ(PlanReading::Inspect(plan).underStamp, 0u);
    // Every dot is the placement point; two boxes hang on leaders from it.
    const std::regex dot("<circle cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\" r=\"2.5\"");
    std::vector<std::pair<std::string, std::string>> dots;
    for (std::sregex_iterator it(svg.begin(), svg.end(), dot), end; it != end; ++it)
        dots.emplace_back((*it)[1], (*it)[2]);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0], dots[1]);
    EXPECT_EQ(dots[1], dots[2]);
    std::size_t leaders = 0;
    for (std::size_t at = svg.find("class=\"stamp-leader\""); at != std::string::npos;
         at = svg.find("class=\"stamp-leader\"", at + 1))
        ++leaders;
    EXPECT_EQ(leaders, 2u);
    EXPECT_NE(svg.find("a stamp drawn beside its placement point"), std::string::npos);
}
