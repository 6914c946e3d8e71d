// RingTest.cpp - the ring area and centroid, near the origin and at national-grid and UTM distances.
#include "Ring.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct P {
    double x = 0.0;
    double y = 0.0;
};

// Takes the ring by value, so the shared LShape stays as it is.
std::vector<P> Shifted(std::vector<P> ring, double dx, double dy) {
    for (P& p : ring) p.x += dx, p.y += dy;
    return ring;
}

// An L-shaped room of 7.5 m x 5 m less a 2.5 m x 2 m corner: 32.5 m2, centre of area worked out by hand.
const std::vector<P> LShape = {{0, 0}, {7.5, 0}, {7.5, 3}, {5, 3}, {5, 5}, {0, 5}};
constexpr double LArea = 32.5;
// The L is cut into a 7.5 x 3 rectangle centred at (3.75, 1.5) and a 5 x 2 one centred at (2.5,
// 4). Weighting by area gives about (3.365, 2.269).
const P LCentre = {(7.5 * 3 * 3.75 + 5 * 2 * 2.5) / LArea, (7.5 * 3 * 1.5 + 5 * 2 * 4) / LArea};

TEST(Ring, AreaAndCentreKeepTheirPrecisionFarFromTheOrigin) {
    const struct {
        const char* where;
        double dx, dy;
    } places[] = {
        {"at the origin", 0, 0},
        {"at 100 km", 100e3, 0},
        {"at a national grid point", 155e3, 463e3},
        {"at UTM coordinates", 500e3, 5500e3},
    };
    // At the UTM place a product of two raw coordinates is about 2.75e12, where neighbouring
    // doubles lie about 0.0005 apart. An area summed from such products could not be relied on to
    // meet the 1e-6 tolerance.
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        const std::vector<P> ring = Shifted(LShape, place.dx, place.dy);
        EXPECT_NEAR(Headless::Geometry::Area(ring), LArea, 1e-6);
        std::optional<P> centre = Headless::Geometry::Centroid<P>(ring);
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->x - place.dx, LCentre.x, 1e-6);
        EXPECT_NEAR(centre->y - place.dy, LCentre.y, 1e-6);
    }
}

TEST(Ring, DirectionSignsTheAreaAndAClosingPointAddsNothing) {
    // LShape runs counter-clockwise, which gives the positive sign; reading it backwards gives the
    // negative.
    std::vector<P> clockwise(LShape.rbegin(), LShape.rend());
    EXPECT_DOUBLE_EQ(Headless::Geometry::SignedArea(LShape), LArea);
    EXPECT_DOUBLE_EQ(Headless::Geometry::SignedArea(clockwise), -LArea);
    std::vector<P> closed = LShape;
    closed.push_back(LShape.front());
    EXPECT_DOUBLE_EQ(Headless::Geometry::Area(closed), LArea);
}

TEST(Ring, RingsWithoutAreaHaveTheMeanOfTheirPointsAsCentre) {
    // Without points there is no mean either, so the result is empty.
    EXPECT_FALSE(Headless::Geometry::Centroid<P>(std::vector<P>{}));
    EXPECT_EQ(Headless::Geometry::Area(std::vector<P>{{1, 1}, {2, 2}}), 0.0);
    // Three points on one line enclose no area to divide by; the mean of the offsets 0, 4 and 2 is
    // 2.
    std::optional<P> line = Headless::Geometry::Centroid<P>(std::vector<P>{{500e3, 0}, {500e3 + 4, 0}, {500e3 + 2, 0}});
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->x, 500e3 + 2);
    EXPECT_DOUBLE_EQ(line->y, 0);
}

} // namespace
