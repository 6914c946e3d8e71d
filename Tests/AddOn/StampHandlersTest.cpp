// StampHandlersTest.cpp - hand-placed, copied and other members' stamps becoming linked stamps.
#include "Support/AddOnFixture.hpp"

#include <cstring>

using namespace FlatcardTest;

namespace {

// The function call lets a braced list stand inside EXPECT_EQ: its parentheses hold Guids({a1,
// a2}) together as one macro argument, where a bare {a1, a2} would be split at the comma.
std::vector<API_Guid> Guids(std::initializer_list<API_Guid> guids) {
    return guids;
}

// Each test builds rooms and labels straight in the headless model, queues the answers the user
// will give, calls a handler and then reads the model back. Answers have to be queued before the
// handler runs, because the handler asks its questions during the call.
class StampHandlersTest : public AddOnFixture {
protected:
    // A label the user has just placed with the stamp part: not observed, linked to nothing.
    static API_Guid PlaceLabel(const API_Guid& onRoom = APINULLGuid) {
        const API_Guid label = AddStamp(u"");
        Headless::Element& element = TheModel().Edit(label);
        element.observed = false;
        element.holder = TheModel().team.me; // what the user places is the user's
        element.parent = onRoom;
        // Parent and parent type have to agree: a label on no room has the null GUID and
        // API_ZombieElemID, a label on a room has that room's GUID and API_ZoneID.
        element.parentType = onRoom == APINULLGuid ? API_ZombieElemID : API_ZoneID;
        return label;
    }

    static API_Guid AddRoomWithoutTopId() {
        RoomPlan plan;
        // An absent TOP ID is a different case from an empty one. AddRoom(u"") gives a room whose
        // ID is the empty text and can be matched, while this room has no ID at all and leads to
        // an alert.
        plan.topId.reset();
        return AddRoom(plan);
    }

    // A label just placed by the user has the same library index as a finished stamp, so it would
    // be counted here too. The sizes the tests expect therefore hold only if the handler has
    // removed the placed label.
    static std::vector<API_Guid> Stamps() {
        const Int32 stampLibInd = StampLibInd();
        std::vector<API_Guid> stamps;
        for (const API_Guid& guid : Labels())
            if (TheModel().Find(guid)->libInd == stampLibInd) stamps.push_back(guid);
        return stamps;
    }

    static void QueueDialogChoice(short row) {
        Headless::DialogAction select;
        select.kind = Headless::DialogAction::Kind::SelectRow;
        select.row = row;
        Headless::DialogAction ok;
        ok.kind = Headless::DialogAction::Kind::Ok;
        // Both actions go into one queued answer, so a single dialog first gets its row selected
        // and is then confirmed.
        TheHost().answers.QueueDialog({select, ok});
    }

    static void QueueDialogCancel() {
        Headless::DialogAction cancel;
        cancel.kind = Headless::DialogAction::Kind::Cancel;
        TheHost().answers.QueueDialog({cancel});
    }

    // A result of 0 shows that the handler found the TOP by itself, without asking the user.
    static std::size_t DialogsShown() { return TheHost().transcript.OfKind("dialog").size(); }

    static void Share() {
        TheModel().team.shared = true;
        TheModel().team.members = {"me", "anna"};
        // Only elements that exist at this moment are given to "me". Call this after adding rooms
        // and stamps and before handing one of them to "anna", or the loop overwrites that holder.
        for (const API_Guid& guid : TheModel().AllElements())
            TheModel().Edit(guid).holder = "me";
    }

    static API_Element Record(const API_Guid& guid) {
        API_Element element;
        // The record is a plain C structure, so it is cleared before use; the GUID in its header
        // then tells the host which element to fill in.
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        // EXPECT is used because the fatal ASSERT macros return without a value and cannot stand
        // in a function that returns one.
        EXPECT_EQ(ACAPI_Element_Get(&element, 0), NoError);
        return element;
    }

