// StampRefreshTest.cpp - refreshing one stamp from its rooms, and following an edit of its TOP ID.
#include "Support/AddOnFixture.hpp"

#include <functional>

using namespace FlatcardTest;

namespace {

// The handler under test, run as the add-on's observer while the host delivers a notification.
std::function<GSErrCode(API_Guid)> handlerBody;
// Carries the handler's result out of the host's callback to the test that caused the
// notification.
GSErrCode handlerResult = NoError;

// The host calls a plain function pointer, which cannot hold a test's state, so the element's GUID
// is passed on to whatever handlerBody holds at that moment. The result is both stored and
// returned, for the test and for the host.
GSErrCode TestHandler(const API_NotifyElementType* note) {
    // The notifications that open and close a batch concern no single element; running the body
    // for them would overwrite the result of the real change.
    if (note->notifID == APINotifyElement_BeginEvents || note->notifID == APINotifyElement_EndEvents)
        return NoError;
    handlerResult = handlerBody(note->elemHead.guid);
    return handlerResult;
}

// The tests take two routes. A refresh is called directly on the stamp, while a change of TOP ID
// has to go through EditTopId, because its handler asks the host for the stamp's previous state,
// which exists only during a notification.
class StampRefreshTest : public AddOnFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, so that the observer is registered on a host that is ready
        // for the test.
        AddOnFixture::SetUp();
        TheHost().notifier.observerHandler = &TestHandler;
    }

    static API_Guid AddRoomWithAreas(const std::u16string& topId, std::array<double, 5> areas) {
        RoomPlan plan;
        plan.topId = topId;
        plan.areas = areas;
        return AddRoom(plan);
    }

    static std::u16string TopIdOf(const API_Guid& stamp) { return StampParam(stamp, "fc_apartmentId")->text; }

    // The user edits the stamp's TOP ID; the host tells the add-on, which runs the TOP ID handler.
    static GSErrCode EditTopId(const API_Guid& stamp, const std::u16string& topId) {
        // A copy, not a reference: the next statement edits the element in place, and the
        // notification must still carry the old TOP ID.
        const Headless::Element before = *TheModel().Find(stamp);
        TheModel().Edit(stamp).params.Modify([&](Headless::ParamList& params) {
            for (Headless::ParamValue& value : params)
                if (value.name == "fc_apartmentId") value.text = topId;
        });
        handlerBody = [](API_Guid guid) { return HandleApartmentIDChangeInStamps(guid); };
        // Starts as an error, so that a test expecting NoError fails if the handler was never
        // reached.
        handlerResult = APIERR_GENERAL;
        EXPECT_EQ(TheHost().notifier.DeliverBatch({{APINotifyElement_Change, stamp, before, APINULLGuid}}),
                  1);
        return handlerResult;
    }

    static std::vector<API_Guid> Guids(std::initializer_list<API_Guid> guids) { return guids; }
};

// A refresh follows the links and not the TOP ID. The linked room of TOP "B" is shown, and the
// unlinked third room is not, although it carries the stamp's own TOP ID.
TEST_F(StampRefreshTest, RefreshShowsTheLinkedRoomsWhateverTopTheyCarry) {
    const API_Guid a = AddRoomWithAreas(u"A", {10, 9, 8, 7, 0});
    const API_Guid b = AddRoomWithAreas(u"B", {20, 19, 18, 17, 0});
    AddRoomWithAreas(u"A", {5, 5, 5, 5, 0});
    const API_Guid stamp = AddStamp(u"A", {a, b});

    EXPECT_EQ(HandleLabelUpdate(stamp), NoError);
    // Four of each room's five areas appear, in link order: 10, 9, 8, 7 from the first room, then
    // 20, 19, 18, 17 from the second. Each number is different within a room, so a swapped column
    // would be noticed.
    EXPECT_EQ(StampParam(stamp, "fc_roomAreasInTop")->reals,
              (std::vector<double>{10, 9, 8, 7, 20, 19, 18, 17}));
    EXPECT_EQ(StampParam(stamp, "fc_version")->real, 2.0);
    EXPECT_EQ(LinksOf(stamp), Guids({a, b}));
}

