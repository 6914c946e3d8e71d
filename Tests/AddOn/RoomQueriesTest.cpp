// RoomQueriesTest.cpp - grouping rooms by TOP ID, the rooms meant by the user, areas and categories.
#include "Support/AddOnFixture.hpp"

#include <cmath>

using namespace FlatcardTest;

namespace {

// Checks the queries that group rooms by TOP ID, pick them by selection, touched TOP or current
// floor, and read their areas and categories, along with two small helpers for comparing and
// converting values. Each test puts elements into the model, runs a query and compares the table,
// array or set it filled with the return code. Some queries add to what they are given and others
// clear it first, so several tests start from a container that is not empty. The fixture adds
// nothing to AddOnFixture.
class RoomQueriesTest : public AddOnFixture {};

// Keeps the table's own order, so comparing the result checks the sequence of TOPs as well as
// their names.
std::vector<std::u16string> Keys(const TopTable& tops) {
    std::vector<std::u16string> keys;
    for (const auto& top : tops)
        keys.push_back(top.key.ToStd());
    return keys;
}

TEST_F(RoomQueriesTest, TopIdsCompareExactlyAndRoomsWithoutOneAreLeftOut) {
    const API_Guid a1 = AddRoom(u"A");
    const API_Guid lower = AddRoom(u"a");
    const API_Guid spaced = AddRoom(u" A");
    const API_Guid empty = AddRoom(u"");
    RoomPlan bare;
    // Resetting the optional gives a room with no TOP ID at all, as opposed to the empty one
    // above.
    bare.topId.reset();
    const API_Guid without = AddRoom(bare);
    const API_Guid a2 = AddRoom(u"A");

    TopTable tops;
    // The room without a TOP ID comes before a2, and a2 still lands under A: the gap shows in the
    // return code but does not stop the loop.
    EXPECT_EQ(GetRoomsInTopFromApartmentIDParam({a1, lower, spaced, empty, without, a2}, tops),
              FC_ERR_ROOM_WITHOUT_TOP_ID);
    EXPECT_EQ(Keys(tops), (std::vector<std::u16string>{u"A", u"a", u" A", u""}));
    EXPECT_EQ(tops[u"A"], (GS::Array<API_Guid>{a1, a2}));
    EXPECT_EQ(tops[u"a"], (GS::Array<API_Guid>{lower}));
    EXPECT_EQ(tops[u""], (GS::Array<API_Guid>{empty}));

    TopTable none;
    EXPECT_EQ(GetRoomsInTopFromApartmentIDParam({}, none), NoError);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(RoomQueriesTest, GroupingStopsAtAHostFailureKeepingWhatWasAdded) {
    const API_Guid first = AddRoom(u"A");
    const API_Guid second = AddRoom(u"B");
    for (const char* function : {"ACAPI_Element_Get", "ACAPI_Element_GetMemo"}) {
        // Failing the second call lets the first room through, so A is in the table and B is not.
        TheHost().faults.Arm(function, 2, APIERR_GENERAL);
        TopTable tops;
        EXPECT_EQ(GetRoomsInTopFromApartmentIDParam({first, second}, tops), APIERR_GENERAL) << function;
        EXPECT_EQ(Keys(tops), std::vector<std::u16string>{u"A"}) << function;
        TheHost().faults.Disarm();
    }
}

TEST_F(RoomQueriesTest, SelectedRoomsAreTheSelectedZonesOnly) {
    const API_Guid room = AddRoom(u"A");
    const API_Guid wall = AddWall();
    const API_Guid label = AddOtherLabel(0);
    const API_Guid earlier = AddRoom(u"B");

    GS::Array<API_Guid> rooms;
    EXPECT_EQ(GetSelectedRooms(rooms), NoError);
    EXPECT_TRUE(rooms.IsEmpty());

    TheModel().selection = {wall, label};
    EXPECT_EQ(GetSelectedRooms(rooms), NoError);
    EXPECT_TRUE(rooms.IsEmpty());

    TheModel().selection = {wall, room};
    rooms = {earlier}; // appended to, not cleared
    EXPECT_EQ(GetSelectedRooms(rooms), NoError);
    EXPECT_EQ(rooms, (GS::Array<API_Guid>{earlier, room}));
}

TEST_F(RoomQueriesTest, FilterTakesEachTouchedTopWhole) {
    // a2 is on another story than a1, so a TOP taken whole reaches across stories.
    const API_Guid a1 = AddRoom(u"A"), a2 = AddRoom(u"A", 1), b1 = AddRoom(u"B"), c1 = AddRoom(u"C");
    TopTable tops;
    ASSERT_EQ(GetRoomsInTopFromApartmentIDParam({a1, a2, b1, c1}, tops), NoError);

    TopTable result;
    // a2 is given twice, yet A appears once, and it brings a1, which was not asked for.
    EXPECT_EQ(FilterTopsContainingRooms(tops, {c1, a2, a2}, result), NoError);
    EXPECT_EQ(Keys(result), (std::vector<std::u16string>{u"A", u"C"})); // table order, not room order
    EXPECT_EQ(result[u"A"], (GS::Array<API_Guid>{a1, a2}));

    TopTable untouched;
    EXPECT_EQ(FilterTopsContainingRooms(tops, {AddWall()}, untouched), NoError);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST_F(RoomQueriesTest, TopListOfCurrentFloorSkipsOtherStoriesAndHiddenLayers) {
    AddStory(u"1st floor");
    AddRoom(u"A");
    AddRoom(u"A");
    AddRoom(u"B", 1);
    RoomPlan hidden;
    hidden.topId = std::u16string(u"H");
    const API_Guid onHidden = AddRoom(hidden);
    TheModel().layers[2] = Headless::Layer{2, "Hidden", APILay_Hidden};
    TheModel().Edit(onHidden).layer = 2;

    GS::HashSet<GS::UniString> tops;
    // The old entry proves that the set is cleared first; the size of 1 is A alone, counted once
    // for its two rooms.
    tops.Add(u"stale");
    EXPECT_EQ(GetTopListOfCurrentFloor(tops), NoError);
    EXPECT_EQ(tops.GetSize(), 1u);
    EXPECT_TRUE(tops.Contains(u"A"));

    RoomPlan bare;
    bare.topId.reset();
    // The room without a TOP ID adds no entry but sets the return code, and the scan still takes
    // in C, so the set has A and C.
    AddRoom(bare);
    AddRoom(u"C");
    EXPECT_EQ(GetTopListOfCurrentFloor(tops), FC_ERR_ROOM_WITHOUT_TOP_ID);
    EXPECT_EQ(tops.GetSize(), 2u);
}

// A zone whose memo cannot be read still counts, with the empty TOP ID; the result is the last zone's read.
TEST_F(RoomQueriesTest, TopListCountsAZoneWhoseMemoCannotBeRead) {
    AddRoom(u"A");
    AddRoom(u"B");
    // Read 1 is room A's and read 2 room B's. The first case therefore leaves the empty TOP ID and
    // B, the second the empty one and A.
    const struct {
        int failingRead;
        GSErrCode result;
    } cases[] = {{1, NoError}, {2, APIERR_GENERAL}};
    for (const auto& c : cases) {
        GS::HashSet<GS::UniString> tops;
        TheHost().faults.Arm("ACAPI_Element_GetMemo", c.failingRead, APIERR_GENERAL);
        EXPECT_EQ(GetTopListOfCurrentFloor(tops), c.result) << c.failingRead;
        TheHost().faults.Disarm();
        EXPECT_EQ(tops.GetSize(), 2u) << c.failingRead;
        EXPECT_TRUE(tops.Contains(GS::UniString())) << c.failingRead;
        EXPECT_TRUE(tops.Contains(c.failingRead == 1 ? u"B" : u"A")) << c.failingRead;
    }
}

TEST_F(RoomQueriesTest, AreasComeFromTheFiveZoneQuantitiesAndDeletedRoomsAreLeftOut) {
    RoomPlan plan;
    // Five different values, so that two swapped quantities would show.
    plan.areas = {1.5, 2.5, 3.5, 4.5, 5.5};
    plan.category = 3;
    const API_Guid room = AddRoom(plan);
    const API_Guid gone = AddRoom(u"A");
    ASSERT_EQ(ACAPI_Element_Delete({gone}), NoError);

    GS::Array<RoomAreas> areas;
    GS::Array<int> cats;
    // The deleted room comes first and leaves no gap in either array, so index 0 of both belongs
    // to room.
    EXPECT_EQ(GetRoomAreasAndCats({gone, room}, areas, cats), NoError);
    ASSERT_EQ(areas.GetSize(), 1u);
    EXPECT_EQ(areas[0].area0, 1.5);
    EXPECT_EQ(areas[0].area1, 2.5);
    EXPECT_EQ(areas[0].area2, 3.5);
    EXPECT_EQ(areas[0].area3, 4.5);
    EXPECT_EQ(areas[0].area4, 5.5);
    EXPECT_EQ(cats, GS::Array<int>{3});

    // Only a deleted room is skipped; another host failure ends the query with its code.
    TheHost().faults.Arm("ACAPI_Element_GetQuantities", 1, APIERR_GENERAL);
    EXPECT_EQ(GetRoomAreasAndCats({room}, areas, cats), APIERR_GENERAL);
}

TEST(GreaterWithTolTest, StrictAgainstTheNegativeTolerance) {
    struct Case {
        double a, b;
        bool expected;
    };
    // The first value counts as greater when a - b is above -tol. For 1.0 and 1.00005 the
    // difference of -0.00005 is above -0.0001, for 1.0 and 1.0002 it is -0.0002 and is not. Equal
    // values therefore count as greater, while a NaN on either side gives false.
    const Case cases[] = {
        {1.0, 1.00005, true}, {1.0, 1.0002, false},       {1.0, 1.0, true},
        {2.0, 1.0, true},     {std::nan(""), 1.0, false}, {1.0, std::nan(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GreaterWithTol(c.a, c.b, 0.0001), c.expected) << c.a << " vs " << c.b;
}

TEST_F(RoomQueriesTest, NeigIdsConvertToElementTypes) {
    EXPECT_EQ(Neig_To_ElemID(APINeig_Zone).typeID, API_ZoneID);
    EXPECT_EQ(Neig_To_ElemID(APINeig_Wall).typeID, API_WallID);
    // An id without a matching element type gives API_ZombieElemID, which callers can test for.
    EXPECT_EQ(Neig_To_ElemID(static_cast<API_NeigID>(9999)).typeID, API_ZombieElemID);
}

} // namespace