    static GSErrCode Place(const API_Guid& label, bool expectWrong = false) {
        // The flag starts as the opposite of what is expected, so the check below passes only if
        // the handler sets it. With expectWrong false it starts as true and must come back false.
        bool markAsWrong = !expectWrong;
        const GSErrCode err = HandleNewFlatcard(label, markAsWrong);
        EXPECT_EQ(markAsWrong, expectWrong);
        return err;
    }
};

// The handler reports success for a foreign label, yet neither deletes nor observes it.
TEST_F(StampHandlersTest, LabelOfAnotherPartIsLeftAlone) {
    Headless::LibraryPart arrow;
    arrow.unId = "{11111111-2222-3333-4444-555555555555}";
    const API_Guid label = AddOtherLabel(TheModel().AddLibraryPart(arrow));
    EXPECT_EQ(Place(label), NoError);
    EXPECT_NE(TheModel().FindAlive(label), nullptr);
    EXPECT_FALSE(TheModel().Find(label)->observed);
}

TEST_F(StampHandlersTest, StampPlacedOnARoomIsRemadeForThatRoomsTop) {
    const API_Guid a1 = AddRoom(u"A");
    const API_Guid a2 = AddRoom(u"A");
    // This room carries another TOP ID, so the link lists below would show it if the handler
    // linked rooms regardless of their TOP.
    AddRoom(u"B");

    for (int placement = 1; placement <= 2; ++placement) {
        const API_Guid label = PlaceLabel(a1);
        EXPECT_EQ(Place(label), NoError);
        // The placed label does not become the stamp: it is deleted, and a new element with its
        // own GUID takes its place.
        EXPECT_EQ(TheModel().FindAlive(label), nullptr);
    }
    // A second placement for the same TOP gives a second stamp, linked like the first.
    const std::vector<API_Guid> stamps = Stamps();
    // A fatal check, since the loop below would pass without testing anything if the list were
    // empty.
    ASSERT_EQ(stamps.size(), 2u);
    for (const API_Guid& stamp : stamps) {
        const Headless::Element* element = TheModel().Find(stamp);
        EXPECT_EQ(StampParam(stamp, "fc_apartmentId")->text, u"A");
        // The comparison is ordered, so a1 must come before a2. The label was placed on a1 alone;
        // a2 is linked because it carries the same TOP ID.
        EXPECT_EQ(LinksOf(stamp), Guids({a1, a2}));
        EXPECT_TRUE(LinkedBothWays(a2, stamp));
        // The placed label had a1 as its parent, but the stamp made from it has none: it belongs
        // to the TOP through its links, not to one room.
        EXPECT_EQ(element->parent, APINULLGuid);
        EXPECT_TRUE(element->observed);
    }
    EXPECT_EQ(DialogsShown(), 0u);
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOM_WO_TOP_ID_PARAM), 0);
}

TEST_F(StampHandlersTest, EmptyTopIdOfTheRoomIsTakenAsItStands) {
    const API_Guid empty = AddRoom(u"");
    AddRoom(u"A");
    EXPECT_EQ(Place(PlaceLabel(empty)), NoError);
    const std::vector<API_Guid> stamps = Stamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(StampParam(stamps[0], "fc_apartmentId")->text, u"");
    // The empty text is matched like any other ID, so room "A" stays out of the links.
    EXPECT_EQ(LinksOf(stamps[0]), Guids({empty}));
    EXPECT_EQ(DialogsShown(), 0u);
}

TEST_F(StampHandlersTest, RoomWithoutTopIdAsksWithTheDialogAndWarnsOnlyOnce) {
    const API_Guid bare = AddRoomWithoutTopId();
    const API_Guid a = AddRoom(u"A");
    // Room "A" is the one room with a TOP ID here, so row 1 of the dialog stands for that TOP.
    QueueDialogChoice(1);

    EXPECT_EQ(Place(PlaceLabel(bare)), NoError);
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOM_WO_TOP_ID_PARAM), 1);
    EXPECT_EQ(DialogsShown(), 1u);
    // The room under the stamp is one of the rooms without TOP ID: 31020 said so already.
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 0);
    const std::vector<API_Guid> stamps = Stamps();
    ASSERT_EQ(stamps.size(), 1u);
    // The stamp follows the chosen TOP, so the room it was placed on is not among its links.
    EXPECT_EQ(LinksOf(stamps[0]), Guids({a}));
}

