// ElementEventsTest.cpp - the element event dispatcher, driven by real batches of host notifications.
#include "Support/AddOnFixture.hpp"

#include "AddOnMain.hpp"
#include "CheckPalette.hpp"

#include <functional>

using namespace FlatcardTest;

namespace {

class ElementEventsTest : public AddOnFixture {
protected:
    void SetUp() override {
        AddOnFixture::SetUp();
        ASSERT_EQ(RegisterInterface(), NoError);
        ASSERT_EQ(Initialize(), NoError);
    }

    static API_Guid Observed(const API_Guid& guid) {
        TheModel().Find(guid)->observed = true;
        return guid;
    }

    static API_Guid AddInconsistentRoom(const std::u16string& topId) {
        RoomPlan plan;
        plan.topId = topId;
        plan.areas = {10, 12, 10, 10, 0};
        return Observed(AddRoom(plan));
    }

    static Headless::Notification Note(API_NotifyElementID id, const API_Guid& guid) {
        Headless::Notification note;
        note.id = id;
        note.guid = guid;
        return note;
    }

    // The user's edit of an element, as the host reports it: with the state before.
    static Headless::Notification Edited(API_NotifyElementID id, const API_Guid& guid,
                                         const std::function<void(Headless::Element&)>& edit) {
        Headless::Notification note = Note(id, guid);
        note.previous = *TheModel().Find(guid);
        edit(TheModel().Edit(guid));
        return note;
    }

    static void SetAreas(Headless::Element& room, std::array<double, 5> areas) { room.areas = areas; }
    static void Consistent(Headless::Element& room) { SetAreas(room, {10, 10, 10, 10, 0}); }
    static void Inconsistent(Headless::Element& room) { SetAreas(room, {10, 12, 10, 10, 0}); }

    static int Deliver(const std::vector<Headless::Notification>& notes) {
        return TheHost().notifier.DeliverBatch(notes);
    }

    static Headless::PanelState* Palette() {
        return TheHost().toolkit.FindPalette(GSGuid2APIGuid(CheckPalette::paletteGuid));
    }
    static std::size_t RoomRows() { return Palette() == nullptr ? 0 : Palette()->Item(4)->rows.size(); }
    static std::size_t StampRows() { return Palette() == nullptr ? 0 : Palette()->Item(8)->rows.size(); }

    static std::vector<std::string> ErrorAlertCodes() {
        std::vector<std::string> codes;
        for (const Headless::Event& event : TheHost().transcript.OfKind("alert"))
            if (event.data["id"] == FC_ALERT_ERROR)
                codes.push_back(event.data["params"][0].get<std::string>());
        return codes;
    }

    // The palette, listing these rooms as inconsistent and these stamps as wrong.
    static CheckPalette& Listed(std::initializer_list<API_Guid> rooms,
                                std::initializer_list<API_Guid> stamps) {
        CheckPalette& palette = CheckPalette::GetInstance();
        GS::HashSet<API_Guid> roomSet, stampSet;
        for (const API_Guid& room : rooms)
            roomSet.Add(room);
        for (const API_Guid& stamp : stamps)
            stampSet.Add(stamp);
        palette.AddInconsistentRooms(roomSet);
        palette.AddWrongStamps(stampSet);
        return palette;
    }

    static API_NotifyElementType Record(API_NotifyElementID id, const API_Guid& guid) {
        API_NotifyElementType record{};
        record.notifID = id;
        record.elemHead.typeID = TheModel().Find(guid)->type;
        record.elemHead.guid = guid;
        return record;
    }
};

TEST_F(ElementEventsTest, ABatchThatFindsNothingLeavesThePaletteUntouched) {
    const API_Guid stamp = AddStamp(u"A"); // no rooms: nothing to check
    CheckPalette::GetInstance();
    TheHost().transcript.Clear();
    ASSERT_EQ(Deliver({Note(APINotifyElement_Edit, stamp)}), 1);
    EXPECT_FALSE(Palette()->visible);
    EXPECT_TRUE(TheHost().transcript.OfKind("palette").empty());
    EXPECT_TRUE(TheHost().transcript.OfKind("alert").empty());
}

TEST_F(ElementEventsTest, AnAreaChangeFailingTheCheckListsTheRoomAndItsStampsAndShowsThePalette) {
    const API_Guid room = Observed(AddRoom(u"A"));
    const API_Guid stamp = AddStamp(u"A", {room});
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, room, Inconsistent)}), 1);
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->visible);
    EXPECT_EQ(RoomRows(), 1u);
    EXPECT_EQ(StampRows(), 1u);
    // The stamp shows the room's new areas all the same.
    EXPECT_EQ(StampParam(stamp, "fc_roomAreasInTop")->reals[1], 12.0);

    Palette()->visible = false;
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, room, Consistent)}), 1);
    EXPECT_EQ(RoomRows(), 0u);
    EXPECT_EQ(StampRows(), 1u);       // only a deletion takes a stamp off the list
    EXPECT_FALSE(Palette()->visible); // dropping alone does not show the palette
}

