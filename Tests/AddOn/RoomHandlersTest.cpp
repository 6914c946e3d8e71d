// RoomHandlersTest.cpp - re-linking and refreshing stamps when rooms are placed, copied, changed or deleted.
#include "Support/AddOnFixture.hpp"

using namespace FlatcardTest;

namespace {

using RoomHandler = GSErrCode (*)(API_Guid, GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&);

// What one handler call left behind: TestHandler fills it and Run hands a copy to the test. The
// result starts as APIERR_GENERAL, so a handler that was never reached cannot pass for one that
// returned NoError.
struct Outcome {
    GSErrCode result = APIERR_GENERAL;
    GS::HashSet<API_Guid> related;
    GS::HashSet<API_Guid> failed;
};

// The host calls a plain function pointer that carries no context, so the handler to run and its
// outcome travel through these two variables. Run sets both before it delivers a batch, and
// TestHandler relies on that.
RoomHandler roomHandler = nullptr;
Outcome outcome;

// Runs the handler under test for each room notification the host delivers, as the dispatcher would.
GSErrCode TestHandler(const API_NotifyElementType* note) {
    // The events that bracket a batch name no room to handle. Passing them on would overwrite the
    // outcome of the room notification between them.
    if (note->notifID == APINotifyElement_BeginEvents || note->notifID == APINotifyElement_EndEvents)
        return NoError;
    outcome = Outcome();
    outcome.result = roomHandler(note->elemHead.guid, outcome.related, outcome.failed);
    return outcome.result;
}

// For comparison with related and failed, where order does not count. Guids below builds a vector
// for links, where it does.
GS::HashSet<API_Guid> Set(std::initializer_list<API_Guid> guids) {
    GS::HashSet<API_Guid> set;
    for (const API_Guid& guid : guids)
        set.Add(guid);
    return set;
}

std::vector<API_Guid> Guids(std::initializer_list<API_Guid> guids) {
    return guids;
}

class RoomHandlersTest : public AddOnFixture {
protected:
    void SetUp() override {
        AddOnFixture::SetUp();
        // Both of the notifier's entries lead to TestHandler, so the handler chosen by Run is
        // called whichever of them a notification goes through.
        TheHost().notifier.observerHandler = &TestHandler;
        TheHost().notifier.newElementHandlers[API_ZoneID] = &TestHandler;
    }

    // Without a value in topId the room has no TOP ID at all, which is not the same as an empty
    // one. The first four areas are those that turn up in a stamp's fc_roomAreasInTop.
    static API_Guid AddObservedRoom(const std::optional<std::u16string>& topId, std::array<double, 5> areas) {
        RoomPlan plan;
        plan.topId = topId;
        plan.areas = areas;
        const API_Guid room = AddRoom(plan);
        TheModel().Edit(room).observed = true;
        return room;
    }

    // Turns the project into a shared one in which "me" holds every element present at the time of
    // the call. Call it after the rooms and stamps are placed, then give single elements to
    // "anna".
    static void Share() {
        TheModel().team.shared = true;
        TheModel().team.members = {"me", "anna"};
        for (const API_Guid& guid : TheModel().AllElements())
            TheModel().Edit(guid).holder = "me";
    }

    static Outcome Run(RoomHandler handler, Headless::Notification note) {
        roomHandler = handler;
        outcome = Outcome();
        EXPECT_EQ(TheHost().notifier.DeliverBatch({note}), 1);
        return outcome;
    }

    // The user edits the room; the host tells the add-on with the room's previous state.
    template <class Edit>
    static Outcome Change(const API_Guid& room, Edit edit) {
        // A copy, taken before the edit changes the element in place; otherwise the notification
        // would carry the new state as the old one.
        const Headless::Element before = *TheModel().Find(room);
        edit(TheModel().Edit(room));
        return Run(&HandleZoneUpdate, {APINotifyElement_Change, room, before, APINULLGuid});
    }

    static void SetTopId(Headless::Element& room, const std::optional<std::u16string>& topId) {
        room.params.Modify([&](Headless::ParamList& params) {
            // Removing the old entry first keeps the parameter from appearing twice. Given no
            // value, the function stops here and the room has no TOP ID, while an empty string is
            // still stored as a parameter.
            std::erase_if(params, [](const Headless::ParamValue& v) { return v.name == "stApartmentId"; });
            if (topId) params.push_back(TextParam("stApartmentId", *topId));
        });
    }

