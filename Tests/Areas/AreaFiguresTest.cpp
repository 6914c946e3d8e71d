// AreaFiguresTest.cpp - the shipped profiles' figures for rooms of every class, heights on both sides of each
// band, balconies under the default and the half setting, and the sums of a unit.
#include "AreaFigures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Headless {
namespace {

// Returns a copy the caller may alter, as the rounding test does, without affecting other tests. A
// failed load is reported with its reason, but the profile is still returned, because a fatal
// check cannot be used in a function with a return value.
AreaProfile Shipped(const std::string& name) {
    AreaProfile p;
    std::string problem;
    EXPECT_TRUE(LoadAreaProfile(name, &p, &problem)) << problem;
    return p;
}

AreaRoom Room(const std::string& code, double area, std::optional<double> height = 2.6,
              std::optional<std::string> top = std::string("TOP 1")) {
    AreaRoom r;
    r.categoryCode = code;
    // The three middle areas are equal and the first is larger by 1, so a figure taken from the
    // wrong first area would be off by at least a visible amount wherever the room counts in full.
    r.areas = {area + 1.0, area, area, area, 0.0};
    r.height_m = height;
    r.top = top;
    return r;
}

// One room under one profile with the result expected for it. Counted rooms enter the unit's
// total, rooms listed apart have a figure of their own beside it, and rooms not counted have a
// weight of zero and no figure name.
struct Case {
    const char* profile;
    double balconyWeight; // 0: the profile's default
    const char* code;
    double area;
    std::optional<double> height;
    double weighted; // the figure, to the cent
    Listing listing;
    const char* figure;
};

// A weight of zero and not being counted are different results: the hall at 0.99 m gives 0.00 but
// is still listed as living area, while the cellar is not listed at all. Limits belong to the
// higher band, so 2.00 m counts in full and 1.00 m by half. For the winter garden entry, half of
// 9.01 is 4.505, which becomes 4.51.
const Case Cases[] = {
    // German living area: rooms by clear height, on both sides of 1 m and 2 m.
    {"woflv", 0, "LIV", 20.00, 2.50, 20.00, Listing::Counted, "living"},
    {"woflv", 0, "LIV", 10.00, 2.00, 10.00, Listing::Counted, "living"},
    {"woflv", 0, "BED", 10.00, 1.9996, 10.00, Listing::Counted, "living"}, // 2.000 m as measured, to the mm
    {"woflv", 0, "BED", 10.00, 1.99, 5.00, Listing::Counted, "living"},
    {"woflv", 0, "KIT", 8.35, 1.00, 4.18, Listing::Counted, "living"}, // 4.175 half away from zero
    {"woflv", 0, "HALL", 8.35, 0.99, 0.00, Listing::Counted, "living"},
    {"woflv", 0, "LIV", 12.34, std::nullopt, 12.34, Listing::Counted, "living"}, // no height: full
    {"woflv", 0, "BAL", 7.30, 2.6, 1.83, Listing::Counted, "living"},   // a quarter of 7.30 = 1.825
    {"woflv", 0.5, "BAL", 7.30, 2.6, 3.65, Listing::Counted, "living"}, // the project's half
    {"woflv", 0.5, "LOG", 5.55, 2.6, 2.78, Listing::Counted, "living"}, // 2.775
    {"woflv", 0, "TER", 14.02, std::nullopt, 3.51, Listing::Counted, "living"}, // 3.505
    {"woflv", 0, "WG", 9.01, 2.6, 4.51, Listing::Counted, "living"},
    {"woflv", 0, "CEL", 6.00, 2.2, 0.00, Listing::NotCounted, ""},
    {"woflv", 0, "SHOP", 85.00, 3.5, 0.00, Listing::NotCounted, ""},
    {"woflv", 0, "STAIR", 18.00, 3.0, 0.00, Listing::NotCounted, ""},
    // Austrian usable area: no height rule; balconies, loggias and accessory parts apart.
    {"oenorm-b1800", 0, "LIV", 10.00, 0.99, 10.00, Listing::Counted, "usable"},
    {"oenorm-b1800", 0, "BATH", 4.37, 2.4, 4.37, Listing::Counted, "usable"},
    {"oenorm-b1800", 0, "SHOP", 85.00, 3.5, 85.00, Listing::Counted, "usable"},
    {"oenorm-b1800", 0, "BAL", 7.30, 2.6, 7.30, Listing::Apart, "outdoor"},
    {"oenorm-b1800", 0, "LOG", 5.55, 2.6, 5.55, Listing::Apart, "outdoor"},
    {"oenorm-b1800", 0, "CEL", 6.12, 2.2, 6.12, Listing::Apart, "accessory"},
    {"oenorm-b1800", 0, "STAIR", 18.00, 3.0, 0.00, Listing::NotCounted, ""},
    // DIN 277: every room into its group, whatever its height.
    {"din277", 0, "LIV", 10.00, 0.99, 10.00, Listing::Counted, "NUF1"},
    {"din277", 0, "BAL", 7.30, 2.6, 7.30, Listing::Counted, "NUF1"},
    {"din277", 0, "KIT", 8.35, 2.6, 8.35, Listing::Counted, "NUF3"},
    {"din277", 0, "CEL", 6.12, 2.2, 6.12, Listing::Counted, "NUF4"},
    {"din277", 0, "SHOP", 85.00, 3.5, 85.00, Listing::Counted, "NUF4"},
    {"din277", 0, "WC", 1.80, 2.4, 1.80, Listing::Counted, "NUF7"},
    {"din277", 0, "TECH", 9.40, 2.4, 9.40, Listing::Counted, "TF"},
    {"din277", 0, "STAIR", 18.00, 3.0, 18.00, Listing::Counted, "VF"},
    {"din277", 0, "HALL", 6.25, 2.6, 6.25, Listing::Counted, "VF"},
};

TEST(AreaFigures, EachShippedProfileWeighsEachClassOfRoomAsItsRuleSays) {
    for (const Case& c : Cases) {
        // Loaded anew for each case, so that a balcony weight set for one does not carry over to
        // the next.
        AreaProfile p = Shipped(c.profile);
        std::string problem;
        if (c.balconyWeight != 0) {
            ASSERT_TRUE(ApplyAreaSetting(&p, "balcony-weight", c.balconyWeight, &problem));
        }
        const AreaRoom room = Room(c.code, c.area, c.height);
        const RoomFigure f = FigureOfRoom(p, room);
        SCOPED_TRACE(std::string(c.profile) + " " + c.code + " " + std::to_string(c.area));
        // Compared as whole hundredths, so that tiny differences in binary fractions do not
        // matter: 4.18 is compared as 418.
        EXPECT_EQ(std::lround(f.weighted_m2 * 100), std::lround(c.weighted * 100));
        EXPECT_EQ(f.Listed(), c.listing);
        // The null test keeps a missing class from being read; the check after it then reports
        // that as a failure.
        EXPECT_EQ(f.areaClass == nullptr ? "" : f.areaClass->figure, c.figure);
        // Rooms that are not counted must have a class with a rule text too, so that their absence
        // from the total can be explained.
        EXPECT_FALSE(f.areaClass == nullptr || f.areaClass->rule.empty());
    }
}

TEST(AreaFigures, AUnitsSumsAddItsRoundedRoomsAndListApartFiguresBeside) {
    // The bedroom at 1.5 m falls into the half band of the German profile, and the staircase has
    // no TOP, so it belongs to no unit.
    const std::vector<AreaRoom> rooms = {Room("LIV", 24.31), Room("BED", 12.05, 1.5), Room("KIT", 7.77),
                                         Room("BAL", 7.30), Room("CEL", 6.12, 2.2),
                                         Room("STAIR", 20.0, 3.0, std::nullopt)};
    const std::vector<AreaUnit> units = UnitsOf(rooms);
    ASSERT_EQ(units.size(), 1u);
    // Six rooms go in and five belong to the unit; the staircase is found among the common rooms
    // instead.
    ASSERT_EQ(units[0].rooms.size(), 5u);
    EXPECT_EQ(CommonRooms(rooms).size(), 1u);

    const AreaSums german = SumRooms(Shipped("woflv"), units[0].rooms);
    // Each room is rounded before adding: 24.31 + 6.03 + 7.77 + 1.83 gives 39.94. The cellar adds
    // nothing under this profile.
    EXPECT_DOUBLE_EQ(german.total_m2, 24.31 + 6.03 + 7.77 + 1.83); // 6.025 and 1.825 half away from zero
    // The living room and the bedroom; the kitchen is not counted as a habitable room.
    EXPECT_EQ(german.habitableRooms, 2);

    const AreaSums austrian = SumRooms(Shipped("oenorm-b1800"), units[0].rooms);
    // Height plays no part here, so the bedroom counts in full: 24.31 + 12.05 + 7.77. The balcony
    // and the cellar appear only in their own figures.
    EXPECT_DOUBLE_EQ(austrian.total_m2, 44.13);
    EXPECT_DOUBLE_EQ(austrian.byFigure.at("outdoor"), 7.30);
    EXPECT_DOUBLE_EQ(austrian.byFigure.at("accessory"), 6.12);
    EXPECT_DOUBLE_EQ(austrian.byEnclosure.at("c"), 7.30);

    const AreaSums din = SumRooms(Shipped("din277"), units[0].rooms);
    EXPECT_DOUBLE_EQ(din.byFigure.at("NUF1"), 24.31 + 12.05 + 7.30);
    EXPECT_DOUBLE_EQ(din.byEnclosure.at("S"), 7.30);
    // All five rooms count in full under this profile: the 44.13 from above plus 7.30 for the
    // balcony and 6.12 for the cellar.
    EXPECT_DOUBLE_EQ(din.total_m2, 57.55);
}

TEST(AreaFigures, RoundingModesAndPlaces) {
    // 1.825 has no finite binary form, so a plain rounding of the stored value could fall to
    // either side; the result must still be that of the decimal tie.
    EXPECT_DOUBLE_EQ(RoundArea(1.825, 2, RoundingMode::HalfAwayFromZero), 1.83);
    // Away from zero means that a negative value grows in size, so the result mirrors the positive
    // one.
    EXPECT_DOUBLE_EQ(RoundArea(-1.825, 2, RoundingMode::HalfAwayFromZero), -1.83);
    EXPECT_DOUBLE_EQ(RoundArea(1.829, 2, RoundingMode::Down), 1.82);
    EXPECT_DOUBLE_EQ(RoundArea(2.775, 1, RoundingMode::HalfAwayFromZero), 2.8);

    // Rounded once per sum, three quarter-weighted balconies of 1.825 make 5.475, 5.48; per room 5.49.
    AreaProfile p = Shipped("woflv");
    const std::vector<AreaRoom> rooms = {Room("BAL", 7.30), Room("BAL", 7.30), Room("BAL", 7.30)};
    const std::vector<const AreaRoom*> all = {&rooms[0], &rooms[1], &rooms[2]};
    // Rounding by room, the profile's own setting, gives 3 times 1.83.
    EXPECT_DOUBLE_EQ(SumRooms(p, all).total_m2, 5.49);
    p.roundAt = RoundingPlace::Sum;
    EXPECT_DOUBLE_EQ(SumRooms(p, all).total_m2, 5.48);
}

TEST(AreaFigures, UnitsComeInStoreyAndNumberOrderAndMixByRoomsAndArea) {
    std::vector<AreaRoom> rooms;
    auto add = [&](const char* top, short story, const char* code, double area) {
        AreaRoom r = Room(code, area, 2.6, std::string(top));
        r.story = story;
        rooms.push_back(r);
    };
    // The units are added out of order on purpose of the check: the expected sequence differs from
    // both the order of entry and the order of the text.
    add("TOP 10", 1, "LIV", 45);
    add("TOP 2", 1, "LIV", 20);
    add("TOP 2", 1, "BED", 14);
    add("TOP 2", 0, "CEL", 5); // a cellar compartment downstairs: TOP 2 still counts on storey 1
    add("SHOP 1", 0, "SHOP", 80);
    const std::vector<AreaUnit> units = UnitsOf(rooms);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].top, "SHOP 1");
    EXPECT_EQ(units[1].top, "TOP 2");
    // The living room and bedroom on storey 1 make 34 against 5 in the cellar below, so the lower
    // storey does not decide where the unit belongs.
    EXPECT_EQ(units[1].mainStory, 1);
    EXPECT_EQ(units[1].stories, (std::vector<short>{0, 1}));
    // The number is compared as a number: as text, "TOP 10" would come before "TOP 2".
    EXPECT_EQ(units[2].top, "TOP 10");

    const UnitMix mix = MixOf(Shipped("woflv"), units);
    EXPECT_EQ(mix.units.at(BuildingStory), 3);
    // BuildingStory is the key for the sums of the whole building. TOP 10 has one habitable room
    // and takes the first place, TOP 2 has two and takes the second, and the shop, which has none,
    // falls into the last.
    EXPECT_EQ(mix.byRooms.at(BuildingStory), (std::vector<int>{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(mix.byArea.at(BuildingStory), (std::vector<int>{1, 1, 0, 0, 0, 1})); // 34 m² and 45 m²
    // Storey 1 leaves out the shop, which is on storey 0, while TOP 2 is counted here once in
    // spite of its cellar.
    EXPECT_EQ(mix.byRooms.at(1), (std::vector<int>{1, 1, 0, 0, 0, 0}));
}

} // namespace
} // namespace Headless