TEST_F(ElementEventsTest, NotificationsSixToTwelveMoveARoomBetweenThePalettesLists) {
    const API_Guid room = Observed(AddRoom(u"A"));
    for (int id = APINotifyElement_Undo_Created; id <= APINotifyElement_UndoRedo_Links; ++id) {
        const auto notification = static_cast<API_NotifyElementID>(id);
        Inconsistent(TheModel().Edit(room));
        ASSERT_EQ(Deliver({Note(notification, room)}), 1) << id;
        EXPECT_EQ(RoomRows(), 1u) << id;
        Consistent(TheModel().Edit(room));
        ASSERT_EQ(Deliver({Note(notification, room)}), 1) << id;
        EXPECT_EQ(RoomRows(), 0u) << id;
    }
    EXPECT_TRUE(TheHost().transcript.OfKind("alert").empty());
}

// An undo or redo that takes a listed stamp or room away takes it off the palette's lists, as a deletion
// does; one that leaves the element in the project keeps it listed.
// A listed stamp that an undo or redo takes away keeps its place in the list without a row; when one brings
// it back, its row is there again (its rooms are as wrong as before).
TEST_F(ElementEventsTest, UndoOrRedoThatTakesAListedStampAwayHidesItsRowUntilItIsBack) {
    for (int id = APINotifyElement_Undo_Created; id <= APINotifyElement_UndoRedo_Links; ++id) {
        SCOPED_TRACE(id);
        const auto notification = static_cast<API_NotifyElementID>(id);
        const API_Guid room = AddInconsistentRoom(u"A");
        const API_Guid stamp = AddStamp(u"A", {room});
        const API_Guid staying = AddStamp(u"B");
        CheckPalette& palette = Listed({room}, {stamp, staying});

        TheModel().Delete(stamp);
        TheModel().Delete(room);
        ASSERT_EQ(Deliver({Note(notification, stamp), Note(notification, room), Note(notification, staying)}),
                  3);
        EXPECT_TRUE(palette.WrongStamps().Contains(stamp));
        EXPECT_TRUE(palette.WrongStamps().Contains(staying));
        EXPECT_EQ(StampRows(), 1u);
        EXPECT_FALSE(palette.InconsistentRooms().Contains(room));
        EXPECT_TRUE(ErrorAlertCodes().empty());

        TheModel().Edit(stamp).life = Headless::Life::Alive;
        ASSERT_EQ(Deliver({Note(notification, stamp)}), 1);
        EXPECT_EQ(StampRows(), 2u);
        const GS::HashSet<API_Guid> listed = palette.WrongStamps();
        palette.ConsiderStampsCorrect(listed);
    }
}

