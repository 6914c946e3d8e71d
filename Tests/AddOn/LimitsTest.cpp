// LimitsTest.cpp - the add-on at the limits of its inputs: TOP IDs at and past the host's capacity,
// non-BMP and lone-surrogate texts, NaN and infinite areas, empty projects and a huge category count.
#include "Support/AddOnFixture.hpp"

#include <cmath>
#include <cstring>
#include <limits>

using namespace FlatcardTest;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr std::size_t Capacity = API_AddParStrLen - 1; // code units of a text parameter, terminator aside

class LimitsTest : public AddOnFixture {
protected:
    // Runs the creation command on the current floor; the stamps made, in creation order.
    static std::vector<API_Guid> Create() {
        GS::HashSet<API_Guid> inconsistent, wrong;
        EXPECT_EQ(CreateFlatcardsForAllOnFloorOrSelected(inconsistent, wrong), NoError);
        return Labels();
    }

    static std::u16string TopIdOf(const API_Guid& stamp) { return StampParam(stamp, "fc_apartmentId")->text; }

    // After a whole update the stamp is still right: not wrong, and linked both ways to all rooms.
    static void ExpectUpdateKeeps(const API_Guid& stamp, const std::vector<API_Guid>& rooms) {
        GS::HashSet<API_Guid> wrong, inconsistent;
        EXPECT_EQ(UpdateAllStamps(wrong, inconsistent), NoError);
        EXPECT_FALSE(wrong.Contains(stamp));
        EXPECT_EQ(LinksOf(stamp), rooms);
        for (const API_Guid& room : rooms)
            EXPECT_TRUE(LinkedBothWays(stamp, room));
    }
};

std::u16string Repeat(std::size_t count, char16_t unit = u'A') {
    return std::u16string(count, unit);
}

struct TopIdCase {
    const char* name;
    std::u16string roomTopId; // as the model holds it
    std::u16string stampTopId;
};

class TopIdCapacity : public LimitsTest, public ::testing::WithParamInterface<TopIdCase> {};

// The model may hold longer texts than a project file lets in; the host hands the add-on at most its
// capacity, cut before a surrogate pair rather than through it, and the stamp carries exactly that.
TEST_P(TopIdCapacity, StampCarriesTheTopIdAsTheHostHandsItOver) {
    const API_Guid room = AddRoom(GetParam().roomTopId);
    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(TopIdOf(stamps[0]), GetParam().stampTopId);
    ExpectUpdateKeeps(stamps[0], {room});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopIdCapacity,
    ::testing::Values(TopIdCase{"AtCapacity", Repeat(Capacity), Repeat(Capacity)},
                      TopIdCase{"OneOver", Repeat(Capacity + 1), Repeat(Capacity)},
                      TopIdCase{"FarOver", Repeat(10000), Repeat(Capacity)},
                      TopIdCase{"PairEndsAtCapacity", Repeat(Capacity - 2) + u"\U0001F3E0",
                                Repeat(Capacity - 2) + u"\U0001F3E0"},
                      TopIdCase{"PairAcrossCapacity", Repeat(Capacity - 1) + u"\U0001F3E0",
                                Repeat(Capacity - 1)},
                      TopIdCase{"Empty", u"", u""}),
    [](const ::testing::TestParamInfo<TopIdCase>& info) { return std::string(info.param.name); });

TEST_F(LimitsTest, TopIdsDifferingOnlyPastTheCapacityAreOneTop) {
    const API_Guid a = AddRoom(Repeat(Capacity) + u"1"), b = AddRoom(Repeat(Capacity) + u"2");
    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(LinksOf(stamps[0]), (std::vector<API_Guid>{a, b}));
}

// Texts are UTF-16 code units to the add-on: non-BMP characters and lone surrogates group, compare and
// travel into the stamp exactly, each its own TOP.
TEST_F(LimitsTest, NonBmpAndLoneSurrogateTopIdsAreTopsOfTheirOwn) {
    const std::vector<std::u16string> ids = {u"TOP \U0001F3E0", u"TOP \xD83C", u"TOP \xDFE0",
                                             u"\xDC00\xD800"};
    std::vector<API_Guid> rooms;
    for (const std::u16string& id : ids)
        rooms.push_back(AddRoom(id));
    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(TopIdOf(stamps[i]), ids[i]) << i;
        ExpectUpdateKeeps(stamps[i], {rooms[i]});
    }
}

struct AreaCase {
    const char* name;
    std::array<double, 5> areas;
    bool consistent;
};

class AreaLimits : public LimitsTest, public ::testing::WithParamInterface<AreaCase> {};