    // Returns the areas as one flat list, four numbers for each linked room in turn: rooms of 10
    // and 4 give 10, 10, 10, 10, 4, 4, 4, 4. The stamp must have the parameter, since the result
    // is dereferenced.
    static std::vector<double> Areas(const API_Guid& stamp) {
        return StampParam(stamp, "fc_roomAreasInTop")->reals;
    }
};

TEST_F(RoomHandlersTest, PlacedRoomThatFindsNoStampIsLeftAlone) {
    const API_Guid stampB = AddStamp(u"B");
    struct Case {
        const char* what;
        std::optional<std::u16string> topId;
        GSErrCode result;
    };
    const Case cases[] = {
        {"TOP without stamp", u"A", NoError},
        {"no TOP ID", std::nullopt, FC_ERR_ROOM_WITHOUT_TOP_ID},
    };
    for (const Case& c : cases) {
        const API_Guid room = AddObservedRoom(c.topId, {10, 10, 10, 10, 0});
        GS::HashSet<API_Guid> related;
        GS::HashSet<API_Guid> failed;
        EXPECT_EQ(RelinkZoneToFlatcards(room, related, failed), c.result) << c.what;
        EXPECT_TRUE(related.IsEmpty()) << c.what;
        // A missing TOP ID is told by the return value alone; no stamp is concerned, so none is
        // listed as failed.
        EXPECT_TRUE(failed.IsEmpty()) << c.what;
        EXPECT_TRUE(LinksOf(room).empty()) << c.what;
    }
    EXPECT_TRUE(LinksOf(stampB).empty());
}

TEST_F(RoomHandlersTest, PlacedRoomIsLinkedToTheStampsOfItsTopItLacks) {
    const API_Guid room = AddObservedRoom(u"A", {10, 9, 8, 7, 0});
    const API_Guid linked = AddStamp(u"A", {room});
    const API_Guid first = AddStamp(u"A");
    const API_Guid other = AddStamp(u"B");
    const API_Guid second = AddStamp(u"A");
    // The stamp already linked must be listed as related, yet its parameters are to stay exactly
    // as they were; only the two new links lead to a refresh.
    const Headless::ParamStore linkedBefore = TheModel().Find(linked)->params;

    const Outcome out = Run(&RelinkZoneToFlatcards, {APINotifyElement_New, room, std::nullopt, APINULLGuid});
    EXPECT_EQ(out.result, NoError);
    EXPECT_EQ(out.related, Set({linked, first, second}));
    EXPECT_TRUE(out.failed.IsEmpty());
    // The existing link stays in front and the new ones follow in the order in which the stamps
    // were placed.
    EXPECT_EQ(LinksOf(room), Guids({linked, first, second}));
    EXPECT_TRUE(LinkedBothWays(room, first));
    EXPECT_TRUE(LinkedBothWays(room, second));
    EXPECT_TRUE(LinksOf(other).empty());
    EXPECT_EQ(Areas(first), (std::vector<double>{10, 9, 8, 7}));
    EXPECT_EQ(Areas(second), (std::vector<double>{10, 9, 8, 7}));
    EXPECT_EQ(TheModel().Find(linked)->params, linkedBefore);
}

TEST_F(RoomHandlersTest, EmptyTopIdIsATopIdLikeAnyOther) {
    const API_Guid room = AddObservedRoom(u"", {10, 10, 10, 10, 0});
    const API_Guid empty = AddStamp(u"");
    // A single space is a TOP ID of its own: the comparison neither trims it nor takes it for
    // empty.
    const API_Guid blank = AddStamp(u" ");
    GS::HashSet<API_Guid> related;
    GS::HashSet<API_Guid> failed;
    EXPECT_EQ(RelinkZoneToFlatcards(room, related, failed), NoError);
    EXPECT_EQ(LinksOf(room), Guids({empty}));
    EXPECT_TRUE(LinksOf(blank).empty());
}

TEST_F(RoomHandlersTest, DeclinedReservationsLeaveTheStampsConcernedFailed) {
    const API_Guid room = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid mine = AddStamp(u"A");
    const API_Guid held = AddStamp(u"A");
    Share();

    // The room itself is another member's: nothing is linked.
    TheModel().Edit(room).holder = "anna";
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);
    GS::HashSet<API_Guid> related;
    GS::HashSet<API_Guid> failed;
    EXPECT_EQ(RelinkZoneToFlatcards(room, related, failed), FC_ERR_ROOMS_NOT_RESERVED);
    // Without the room no link can be made, so both stamps of its TOP count as failed, including
    // the one "me" holds.
    EXPECT_EQ(failed, Set({mine, held}));
    EXPECT_TRUE(LinksOf(room).empty());