TEST_F(StampRefreshTest, EveryRefusalOfTheHostBecomesOneCode) {
    Headless::Model& model = TheModel();
    model.layers[2] = Headless::Layer{2, "locked", APILay_Locked};
    model.layers[3] = Headless::Layer{3, "hidden", APILay_Hidden};
    model.team.shared = true;
    model.team.members = {"me", "anna"};
    struct Case {
        const char* why;
        std::function<void(Headless::Element&)> make;
    };
    // Each entry puts one obstacle in the way, so every kind of refusal is tested by itself and
    // the text names the one that failed.
    const Case cases[] = {
        {"locked", [](Headless::Element& e) { e.locked = true; }},
        {"locked layer", [](Headless::Element& e) { e.layer = 2; }},
        {"hidden layer", [](Headless::Element& e) { e.layer = 3; }},
        {"another member's", [](Headless::Element& e) { e.holder = "anna"; }},
        {"grouped", [&model](Headless::Element& e) { e.group = model.NewGuid(); }},
    };
    const API_Guid room = AddRoomWithAreas(u"A", {10, 9, 8, 7, 0});
    for (const Case& c : cases) {
        // A new stamp for each case keeps the obstacles from adding up.
        const API_Guid stamp = AddStamp(u"A", {room});
        Headless::Element& element = model.Edit(stamp);
        // Set before make runs, because the case of another member's stamp replaces the holder
        // with "anna"; the other cases need a stamp that is the user's own.
        element.holder = "me";
        c.make(element);
        const Headless::ParamStore before = model.Find(stamp)->params;
        EXPECT_EQ(HandleLabelUpdate(stamp), FC_ERR_STAMP_CHANGE_REFUSED) << c.why;
        // A refusal leaves no half-written values behind: the parameters equal those from before
        // the call.
        EXPECT_EQ(model.Find(stamp)->params, before) << c.why;
    }

    // Other failures of the change, a malformed value among them, keep their own codes.
    const API_Guid stamp = AddStamp(u"A", {room});
    model.Edit(stamp).holder = "me";
    // These codes come from the same host call as the refusals above, so the handler has to tell
    // them apart by value and not by where they occurred.
    for (GSErrCode code : {APIERR_BADMEMO, APIERR_GENERAL}) {
        TheHost().faults.Arm("ACAPI_Element_Change", 1, code);
        EXPECT_EQ(HandleLabelUpdate(stamp), code);
    }
}

TEST_F(StampRefreshTest, LabelThatLeftThePartIsDetachedFromItsRooms) {
    Headless::LibraryPart arrow;
    arrow.unId = "{11111111-2222-3333-4444-555555555555}";
    arrow.name = u"Arrow";
    const Int32 arrowInd = TheModel().AddLibraryPart(arrow);
    const API_Guid a = AddRoom(u"A");
    const API_Guid b = AddRoom(u"A");
    const API_Guid stamp = AddStamp(u"A", {a, b});
    // Only the library index changes. The links and the observation are still in place, and
    // clearing them is what the handler has to do.
    TheModel().Edit(stamp).libInd = arrowInd;

    // The code tells the caller that the label is no longer a stamp; it does not mean that the
    // detaching failed, as the checks below show.
    EXPECT_EQ(HandleLabelUpdate(stamp), FC_ERR_UNOFFICIAL_STAMP);
    const Headless::Element* label = TheModel().FindAlive(stamp);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->observed);
    EXPECT_TRUE(label->links.empty());
    // A link is recorded on both elements, so the rooms are checked as well as the label.
    EXPECT_TRUE(LinksOf(a).empty());
    EXPECT_TRUE(LinksOf(b).empty());
}

TEST_F(StampRefreshTest, ReadFailuresPassTheHostCodeOn) {
    const API_Guid stamp = AddStamp(u"A", {AddRoom(u"A")});
    for (const char* function :
         {"ACAPI_Element_Get", "ACAPI_Element_GetLinks", "ACAPI_Goodies", "ACAPI_Element_GetMemo"}) {
        TheHost().faults.Arm(function, 1, APIERR_GENERAL);
        EXPECT_EQ(HandleLabelUpdate(stamp), APIERR_GENERAL) << function;
        TheHost().faults.Disarm();
    }
    // With no fault armed, the same stamp refreshes normally, so the failures before have left it
    // in a usable state.
    EXPECT_EQ(HandleLabelUpdate(stamp), NoError);
}

TEST_F(StampRefreshTest, ChangeThatKeepsTheTopIdTouchesNoLink) {
    const API_Guid room = AddRoom(u"A");
    AddRoom(u"B");
    const API_Guid stamp = AddStamp(u"A", {room});
    // The same text is written again, so a change is notified although the TOP ID before and after
    // is equal.
    EXPECT_EQ(EditTopId(stamp, u"A"), NoError);
    EXPECT_EQ(LinksOf(stamp), Guids({room}));
    EXPECT_EQ(LinksOf(room), Guids({stamp}));
}

TEST_F(StampRefreshTest, TopIdNoRoomCarriesLeavesTheStampWithoutRooms) {
    const API_Guid a1 = AddRoom(u"A");
    const API_Guid a2 = AddRoom(u"A");
    const API_Guid stamp = AddStamp(u"A", {a1, a2});

    // TOP IDs are compared with regard to case: "a" matches neither of the two rooms of "A", and
    // both lose their link.
    EXPECT_EQ(EditTopId(stamp, u"a"), NoError);
    EXPECT_TRUE(LinksOf(stamp).empty());
    EXPECT_TRUE(LinksOf(a1).empty());
    EXPECT_TRUE(LinksOf(a2).empty());
    EXPECT_EQ(HandleLabelUpdate(stamp), NoError);
    // Without rooms the list is not empty but holds the single value -1, and refreshing such a
    // stamp still counts as a success.
    EXPECT_EQ(StampParam(stamp, "fc_roomCats")->reals, std::vector<double>{-1});
}

