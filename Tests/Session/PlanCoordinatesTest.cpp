// PlanCoordinatesTest.cpp - a plan is never drawn from a coordinate it cannot draw: it names the element.
#include <gtest/gtest.h>

#include "RenderTestModel.hpp"
#include "Support/TestFolder.hpp"

#include "PlanCoordinates.hpp"
#include "Render.hpp"

#include <filesystem>
#include <functional>
#include <limits>
#include <unistd.h>

using namespace RenderTest;

namespace {

// Spoils one coordinate or size of an element in a small project and checks that both ways of
// rendering refuse it. RenderPlanSvg answers with a small picture that holds the message,
// RenderPlans with false and an error text, and both name the element and the value. Each case
// builds a new project, so a spoiled value cannot reach the next one.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Looks through the elements by id and takes only the match through Edit, to change it in place.
// An id that no element has throws, so a mistyped case fails instead of testing nothing.
Headless::Element& Find(Headless::Model& m, const std::string& id) {
    for (const API_Guid& g : m.AllElements())
        if (m.Find(g)->id == id) return m.Edit(g);
    throw std::runtime_error(id);
}

struct BadCoordinate {
    const char* name;
    std::function<void(Headless::Model&)> spoil;
    const char* says;
};

class PlanOfABadCoordinate : public ::testing::TestWithParam<BadCoordinate> {};

TEST_P(PlanOfABadCoordinate, SaysWhichElementAndWritesNoPlan) {
    Project p;
    Build(p);
    GetParam().spoil(p.model);
    const std::string svg = Headless::RenderPlanSvg(p.model, 0, &p.palette, {});
    EXPECT_NE(svg.find("viewBox=\"0 0 800 120\""), std::string::npos) << svg;
    std::string shown = GetParam().says; // as the picture's text holds it
    // Each round searches from the beginning and the loop ends when no quote is left, which works
    // because the replacement holds no quote itself.
    for (std::size_t at; (at = shown.find('"')) != std::string::npos;)
        shown.replace(at, 1, "&quot;");
    for (std::size_t at; (at = shown.find('\'')) != std::string::npos;)
        shown.replace(at, 1, "&apos;");
    EXPECT_NE(svg.find("The plan cannot be drawn: the plan of story 0 cannot be drawn: "), std::string::npos);
    EXPECT_NE(svg.find(shown), std::string::npos) << svg;

    const auto dir = Support::TestFolder() / "plans";
    std::string error;
    EXPECT_FALSE(Headless::RenderPlans(p.model, &p.palette, dir.string(), {}, nullptr, &error));
    EXPECT_EQ(error.rfind("the plan of story 0 cannot be drawn: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    // Story 1 can be drawn, as the last check shows, yet the failure of story 0 keeps its file
    // from being written too.
    EXPECT_FALSE(std::filesystem::exists(dir / "plan-1.svg"))
        << "no plan is written when one cannot be drawn";
    // The other story draws as ever.
    EXPECT_NE(Headless::RenderPlanSvg(p.model, 1, &p.palette, {}).find("Studio"), std::string::npos);
}

// Messages count polygon points from 1, so the spoiled polygon[2] is "point 3", with its untouched
// y of 5 beside the nan. 1e300 is finite and is refused by the limit of 1e9 m instead.
INSTANTIATE_TEST_SUITE_P(
    Coordinates, PlanOfABadCoordinate,
    ::testing::Values(
        BadCoordinate{"ZoneNaN", [](Headless::Model& m) { Find(m, "living").polygon[2].x = NaN; },
                      "zone \"living\": polygon point 3 is (nan, 5), not a finite coordinate"},
        BadCoordinate{"ZoneInfinitePosition", [](Headless::Model& m) { Find(m, "bath").pos.y = Inf; },
                      "zone \"bath\": position is (4, inf), not a finite coordinate"},
        BadCoordinate{"WallEnd", [](Headless::Model& m) { Find(m, "wall").wallEnd.x = -Inf; },
                      "wall \"wall\": end is (-inf, 0)"},
        BadCoordinate{"WallThickness", [](Headless::Model& m) { Find(m, "wall").thickness = NaN; },
                      "wall \"wall\": thickness is nan"},
        BadCoordinate{"StampFarAway", [](Headless::Model& m) { Find(m, "stamp-a").begC.x = 1e300; },
                      "stamp \"stamp-a\": placement point is (1e+300, 1), past the plan's limit of 1e9 m"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