// The user gives a stamp another label part: the part has no TOP ID, so there is nothing to follow; the
// refresh detaches the label and the batch announces it once. A stamp of the stamp part without its TOP ID
// parameter still fails with the missing parameter.
TEST_F(ElementEventsTest, AStampGivenAnotherPartIsDetachedWithoutAnError) {
    Headless::LibraryPart arrow;
    arrow.unId = "{11111111-2222-3333-4444-555555555555}";
    arrow.name = u"Arrow";
    arrow.params.push_back(TextParam("text", u"north"));
    const Int32 arrowInd = TheModel().AddLibraryPart(arrow);
    const API_Guid a = Observed(AddRoom(u"A")), b = Observed(AddRoom(u"A"));
    const API_Guid first = AddStamp(u"A", {a, b});
    const API_Guid second = AddStamp(u"A", {a, b});
    auto switchPart = [&](Headless::Element& label) {
        label.libInd = arrowInd;
        label.params = arrow.params;
    };
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, first, switchPart),
                       Edited(APINotifyElement_Change, second, switchPart)}),
              2);
    EXPECT_TRUE(ErrorAlertCodes().empty());
    EXPECT_EQ(AlertsShown(FC_ALERT_UNOFFICIAL_STAMP), 1);
    for (const API_Guid& label : {first, second}) {
        EXPECT_FALSE(TheModel().Find(label)->observed);
        EXPECT_TRUE(LinksOf(label).empty());
    }
    EXPECT_TRUE(LinksOf(a).empty());
    EXPECT_TRUE(LinksOf(b).empty());
    int stamps = -1;
    ASSERT_EQ(CountFlatcards(stamps), NoError);
    EXPECT_EQ(stamps, 0);

    const API_Guid bare = AddStamp(u"A", {a});
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, bare,
                              [](Headless::Element& stamp) {
                                  stamp.params.Modify([](Headless::ParamList& params) {
                                      std::erase_if(params, [](const Headless::ParamValue& p) {
                                          return p.name == "fc_apartmentId";
                                      });
                                  });
                              })}),
              1);
    EXPECT_EQ(ErrorAlertCodes(), (std::vector<std::string>{std::to_string(FC_ERR_NO_SUCH_PARAM)}));
}

TEST_F(ElementEventsTest, TwoRoomsWithoutTopIdWarnOnceAtTheEndOfTheBatch) {
    RoomPlan bare;
    bare.topId.reset();
    const API_Guid first = Observed(AddRoom(bare));
    const API_Guid second = Observed(AddRoom(bare));
    auto rename = [](Headless::Element& room) { room.name = u"Store"; };
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, first, rename),
                       Edited(APINotifyElement_Change, second, rename)}),
              2);
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 1);
    // The warning follows the batch's last notification.
    const auto& events = TheHost().transcript.Events();
    std::size_t lastNotify = 0, warning = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == "notify") lastNotify = i;
        if (events[i].kind == "alert" && events[i].data["id"] == FC_ALERT_ROOMS_WO_TOP_ID) warning = i;
    }
    EXPECT_GT(warning, lastNotify);

    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, first, rename)}), 1);
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 2); // the next batch warns again
}

TEST_F(ElementEventsTest, RefusedAndUnofficialStampsAreAnnouncedOncePerBatch) {
    const API_Guid roomA = Observed(AddRoom(u"A"));
    const API_Guid roomB = Observed(AddRoom(u"B"));
    const API_Guid stampA = AddStamp(u"A", {roomA});
    const API_Guid stampB = AddStamp(u"B", {roomB});
    auto rename = [](Headless::Element& room) { room.name = u"Bath"; };

    TheHost().faults.Arm("ACAPI_Element_Change", 1, APIERR_LOCKEDELEM, true);
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, roomA, rename),
                       Edited(APINotifyElement_Change, roomB, rename)}),
              2);
    TheHost().faults.Disarm();
    EXPECT_EQ(AlertsShown(FC_ALERT_UPDATE_REFUSED), 1);
    EXPECT_EQ(StampRows(), 2u);
    EXPECT_TRUE(ErrorAlertCodes().empty());

    // Labels that left the stamp part are detached and announced once.
    TheModel().Edit(stampA).libInd = 0;
    TheModel().Edit(stampB).libInd = 0;
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, roomA, rename),
                       Edited(APINotifyElement_Change, roomB, rename)}),
              2);
    EXPECT_EQ(AlertsShown(FC_ALERT_UNOFFICIAL_STAMP), 1);
    EXPECT_EQ(AlertsShown(FC_ALERT_UPDATE_REFUSED), 1);
    EXPECT_TRUE(LinksOf(stampA).empty());
    EXPECT_TRUE(ErrorAlertCodes().empty());
}