TEST_F(StampHandlersTest, FreeStampTakesTheTopChosenInTheDialog) {
    const API_Guid a = AddRoom(u"A");
    // With no room under the stamp, nothing has warned about this room yet, so here the general
    // alert is due once before the choice.
    AddRoomWithoutTopId();
    QueueDialogChoice(1);

    EXPECT_EQ(Place(PlaceLabel()), NoError);
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 1);
    const std::vector<API_Guid> stamps = Stamps();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(StampParam(stamps[0], "fc_apartmentId")->text, u"A");
    EXPECT_EQ(LinksOf(a), Guids({stamps[0]}));
}

// Cancelling the dialog and declining the rooms are the user's decisions and return NoError; a
// dialog that cannot be built is a failure and returns a code. In all three cases no stamp
// remains, not even the label that was placed.
TEST_F(StampHandlersTest, PlacementsThatEndWithoutAStamp) {
    AddRoom(u"A");
    const API_Guid held = AddRoom(u"H");
    Share();
    TheModel().Edit(held).holder = "anna";

    QueueDialogCancel();
    EXPECT_EQ(Place(PlaceLabel()), NoError) << "dialog cancelled";

    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);
    EXPECT_EQ(Place(PlaceLabel(held)), NoError) << "rooms declined";
    EXPECT_EQ(AlertsShown(FC_ALERT_RESERVE_ROOMS), 1);

    // Removing the resource makes the next dialog impossible to build. This comes last because the
    // first case still needs the dialog.
    TheHost().resources.dialogs.erase(FC_DIALOG_TOP_SELECTION);
    EXPECT_EQ(Place(PlaceLabel()), FC_ERR_OWN_STEP_FAILED) << "dialog not built";

    EXPECT_TRUE(Stamps().empty());
}

TEST_F(StampHandlersTest, FailuresAfterTheMemoIsReadPassOnAndReleaseIt) {
    const API_Guid a = AddRoom(u"A");
    for (const char* function :
         {"ACAPI_Element_Delete", "ACAPI_Element_GetElemList", "ACAPI_Element_Create"}) {
        // The armed fault hits the first call of the named function, so each pass breaks the
        // placement at a different step.
        TheHost().faults.Arm(function, 1, APIERR_GENERAL);
        EXPECT_EQ(Place(PlaceLabel(a)), APIERR_GENERAL) << function;
        // Disarmed in each pass, so that a fault not yet used up cannot strike in the next one.
        TheHost().faults.Disarm();
    }
    // TearDown finds every memo handle released.
}

TEST_F(StampHandlersTest, OtherMembersStampGainsTheRoomsOfItsTopItLacks) {
    const API_Guid a1 = AddRoom(u"A");
    AddRoomWithoutTopId();
    const API_Guid a2 = AddRoom(u"A");
    AddRoom(u"B");
    // The host will not let the add-on observe it: the add-on takes it for another member's.
    const API_Guid stamp = AddStamp(u"A", {a1});

    // The room without a TOP ID lies between a1 and a2. The handler returns its code for it but
    // still goes on to a2, so the stamp is completed in spite of the error result.
    EXPECT_EQ(Place(stamp), FC_ERR_ROOM_WITHOUT_TOP_ID);
    EXPECT_NE(TheModel().FindAlive(stamp), nullptr);
    EXPECT_EQ(LinksOf(stamp), Guids({a1, a2}));
    EXPECT_TRUE(LinkedBothWays(a2, stamp));
    // One category value for each linked room: two links, two values, which shows that the stamp
    // was also refreshed and not just linked.
    EXPECT_EQ(StampParam(stamp, "fc_roomCats")->reals.size(), 2u);
}