TEST_F(StampRefreshTest, TopIdOfATopWithAStampJoinsItsRooms) {
    const API_Guid a = AddRoom(u"A");
    const API_Guid b1 = AddRoom(u"B");
    RoomPlan withoutTopId;
    withoutTopId.topId.reset();
    // Added between the two rooms of "B", so the search has to continue past it to reach b2.
    AddRoom(withoutTopId);
    const API_Guid b2 = AddRoom(u"B");
    const API_Guid stampA = AddStamp(u"A", {a});
    const API_Guid stampB = AddStamp(u"B", {b1, b2});

    // Linked anew, and some room on the way has no TOP ID.
    EXPECT_EQ(EditTopId(stampA, u"B"), FC_ERR_ROOM_WITHOUT_TOP_ID);
    EXPECT_EQ(LinksOf(stampA), Guids({b1, b2}));
    EXPECT_TRUE(LinksOf(a).empty());
    // The stamp that was linked first stays first and the new one is appended, so joining a TOP
    // does not disturb the stamp it already had.
    EXPECT_EQ(LinksOf(b1), Guids({stampB, stampA}));
    EXPECT_EQ(LinksOf(b2), Guids({stampB, stampA}));
    EXPECT_EQ(LinksOf(stampB), Guids({b1, b2}));
}

TEST_F(StampRefreshTest, LinkedRoomThatCarriesTheNewTopIdStaysLinkedOnce) {
    // The room's TOP ID was changed while live updating was off, so the stamp still shows it.
    const API_Guid moved = AddRoom(u"B");
    const API_Guid a = AddRoom(u"A");
    const API_Guid b = AddRoom(u"B");
    const API_Guid stamp = AddStamp(u"A", {moved, a});

    EXPECT_EQ(EditTopId(stamp, u"B"), NoError);
    // The three rooms take three different paths: moved already carries "B" and keeps its link, a
    // carries "A" and loses it, and b is newly linked.
    EXPECT_EQ(LinksOf(stamp), Guids({moved, b}));
    // Linking moved a second time would list the stamp twice here.
    EXPECT_EQ(LinksOf(moved), Guids({stamp}));
    EXPECT_TRUE(LinksOf(a).empty());
}

TEST_F(StampRefreshTest, DecliningTheNewTopsRoomsSetsTheTopIdBack) {
    Headless::Model& model = TheModel();
    model.team.shared = true;
    model.team.members = {"me", "anna"};
    const API_Guid a = AddRoom(u"A");
    const API_Guid b = AddRoom(u"B");
    model.Edit(a).holder = "me";
    model.Edit(b).holder = "anna";
    const API_Guid stamp = AddStamp(u"A", {a});
    model.Edit(stamp).holder = "me";
    // Button 2 declines the reservation of the room that "anna" holds.
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);

    EXPECT_EQ(EditTopId(stamp, u"B"), FC_ERR_ROOMS_NOT_RESERVED);
    EXPECT_EQ(AlertsShown(FC_ALERT_RESERVE_ROOMS), 1);
    // The user's edit had already written "B" before the handler ran, so the handler has to write
    // "A" back; otherwise the stamp would name one TOP and be linked to the rooms of another.
    EXPECT_EQ(TopIdOf(stamp), u"A");
    EXPECT_EQ(LinksOf(stamp), Guids({a}));
    EXPECT_EQ(LinksOf(a), Guids({stamp}));
    EXPECT_TRUE(LinksOf(b).empty());
}

TEST_F(StampRefreshTest, TopIdFailuresEndTheHandlerAndReleaseTheMemos) {
    const API_Guid stamp = AddStamp(u"A", {AddRoom(u"A")});
    AddRoom(u"B");
    // The faults follow the handler through its steps: the previous state, the parameters, the
    // present links, the list of rooms and the new links.
    for (const char* function :
         {"ACAPI_Notify_GetParentElement", "ACAPI_Element_GetMemo", "ACAPI_Element_GetLinks",
          "ACAPI_Element_GetElemList", "ACAPI_Element_Link"}) {
        TheHost().faults.Arm(function, 1, APIERR_GENERAL);
        EXPECT_EQ(EditTopId(stamp, u"B"), APIERR_GENERAL) << function;
        TheHost().faults.Disarm();
        // Puts "A" back with no fault armed, so that the next pass again starts with a real change
        // from "A" to "B". Its result is not checked, since it only prepares that pass.
        EditTopId(stamp, u"A");
    }
    // Outside a notification there is no previous state to compare with.
    EXPECT_EQ(HandleApartmentIDChangeInStamps(stamp), APIERR_GENERAL);
}

} // namespace