// Within one batch a room or stamp may be found both ways; the drops are handed over before the additions,
// so it ends the batch listed. A delete notification for a room that is still there puts it in both room
// sets; a delete and a recalculation of a stamp whose rooms fail the check put it in both stamp sets.
TEST_F(ElementEventsTest, AnElementFoundBothWaysInOneBatchEndsListed) {
    const API_Guid room = AddInconsistentRoom(u"A");
    const API_Guid stamp = AddStamp(u"A", {AddInconsistentRoom(u"A")});
    CheckPalette& palette = Listed({room}, {});
    ASSERT_EQ(Deliver({Note(APINotifyElement_Delete, room)}), 1);
    EXPECT_TRUE(palette.InconsistentRooms().Contains(room));

    ASSERT_EQ(Deliver({Note(APINotifyElement_Delete, stamp), Note(APINotifyElement_Recalculated, stamp)}), 2);
    EXPECT_TRUE(palette.WrongStamps().Contains(stamp));
    EXPECT_TRUE(ErrorAlertCodes().empty());
}

// Notification 13 on a stamp checks its rooms: failing rooms list it as wrong, passing ones do not.
TEST_F(ElementEventsTest, RecalculatedStampWhoseRoomsFailTheCheckIsListed) {
    const API_Guid failing = AddStamp(u"A", {AddInconsistentRoom(u"A")});
    const API_Guid passing = AddStamp(u"B", {Observed(AddRoom(u"B"))});
    ASSERT_EQ(
        Deliver({Note(APINotifyElement_Recalculated, failing), Note(APINotifyElement_Recalculated, passing)}),
        2);
    CheckPalette& palette = CheckPalette::GetInstance();
    EXPECT_TRUE(palette.WrongStamps().Contains(failing));
    EXPECT_FALSE(palette.WrongStamps().Contains(passing));
    EXPECT_TRUE(Palette()->visible);
}

// One batch with a refused stamp refresh, a label that left the stamp part and a room without TOP ID: each
// announcement once, at the batch's end, in that order; wrong stamps alone (every room passes the check)
// show the palette.
TEST_F(ElementEventsTest, BatchEndAnnouncesRefusedUnofficialAndMissingTopIdInTurn) {
    const API_Guid roomA = Observed(AddRoom(u"A"));
    const API_Guid roomB = Observed(AddRoom(u"B"));
    RoomPlan bare;
    bare.topId.reset();
    const API_Guid roomN = Observed(AddRoom(bare));
    const API_Guid refused = AddStamp(u"A", {roomA});
    const API_Guid unofficial = AddStamp(u"B", {roomB});
    TheModel().Edit(unofficial).libInd = 0;
    CheckPalette::GetInstance();
    Palette()->visible = false;
    auto rename = [](Headless::Element& room) { room.name = u"Store"; };

    TheHost().faults.Arm("ACAPI_Element_Change", 1, APIERR_LOCKEDELEM);
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, roomA, rename),
                       Edited(APINotifyElement_Change, roomB, rename),
                       Edited(APINotifyElement_Change, roomN, rename)}),
              3);
    TheHost().faults.Disarm();

    std::vector<int> announced;
    std::size_t lastNotify = 0, firstAlert = 0;
    const auto& events = TheHost().transcript.Events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == "notify") lastNotify = i;
        if (events[i].kind != "alert") continue;
        if (announced.empty()) firstAlert = i;
        announced.push_back(events[i].data["id"].get<int>());
    }
    EXPECT_EQ(announced, (std::vector<int>{FC_ALERT_UPDATE_REFUSED, FC_ALERT_UNOFFICIAL_STAMP,
                                           FC_ALERT_ROOMS_WO_TOP_ID}));
    EXPECT_GT(firstAlert, lastNotify);
    CheckPalette& palette = CheckPalette::GetInstance();
    for (const API_Guid& room : {roomA, roomB, roomN})
        EXPECT_FALSE(palette.InconsistentRooms().Contains(room));
    EXPECT_TRUE(palette.WrongStamps().Contains(refused));
    EXPECT_TRUE(Palette()->visible);
}