TEST_F(StampHandlersTest, OtherMembersStampWithAllItsRoomsIsLeftUnchanged) {
    const API_Guid a = AddRoom(u"A");
    const API_Guid stamp = AddStamp(u"A", {a});
    const Headless::ParamStore before = TheModel().Find(stamp)->params;
    // Clears the calls made while the project was built, so that the counts below belong to the
    // handler alone.
    TheHost().faults.ResetCounts();

    EXPECT_EQ(Place(stamp), NoError);
    EXPECT_EQ(TheModel().Find(stamp)->params, before);
    // Equal parameters alone could also come from writing the same values again; the missing calls
    // show that no change was even attempted.
    EXPECT_EQ(TheHost().faults.Counts().count("ACAPI_Element_Tool"), 0u);
    EXPECT_EQ(TheHost().faults.Counts().count("ACAPI_Element_Change"), 0u);
}

TEST_F(StampHandlersTest, OtherMembersStampThatCannotBeTakenOverIsMarkedWrong) {
    const API_Guid a1 = AddRoom(u"A");
    // The stamp lacks this room, which gives the handler a reason to change it and so to ask for
    // the reservation.
    AddRoom(u"A");
    const API_Guid held = AddStamp(u"A", {a1});
    Share();
    TheModel().Edit(held).holder = "anna";
    QueueAlert(FC_ALERT_RESERVE_STAMPS, 2);
    EXPECT_EQ(Place(held, true), FC_ERR_STAMPS_NOT_RESERVED);
    EXPECT_EQ(LinksOf(held), Guids({a1}));

    // The second case has the stamp's library index but no parameters, so the handler cannot read
    // a TOP ID and ends with a different code.
    Headless::Element noTopId;
    noTopId.type = API_LabelID;
    noTopId.libInd = StampLibInd();
    noTopId.observed = true;
    EXPECT_EQ(Place(TheModel().Add(noTopId).guid, true), FC_ERR_NO_SUCH_PARAM);
}

TEST_F(StampHandlersTest, CopiedStampIsLinkedToExactlyTheSourcesRooms) {
    const API_Guid r1 = AddRoom(u"A");
    const API_Guid r2 = AddRoom(u"A");
    // A third room of TOP "A" that the source is not linked to. Choosing rooms by TOP ID would
    // give the copy r1 and this room; following the source's links gives r1 and r2.
    AddRoom(u"A");
    const API_Guid source = AddStamp(u"A", {r1, r2});
    // Since the source was linked, one of its rooms moved to another TOP.
    TheModel().Edit(r2).params = {TextParam("stApartmentId", u"B")};
    const API_Guid copy = AddStamp(u"A");
    // Switched off here so that the last check shows the handler itself starts observing the copy.
    TheModel().Edit(copy).observed = false;

    EXPECT_EQ(HandleCopiedStamp(copy, Record(source)), NoError);
    EXPECT_EQ(LinksOf(copy), Guids({r1, r2}));
    EXPECT_TRUE(LinkedBothWays(r2, copy));
    EXPECT_TRUE(TheModel().Find(copy)->observed);
}

TEST_F(StampHandlersTest, CopyWhoseRoomsAreDeclinedIsDeleted) {
    const API_Guid held = AddRoom(u"A");
    const API_Guid source = AddStamp(u"A", {held});
    const API_Guid copy = AddStamp(u"A");
    Share();
    TheModel().Edit(held).holder = "anna";
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);

    // Declining is not an error for the caller: the result is NoError although the copy is gone,
    // and the source keeps its own link.
    EXPECT_EQ(HandleCopiedStamp(copy, Record(source)), NoError);
    EXPECT_EQ(TheModel().FindAlive(copy), nullptr);
    EXPECT_EQ(LinksOf(held), Guids({source}));
}

} // namespace