// The check follows the comparisons as IEEE doubles make them: a NaN never satisfies an order, so a room
// with a NaN area (or with infinities whose difference is NaN) is inconsistent. The stamp carries the
// areas unchanged, and a room with any non-zero area (NaN counts) puts its category on a line.
TEST_P(AreaLimits, CheckAndStampContentTakeTheAreasAsTheyAre) {
    RoomPlan plan;
    plan.topId.emplace(1, u'A');
    plan.areas = GetParam().areas;
    const API_Guid room = AddRoom(plan);

    GS::HashSet<API_Guid> inconsistent;
    EXPECT_EQ(CheckRooms({room}, inconsistent), GetParam().consistent ? NoError : FC_ERR_INCONSISTENT_ROOMS);
    EXPECT_EQ(inconsistent.Contains(room), !GetParam().consistent);

    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 1u);
    const std::optional<Headless::ParamValue> areas = StampParam(stamps[0], "fc_roomAreasInTop");
    ASSERT_EQ(areas->reals.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const double expected = GetParam().areas[k];
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(areas->reals[k])) << k;
        else
            EXPECT_EQ(areas->reals[k], expected) << k;
    }
    EXPECT_EQ(StampParam(stamps[0], "fc_lines")->reals, std::vector<double>{1.0});
}

INSTANTIATE_TEST_SUITE_P(Cases, AreaLimits,
                         ::testing::Values(AreaCase{"NaNArea", {NaN, 10, 10, 10, 0}, false},
                                           AreaCase{"AllNaN", {NaN, NaN, NaN, NaN, NaN}, false},
                                           AreaCase{"InfiniteGross", {Inf, 10, 10, 10, 0}, true},
                                           AreaCase{"InfiniteGrossAndNet", {Inf, Inf, 10, 10, 0}, false},
                                           AreaCase{"NegativeInfiniteLast", {10, 10, 10, -Inf, 0}, true},
                                           AreaCase{"Largest", {1e308, 1e308, 1e308, 1e308, 1e308}, true}),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LimitsTest, AnEmptyProjectGivesNothingToDoAndNoMessage) {
    TheModel().zoneCategories.clear();
    TheModel().zoneCategoryCount = 0;
    EXPECT_TRUE(Create().empty());
    GS::HashSet<API_Guid> wrong, inconsistent;
    EXPECT_EQ(UpdateAllStamps(wrong, inconsistent), NoError);
    EXPECT_EQ(CheckAllRooms(inconsistent), NoError);
    EXPECT_TRUE(wrong.IsEmpty());
    EXPECT_TRUE(inconsistent.IsEmpty());
    int count = -1;
    EXPECT_EQ(CountFlatcards(count), NoError);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(TheHost().transcript.OfKind("alert").empty());
}

// The project file's highest category index: every index below it is asked for and written, free or not.
TEST_F(LimitsTest, TheHighestCategoryIndexSizesTheCategoryTables) {
    constexpr API_AttributeIndex Highest = 1 << 20;
    AddZoneCategory(Highest, u"X", "Last");
    AddRoom(u"A");
    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 1u);
    const std::optional<Headless::ParamValue> exists = StampParam(stamps[0], "fc_ZoneCatExists");
    ASSERT_EQ(exists->dim1, Highest);
    ASSERT_EQ(exists->reals.size(), static_cast<std::size_t>(Highest));
    EXPECT_EQ(exists->reals.back(), 1.0);
    EXPECT_EQ(exists->reals[Highest - 2], 0.0);
    const std::optional<Headless::ParamValue> codes = StampParam(stamps[0], "fc_ZoneCatCodes");
    ASSERT_EQ(codes->texts.size(), static_cast<std::size_t>(Highest));
    EXPECT_EQ(codes->texts.back(), u"X");
}

// Parameter names hold API_NameLen - 1 characters and a terminator; a record whose name fills the whole
// field is read as exactly its API_NameLen characters, never past them.
TEST_F(LimitsTest, ParameterNamesAtAndPastTheirField) {
    const std::string atLimit(API_NameLen - 1, 'n');
    ParamMemo memo({TextParam(atLimit, u"kept"), TextParam("other", u"x")});
    GS::UniString value;
    ASSERT_EQ(GetSingleUniStringParam(memo.memo, GS::UniString(atLimit.c_str()), value), NoError);
    EXPECT_EQ(value, GS::UniString("kept"));

    API_AddParType& record = (*memo.memo.params)[0];
    std::memset(record.name, 'n', API_NameLen); // no terminator left in the field
    const std::string full(API_NameLen, 'n');
    EXPECT_EQ(GetSingleUniStringParam(memo.memo, GS::UniString(atLimit.c_str()), value),
              FC_ERR_NO_SUCH_PARAM);
    ASSERT_EQ(GetSingleUniStringParam(memo.memo, GS::UniString(full.c_str()), value), NoError);
    EXPECT_EQ(value, GS::UniString("kept"));
}

} // namespace
