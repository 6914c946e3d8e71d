// StampUpdateTest.cpp - the room area check, the whole-project stamp update and the stamp count.
#include "Support/AddOnFixture.hpp"

#include <cmath>
#include <limits>

using namespace FlatcardTest;

namespace {

// Two sets run through these tests. The first holds the stamps still in need of an update, and an
// update takes out those it has brought up to date; the second gathers the rooms whose areas do
// not fit together. The tests often fill the first by hand to choose which stamps are handled.
class StampUpdateTest : public AddOnFixture {};

TEST_F(StampUpdateTest, AreaOrderIsCheckedWithTheTolerance) {
    struct Case {
        const char* what;
        std::array<double, 5> areas;
        bool consistent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases expect area0 + area4 to be at least area1, area1 at least area2, and area2 at
    // least area3. In the second case 10 + 2 reaches 12 and passes. A shortfall of 0.00005 is
    // accepted and one of 0.001 is not, so the tolerance lies between them. Comparisons with NaN
    // are false, so a check that looked only for "too large" would let it through.
    const Case cases[] = {
        {"equal", {10, 10, 10, 10, 0}, true},
        {"inset makes up the net area", {10, 12, 11, 10, 2}, true},
        {"area0 + area4 short of area1 by 0.001", {10, 10.001, 10, 10, 0}, false},
        {"short by 0.00005", {10, 10.00005, 10, 10, 0}, true},
        {"area2 above area1", {10, 9, 9.5, 9, 0}, false},
        {"area3 above area2", {10, 10, 9, 9.01, 0}, false},
        {"not a number", {10, nan, 10, 10, 0}, false},
        {"placeholder zeros", {0, 0, 0, 0, 0}, true},
    };
    GS::Array<API_Guid> rooms;
    for (const Case& c : cases) {
        RoomPlan plan;
        plan.areas = c.areas;
        // Rooms are pushed in the order of the cases, so that the same index finds both in the
        // loop below.
        rooms.Push(AddRoom(plan));
    }
    GS::HashSet<API_Guid> inconsistent;
    // The first bad room does not end the check: the code is returned after all of them have been
    // examined, and the set names each one.
    EXPECT_EQ(CheckRooms(rooms, inconsistent), FC_ERR_INCONSISTENT_ROOMS);
    for (UIndex i = 0; i < rooms.GetSize(); ++i)
        EXPECT_EQ(inconsistent.Contains(rooms[i]), !cases[i].consistent) << cases[i].what;
}

TEST_F(StampUpdateTest, CheckSkipsDeletedRoomsAndOnlyAddsToTheSet) {
    const API_Guid good = AddRoom(u"A");
    const API_Guid gone = AddRoom(u"A");
    ASSERT_EQ(ACAPI_Element_Delete({gone}), NoError);
    const API_Guid earlier = AddRoom(u"B");

    GS::HashSet<API_Guid> inconsistent;
    // An entry from an earlier check. It must survive, and it must not turn the result of the next
    // calls into an error, since the code speaks only of the rooms passed in.
    inconsistent.Add(earlier);
    EXPECT_EQ(CheckRooms({gone, good}, inconsistent), NoError);
    EXPECT_EQ(CheckRooms({gone}, inconsistent), NoError);
    EXPECT_EQ(inconsistent.GetSize(), 1u);

    // The second header read fails. A deleted room is passed over, but a failure of the host ends
    // the check with the host's own code.
    TheHost().faults.Arm("ACAPI_Element_GetHeader", 2, APIERR_GENERAL);
    EXPECT_EQ(CheckRooms({good, good}, inconsistent), APIERR_GENERAL);
}

TEST_F(StampUpdateTest, CheckAllRoomsChecksEveryRoom) {
    RoomPlan bad;
    // Inconsistent because 1 + 0 does not reach the second area of 2.
    bad.areas = {1, 2, 1, 1, 0};
    const API_Guid room = AddRoom(bad);
    AddRoom(u"A", 0);
    GS::HashSet<API_Guid> inconsistent;
    EXPECT_EQ(CheckAllRooms(inconsistent), FC_ERR_INCONSISTENT_ROOMS);
    EXPECT_EQ(inconsistent.GetSize(), 1u);
    EXPECT_TRUE(inconsistent.Contains(room));
}

TEST_F(StampUpdateTest, CountFlatcardsCountsOnlyStamps) {
    AddStamp(u"A");
    AddOtherLabel(0);
    AddStamp(u"B");
    // An impossible count, so that a function that never wrote its result would be noticed.
    int count = -1;
    EXPECT_EQ(CountFlatcards(count), NoError);
    EXPECT_EQ(count, 2);

    // The labels are a stamp, another label and a stamp. The read of the third one fails, which
    // leaves one stamp counted. The result is 1 and not 3, so counting starts from zero and not
    // from the caller's old value.
    TheHost().faults.Arm("ACAPI_Element_Get", 3, APIERR_GENERAL);
    EXPECT_EQ(CountFlatcards(count), APIERR_GENERAL);
    EXPECT_EQ(count, 1); // the count so far
}

TEST_F(StampUpdateTest, UpdateRelinksEachStampToTheRoomsOfItsTopAndRefreshesIt) {
    const API_Guid a1 = AddRoom(u"A"), a2 = AddRoom(u"A", 0), b1 = AddRoom(u"B");
    const API_Guid stampA = AddStamp(u"A", {a1, b1}); // a stale link to B, and A's second room missing
    const API_Guid stampX = AddStamp(u"X", {b1});     // a TOP without rooms

    GS::HashSet<API_Guid> wrong, inconsistent;
    ASSERT_EQ(UpdateAllStamps(wrong, inconsistent), NoError);
    EXPECT_TRUE(wrong.IsEmpty());
    EXPECT_TRUE(inconsistent.IsEmpty());
    // The link to b1 is gone and a2 has been added, in the order in which the rooms were created.
    EXPECT_EQ(LinksOf(stampA), (std::vector<API_Guid>{a1, a2}));
    EXPECT_TRUE(LinkedBothWays(stampA, a2));
    EXPECT_TRUE(LinksOf(stampX).empty());
    EXPECT_TRUE(LinksOf(b1).empty());
    // The first dimension of the array follows the number of linked rooms, here a1 and a2.
    EXPECT_EQ(StampParam(stampA, "fc_roomCats")->dim1, 2);
    EXPECT_EQ(StampParam(stampA, "fc_version")->real, 2.0);

    std::vector<Headless::Model::Restored> restored;
    std::string name;
    // One undo step takes back the whole update; the stale link to b1 returns together with the
    // removal of a2.
    ASSERT_TRUE(TheModel().Undo(&restored, &name));
    EXPECT_EQ(name, "Update All Flatcards");
    EXPECT_EQ(LinksOf(stampA), (std::vector<API_Guid>{a1, b1}));
}

TEST_F(StampUpdateTest, StampWithAnInconsistentRoomStaysWrong) {
    RoomPlan bad;
    bad.topId = std::u16string(u"A");
    bad.areas = {1, 2, 1, 1, 0};
    const API_Guid room = AddRoom(bad);
    const API_Guid stamp = AddStamp(u"A");
    const API_Guid fine = AddStamp(u"B", {AddRoom(u"B")});
    GS::HashSet<API_Guid> wrong, inconsistent;
    // Both stamps start in the list, so the test sees that one is taken out and the other is kept.
    wrong.Add(stamp);
    wrong.Add(fine);
    // An inconsistent room is not an error of the update itself: the result is NoError, and the
    // problem is reported through the two sets.
    ASSERT_EQ(UpdateStamps(wrong, inconsistent), NoError);
    EXPECT_EQ(wrong.GetSize(), 1u);
    EXPECT_TRUE(wrong.Contains(stamp));
    EXPECT_TRUE(inconsistent.Contains(room));
    EXPECT_TRUE(LinkedBothWays(stamp, room)); // linked and refreshed all the same
}

TEST_F(StampUpdateTest, StampsDeclinedForReservationStayWrongAndUntouched) {
    TheModel().team.shared = true;
    // One room and two stamps of the same TOP, of which only the second is held by another member.
    const API_Guid room = AddRoom(u"A");
    const API_Guid mine = AddStamp(u"A");
    const API_Guid theirs = AddStamp(u"A");
    TheModel().Edit(room).holder = "me";
    TheModel().Edit(mine).holder = "me";
    TheModel().Edit(theirs).holder = "other";
    QueueAlert(FC_ALERT_RESERVE_STAMPS, 2);

    GS::HashSet<API_Guid> wrong, inconsistent;
    // Declining stamps does not stop the update. It goes on with those the user holds, and the
    // declined one is left in the set that was empty before the call.
    ASSERT_EQ(UpdateAllStamps(wrong, inconsistent), NoError);
    EXPECT_EQ(wrong.GetSize(), 1u);
    EXPECT_TRUE(wrong.Contains(theirs));
    EXPECT_TRUE(LinkedBothWays(mine, room));
    EXPECT_TRUE(LinksOf(theirs).empty());
}

TEST_F(StampUpdateTest, DeclinedRoomReservationChangesNothing) {
    TheModel().team.shared = true;
    const API_Guid room = AddRoom(u"A");
    TheModel().Edit(room).holder = "other";
    const API_Guid stamp = AddStamp(u"A");
    const Headless::ParamStore before = TheModel().Find(stamp)->params;
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);

    GS::HashSet<API_Guid> wrong, inconsistent;
    // Rooms are different from stamps here: without them no stamp can be linked properly, so
    // declining them ends the whole update with a code.
    EXPECT_EQ(UpdateAllStamps(wrong, inconsistent), FC_ERR_ROOMS_NOT_RESERVED);
    EXPECT_TRUE(wrong.Contains(stamp));
    EXPECT_TRUE(LinksOf(stamp).empty());
    // Neither links nor parameters have changed, so the reservation of rooms has to come before
    // the first write to a stamp.
    EXPECT_EQ(TheModel().Find(stamp)->params, before);
}

// A listed stamp deleted since (an undo of its creation, a deletion while live updating was off) must
// neither stop the update nor be offered for reservation: it leaves the list and the rest are updated.
// A gone stamp is never read, and stays listed for the redo that may bring it back.
TEST_F(StampUpdateTest, ListedStampsThatAreGoneStayListedAndTheRestAreUpdated) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "update all stamps" : "update the listed stamps");
        // Each pass needs its own project, because the first one has already linked and refreshed
        // the stamp that was kept. The team settings are made again after it.
        TheHost().NewProject();
        TheModel().team.shared = true;
        const API_Guid room = AddRoom(u"A");
        TheModel().Edit(room).holder = "me";
        const API_Guid gone = AddStamp(u"A", {room});
        const API_Guid kept = AddStamp(u"A");
        TheModel().Edit(kept).holder = "me";
        // Deleted directly in the model, so the add-on's list still names the stamp when the
        // update begins.
        TheModel().Delete(gone);

        GS::HashSet<API_Guid> wrong, inconsistent;
        wrong.Add(gone);
        wrong.Add(kept);
        // Both ways into the update must treat a missing stamp alike, so they share all the checks
        // below.
        EXPECT_EQ(all ? UpdateAllStamps(wrong, inconsistent) : UpdateStamps(wrong, inconsistent), NoError);
        EXPECT_EQ(wrong.GetSize(), 1u);
        EXPECT_TRUE(wrong.Contains(gone));
        EXPECT_TRUE(LinkedBothWays(kept, room));
        EXPECT_EQ(StampParam(kept, "fc_roomCats")->dim1, 1);
        EXPECT_EQ(AlertsShown(FC_ALERT_RESERVE_STAMPS), 0);
    }
}