    // One stamp is another member's: the other is linked all the same.
    TheModel().Edit(room).holder = "me";
    TheModel().Edit(held).holder = "anna";
    QueueAlert(FC_ALERT_RESERVE_STAMPS, 2);
    // The same sets serve both calls, so they are emptied to keep the first call's stamps out of
    // the second result.
    related.Clear();
    failed.Clear();
    EXPECT_EQ(RelinkZoneToFlatcards(room, related, failed), FC_ERR_STAMPS_NOT_RESERVED);
    EXPECT_EQ(related, Set({mine, held}));
    // Related names every stamp of the TOP, failed only the one that could not be reserved.
    EXPECT_EQ(failed, Set({held}));
    EXPECT_EQ(LinksOf(room), Guids({mine}));
}

TEST_F(RoomHandlersTest, AreaChangeRefreshesEveryLinkedStamp) {
    const API_Guid room = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid s1 = AddStamp(u"A", {room});
    const API_Guid s2 = AddStamp(u"A", {room});

    const Outcome out = Change(room, [](Headless::Element& e) { e.areas = {12, 11, 10, 9, 0}; });
    EXPECT_EQ(out.result, NoError);
    EXPECT_EQ(out.related, Set({s1, s2}));
    EXPECT_TRUE(out.failed.IsEmpty());
    EXPECT_EQ(LinksOf(room), Guids({s1, s2}));
    // The stamp takes the four changed areas in their order; the fifth, 0, does not appear.
    EXPECT_EQ(Areas(s1), (std::vector<double>{12, 11, 10, 9}));
    EXPECT_EQ(Areas(s2), (std::vector<double>{12, 11, 10, 9}));
}

TEST_F(RoomHandlersTest, RoomMovedToAnotherTopChangesStampsAndUnlocksBothSidesInTurn) {
    // Both stamps are locked and lie on a locked layer, so the handler has to open and close again
    // the stamp the room leaves as well as the one it joins.
    TheModel().layers[2] = Headless::Layer{2, "stamps", APILay_Locked};
    const API_Guid room = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    // This room keeps stampA from running empty, so its areas must shrink to the four fives of the
    // room that remains.
    const API_Guid stays = AddObservedRoom(u"A", {5, 5, 5, 5, 0});
    const API_Guid stampA = AddStamp(u"A", {room, stays});
    const API_Guid stampB = AddStamp(u"B");
    for (const API_Guid& stamp : {stampA, stampB}) {
        TheModel().Edit(stamp).locked = true;
        TheModel().Edit(stamp).layer = 2;
    }

    const Outcome out = Change(room, [](Headless::Element& e) { SetTopId(e, u"B"); });
    EXPECT_EQ(out.result, NoError);
    // The stamp that was left is refreshed too, but only the stamp of the new TOP is reported as
    // related.
    EXPECT_EQ(out.related, Set({stampB}));
    EXPECT_TRUE(out.failed.IsEmpty());
    EXPECT_EQ(LinksOf(room), Guids({stampB}));
    EXPECT_EQ(LinksOf(stampA), Guids({stays}));
    EXPECT_EQ(Areas(stampA), (std::vector<double>{5, 5, 5, 5}));
    EXPECT_EQ(Areas(stampB), (std::vector<double>{10, 10, 10, 10}));
    EXPECT_TRUE(TheModel().Find(stampA)->locked);
    EXPECT_TRUE(TheModel().Find(stampB)->locked);
    EXPECT_EQ(TheModel().layers.at(2).flags, APILay_Locked);
    EXPECT_FALSE(TheModel().suspendGroups);
}

TEST_F(RoomHandlersTest, RoomThatLosesItsTopIdIsUnlinked) {
    const API_Guid room = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid stamp = AddStamp(u"A", {room});

    const Outcome out = Change(room, [](Headless::Element& e) { SetTopId(e, std::nullopt); });
    // The error code does not mean that nothing was done: the links are removed on both sides all
    // the same.
    EXPECT_EQ(out.result, FC_ERR_ROOM_WITHOUT_TOP_ID);
    EXPECT_TRUE(out.related.IsEmpty());
    EXPECT_TRUE(out.failed.IsEmpty());
    EXPECT_TRUE(LinksOf(room).empty());
    EXPECT_TRUE(LinksOf(stamp).empty());
    // A stamp without rooms keeps one line with category -1 rather than an empty list.
    EXPECT_EQ(StampParam(stamp, "fc_roomCats")->reals, std::vector<double>{-1});
}

TEST_F(RoomHandlersTest, RefusedRefreshIsReportedAndTheOthersGoOn) {
    const API_Guid room = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid held = AddStamp(u"A", {room});
    const API_Guid mine = AddStamp(u"A", {room});
    Share();
    // The room stays with "me" and only one of its linked stamps is out of reach, so the refusal
    // concerns that stamp and must not hold up the other.
    TheModel().Edit(held).holder = "anna";

    const Outcome out = Change(room, [](Headless::Element& e) { e.areas = {12, 12, 12, 12, 0}; });
    EXPECT_EQ(out.result, FC_ERR_STAMP_CHANGE_REFUSED);
    EXPECT_EQ(out.related, Set({held, mine}));
    EXPECT_EQ(out.failed, Set({held}));
    EXPECT_EQ(Areas(mine), (std::vector<double>{12, 12, 12, 12}));
}