TEST_F(ElementEventsTest, DeletingARoomOrAStampTakesItOffThePalette) {
    const API_Guid room = AddInconsistentRoom(u"A");
    const API_Guid other = Observed(AddRoom(u"B"));
    const API_Guid stamp = AddStamp(u"A", {room});
    const API_Guid otherStamp = AddStamp(u"B", {other});
    Listed({room}, {stamp, otherStamp});

    TheModel().Delete(room);
    ASSERT_EQ(Deliver({Note(APINotifyElement_Delete, room)}), 1);
    EXPECT_EQ(RoomRows(), 0u);
    EXPECT_TRUE(LinksOf(stamp).empty()); // the stamp was refreshed and the room's links purged
    EXPECT_EQ(StampParam(stamp, "fc_roomAreasInTop")->dim1, 1);

    TheModel().Delete(otherStamp);
    ASSERT_EQ(Deliver({Note(APINotifyElement_Delete, otherStamp)}), 1);
    EXPECT_EQ(StampRows(), 1u);
    EXPECT_TRUE(ErrorAlertCodes().empty());
}

TEST_F(ElementEventsTest, ALockedStampsChangeOnlyChecksItsRooms) {
    const API_Guid room = AddInconsistentRoom(u"A");
    const API_Guid stamp = AddStamp(u"A", {room});
    TheModel().Edit(stamp).locked = true;
    const Headless::ParamStore before = TheModel().Find(stamp)->params;
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, stamp,
                              [](Headless::Element& s) {
                                  s.begC = {1, 1};
                              })}),
              1);
    EXPECT_EQ(TheModel().Find(stamp)->params, before);
    EXPECT_EQ(RoomRows(), 1u);
    EXPECT_EQ(StampRows(), 0u);
    EXPECT_TRUE(Palette()->visible);
}

TEST_F(ElementEventsTest, ANewRoomIsObservedAndJoinsItsTopsStamp) {
    const API_Guid stamp = AddStamp(u"A");
    const API_Guid room = AddRoom(u"A");
    ASSERT_EQ(Deliver({Note(APINotifyElement_New, room)}), 1);
    EXPECT_TRUE(TheModel().Find(room)->observed);
    EXPECT_TRUE(LinkedBothWays(room, stamp));
    EXPECT_TRUE(ErrorAlertCodes().empty());
    EXPECT_EQ(RoomRows(), 0u);
}

TEST_F(ElementEventsTest, AFailureIsShownInTheErrorAlertWithItsSignedCodeAndReturned) {
    const API_Guid room = Observed(AddRoom(u"A"));
    TheHost().faults.Arm("ACAPI_Element_GetLinks", 1, APIERR_GENERAL);
    ASSERT_EQ(Deliver({Edited(APINotifyElement_Change, room, Consistent)}), 1);
    EXPECT_EQ(ErrorAlertCodes(), std::vector<std::string>{"-2130313215"});

    // Called straight, the callback returns the handler's code; a room check failing too shows it as well.
    const API_NotifyElementType record = Record(APINotifyElement_Change, room);
    TheHost().faults.Arm("ACAPI_Element_GetLinks", 1, APIERR_GENERAL);
    EXPECT_EQ(ElementEventHandlerProc(&record), APIERR_GENERAL);
    EXPECT_EQ(ErrorAlertCodes().size(), 2u);

    TheHost().faults.Arm("ACAPI_Element_GetQuantities", 1, APIERR_BADPARS);
    const API_NotifyElementType undone = Record(APINotifyElement_Undo_Modified, room);
    EXPECT_EQ(ElementEventHandlerProc(&undone), NoError); // only the room check failed
    EXPECT_EQ(ErrorAlertCodes().back(), "-2130313214");
}

TEST_F(ElementEventsTest, BatchMarksAndOtherTypesReturnAtOnce) {
    TheHost().faults.ResetCounts();
    for (int id : {-1, -2, 0, 3, 13}) {
        API_NotifyElementType record{};
        record.notifID = static_cast<API_NotifyElementID>(id);
        record.elemHead.typeID = API_ZombieElemID;
        EXPECT_EQ(ElementEventHandlerProc(&record), NoError) << id;
    }
    API_NotifyElementType wall{};
    wall.notifID = APINotifyElement_Change;
    wall.elemHead.typeID = API_WallID;
    wall.elemHead.guid = AddWall();
    EXPECT_EQ(ElementEventHandlerProc(&wall), NoError);
    EXPECT_EQ(TheHost().faults.TotalCalls(), 0u);
    EXPECT_TRUE(PaletteUntouched());
}

} // namespace