TEST_F(StampUpdateTest, LoopErrorsStopTheUpdateAndLeaveTheRestWrong) {
    const API_Guid room = AddRoom(u"A");
    // Both stamps are linked from the start, so the update has a link to remove and the fault in
    // the unlink call is reached.
    const API_Guid first = AddStamp(u"A", {room});
    const API_Guid second = AddStamp(u"A", {room});
    for (const char* function : {"ACAPI_Element_GetLinks", "ACAPI_Element_Unlink"}) {
        GS::HashSet<API_Guid> wrong, inconsistent;
        wrong.Add(first);
        wrong.Add(second);
        TheHost().faults.Arm(function, 1, APIERR_GENERAL);
        EXPECT_EQ(UpdateStamps(wrong, inconsistent), APIERR_GENERAL) << function;
        TheHost().faults.Disarm();
        // The fault strikes at the first stamp, and neither stamp leaves the list: one leaves only
        // after its own update is complete.
        EXPECT_EQ(wrong.GetSize(), 2u) << function;
    }
}

TEST_F(StampUpdateTest, LinkFailureMarksOnlyThatStamp) {
    const API_Guid a1 = AddRoom(u"A"), a2 = AddRoom(u"A");
    const API_Guid first = AddStamp(u"A");
    const API_Guid second = AddStamp(u"A");
    GS::HashSet<API_Guid> wrong, inconsistent;
    wrong.Add(first);
    wrong.Add(second);
    // Linking takes two calls for each room, one in each direction. Calls 1 and 2 join the first
    // stamp and a1, so call 3 is the first one for a2.
    TheHost().faults.Arm("ACAPI_Element_Link", 3, APIERR_GENERAL); // the first stamp's second room
    // Unlike a failure to read or remove links, this one is kept to the stamp it concerns, and the
    // second stamp is still linked and refreshed.
    EXPECT_EQ(UpdateStamps(wrong, inconsistent), NoError);
    EXPECT_EQ(wrong.GetSize(), 1u);
    EXPECT_TRUE(wrong.Contains(first));
    EXPECT_TRUE(LinkedBothWays(first, a1)); // links made so far stay
    EXPECT_TRUE(LinkedBothWays(second, a2));
}