TEST_F(RoomHandlersTest, FailedRefreshEndsTheHandlerWithEverythingRelocked) {
    TheModel().layers[2] = Headless::Layer{2, "stamps", APILay_Hidden};
    const API_Guid room = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid first = AddStamp(u"A", {room});
    const API_Guid second = AddStamp(u"A", {room});
    TheModel().Edit(first).locked = true;
    // Only a stamp that is locked and on a hidden layer gives the handler something to put back
    // when it breaks off.
    TheModel().Edit(first).layer = 2;

    TheHost().faults.Arm("ACAPI_Element_Change", 1, APIERR_GENERAL);
    const Outcome out = Change(room, [](Headless::Element& e) { e.areas = {12, 12, 12, 12, 0}; });
    EXPECT_EQ(out.result, APIERR_GENERAL);
    // Unlike a refusal, which fails one stamp and lets the rest go on, a general error leaves both
    // linked stamps failed.
    EXPECT_EQ(out.failed, Set({first, second}));
    EXPECT_TRUE(TheModel().Find(first)->locked);
    EXPECT_EQ(TheModel().layers.at(2).flags, APILay_Hidden);
    EXPECT_FALSE(TheModel().suspendGroups);
}

TEST_F(RoomHandlersTest, CopiedRoomJoinsItsSourcesStamps) {
    const API_Guid source = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid s1 = AddStamp(u"A", {source});
    const API_Guid s2 = AddStamp(u"A", {source});
    // The copy's own TOP ID is not what decides.
    const API_Guid copy = AddObservedRoom(u"B", {4, 4, 4, 4, 0});
    // AddObservedRoom switched this on; it is taken back so that the check below proves the
    // handler itself starts observing the copy.
    TheModel().Edit(copy).observed = false;

    // The last field names the room copied from, whose links decide which stamps the copy joins.
    // The copy's TOP ID is B, yet it ends up in the stamps of A.
    const Outcome out = Run(&HandleCopiedZone, {APINotifyElement_Copy, copy, std::nullopt, source});
    EXPECT_EQ(out.result, NoError);
    EXPECT_EQ(out.related, Set({s1, s2}));
    EXPECT_TRUE(out.failed.IsEmpty());
    EXPECT_TRUE(TheModel().Find(copy)->observed);
    EXPECT_EQ(LinksOf(copy), Guids({s1, s2}));
    EXPECT_TRUE(LinkedBothWays(copy, s1));
    EXPECT_EQ(Areas(s1), (std::vector<double>{10, 10, 10, 10, 4, 4, 4, 4}));
}

TEST_F(RoomHandlersTest, DeletedRoomDropsOutOfItsStamps) {
    const API_Guid gone = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid stays = AddObservedRoom(u"A", {5, 5, 5, 5, 0});
    const API_Guid stamp = AddStamp(u"A", {gone, stays});
    // The room is gone before the handler runs, as with a real deletion, so the handler has only
    // its guid to find the stamp by.
    TheModel().Delete(gone);

    const Outcome out = Run(&HandleDeletedZone, {APINotifyElement_Delete, gone, std::nullopt, APINULLGuid});
    EXPECT_EQ(out.result, NoError);
    EXPECT_EQ(out.related, Set({stamp}));
    EXPECT_TRUE(out.failed.IsEmpty());
    // The four tens of the deleted room are gone from the list and only the remaining room's areas
    // are left.
    EXPECT_EQ(Areas(stamp), (std::vector<double>{5, 5, 5, 5}));
}

TEST_F(RoomHandlersTest, RoomDeletedTogetherWithItsStampIsNoFailure) {
    const API_Guid room = AddObservedRoom(u"A", {10, 10, 10, 10, 0});
    const API_Guid stamp = AddStamp(u"A", {room});
    TheModel().Delete(room);
    // The stamp has vanished as well, so there is nothing left to refresh. It is still listed as
    // related, but its absence counts neither as an error nor as a failed stamp.
    TheModel().Delete(stamp);

    const Outcome out = Run(&HandleDeletedZone, {APINotifyElement_Delete, room, std::nullopt, APINULLGuid});
    EXPECT_EQ(out.result, NoError);
    EXPECT_EQ(out.related, Set({stamp}));
    EXPECT_TRUE(out.failed.IsEmpty());
}

} // namespace