// A stamp whose refresh the host failed or refused stays wrong; the others are updated and leave the list.
TEST_F(StampUpdateTest, StampWhoseRefreshFailedStaysWrong) {
    // A fault that strikes once leaves one of the two stamps wrong; one that strikes at every
    // change leaves both. A refusal such as a locked element is treated like a general failure.
    const struct {
        GSErrCode code;
        bool always;
        std::size_t stillWrong;
    } cases[] = {{APIERR_GENERAL, false, 1}, {APIERR_LOCKEDELEM, false, 1}, {APIERR_GENERAL, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << (c.always ? " always" : " once"));
        TheHost().NewProject();
        const API_Guid room = AddRoom(u"A");
        GS::HashSet<API_Guid> wrong, inconsistent;
        wrong.Add(AddStamp(u"A", {room}));
        wrong.Add(AddStamp(u"A", {room}));
        // The last argument decides whether the fault goes on after the first call.
        TheHost().faults.Arm("ACAPI_Element_Change", 1, c.code, c.always);
        EXPECT_EQ(UpdateStamps(wrong, inconsistent), NoError);
        TheHost().faults.Disarm();
        EXPECT_EQ(wrong.GetSize(), c.stillWrong);
        // Which stamp met the fault depends on the order of the set, so the check goes through
        // whatever is left in it. The single -1 is the value from before a refresh, although the
        // stamp is linked to a room.
        for (const API_Guid& stamp : wrong)
            EXPECT_EQ(StampParam(stamp, "fc_roomCats")->reals, std::vector<double>{-1.0}) << "not refreshed";
    }
}

TEST_F(StampUpdateTest, NoHostFailureLeaksAMemoOrHandle) {
    SweepHostFailures(
        [] {
            const API_Guid room = AddRoom(u"A");
            AddStamp(u"A", {room});
            // Stamp "B" is linked to a room of "A", so the runs also pass through the removal of a
            // stale link.
            AddStamp(u"B", {room});
        },
        [] {
            // The sets are made inside the function, so each run begins with empty ones. The
            // result of the update is dropped, since only what is left unreleased matters here.
            GS::HashSet<API_Guid> wrong, inconsistent;
            UpdateAllStamps(wrong, inconsistent);
        });
}

} // namespace
