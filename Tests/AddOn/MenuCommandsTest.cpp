// MenuCommandsTest.cpp - the menu commands: stamp creation, the palette's commands, the switches, the
// self-test.
#include "Support/AddOnFixture.hpp"

#include "AddOnMain.hpp"
#include "CheckPalette.hpp"

using namespace FlatcardTest;

namespace {

// Runs the menu commands through the add-on's own command handler and checks what they leave in
// the model, the palette and the host. Every test starts with the interface registered and the
// add-on initialized, so live updating and the catching of new elements are already on. Commands
// that find something fill the palette's two lists, 4 for inconsistent rooms and 8 for wrong
// stamps. The switches are judged by the handlers installed in the notifier and by the flag word
// of their menu item.
class MenuCommandsTest : public AddOnFixture {
protected:
    // The fixture's own set-up comes first, then registration and initialization in the order the
    // host uses. A fatal failure here keeps the test body from running.
    void SetUp() override {
        AddOnFixture::SetUp();
        ASSERT_EQ(RegisterInterface(), NoError);
        ASSERT_EQ(Initialize(), NoError);
    }

    // Calls the handler directly with item 1 of the given menu; the commands are told apart by the
    // menu resource ID alone.
    static GSErrCode Run(short menuResId) {
        API_MenuParams params = {};
        params.menuItemRef = {menuResId, 1};
        return MenuCommandHandler(&params);
    }

    static Headless::Notification Note(API_NotifyElementID id, const API_Guid& guid) {
        Headless::Notification note;
        note.id = id;
        note.guid = guid;
        return note;
    }

    // Returned by reference, so that tests can also overwrite the flag word to set up a starting
    // state.
    static GSFlags& Flags(short menuResId) { return TheHost().registry.menuItemFlags[menuResId]; }

    // Null as long as the palette has not been built, which tests check before they use the
    // result.
    static Headless::PanelState* Palette() {
        return TheHost().toolkit.FindPalette(GSGuid2APIGuid(CheckPalette::paletteGuid));
    }

    // A palette that was never built counts as having no rows, so a count of 0 does not prove that
    // the palette exists.
    static std::size_t RowCount(short listId) {
        Headless::PanelState* palette = Palette();
        return palette == nullptr ? 0 : palette->Item(listId)->rows.size();
    }

    static API_Guid AddInconsistentRoom(const std::u16string& topId) {
        RoomPlan plan;
        plan.topId = topId;
        plan.areas = {10, 12, 10, 10, 0}; // the net area exceeds the measured one
        return AddRoom(plan);
    }

    // Joins the parameters of all alerts with this ID into one list. The result can be read as one
    // alert only if exactly one was shown, which is why the count is checked first.
    static std::vector<std::string> ParamsOfAlert(short alertId) {
        std::vector<std::string> params;
        for (const Headless::Event& event : TheHost().transcript.OfKind("alert"))
            if (event.data["id"] == alertId)
                for (const auto& p : event.data["params"])
                    params.push_back(p.get<std::string>());
        return params;
    }
};

TEST_F(MenuCommandsTest, CreatingStampsWithoutFindingsLeavesThePaletteAlone) {
    const API_Guid room = AddRoom(u"A");
    EXPECT_EQ(Run(FC_MENU_CREATE), NoError);
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_TRUE(LinkedBothWays(room, Labels()[0]));
    EXPECT_TRUE(PaletteUntouched());
}

TEST_F(MenuCommandsTest, CreatingStampsWithFindingsListsThemAndShowsThePalette) {
    AddRoom(u"A");
    AddInconsistentRoom(u"A");
    EXPECT_EQ(Run(FC_MENU_CREATE), NoError);
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->visible);
    // Of the two rooms only the inconsistent one is listed.
    EXPECT_EQ(RowCount(4), 1u);
    EXPECT_EQ(RowCount(8), 1u); // the TOP's stamp shows the inconsistent room's areas
}

TEST_F(MenuCommandsTest, AFailedCreationIsShownInTheCommandAlertAndReturned) {
    AddRoom(u"A");
    TheHost().faults.Arm("ACAPI_Element_GetElemList", 1, APIERR_GENERAL, true);
    EXPECT_EQ(Run(FC_MENU_CREATE), APIERR_GENERAL);
    EXPECT_EQ(AlertsShown(FC_ALERT_COMMAND_ERROR), 1);
    // The first parameter is the returned error code as signed decimal text; the other three stay
    // empty.
    EXPECT_EQ(ParamsOfAlert(FC_ALERT_COMMAND_ERROR), (std::vector<std::string>{"-2130313215", "", "", ""}));
    EXPECT_TRUE(PaletteUntouched());
}

TEST_F(MenuCommandsTest, PaletteCommandsShowThePaletteAfterTheirWork) {
    EXPECT_EQ(Run(FC_MENU_PALETTE), NoError);
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->visible);
    EXPECT_EQ(RowCount(4), 0u); // showing fills nothing

    // Hidden by hand, so that the next command has to show the palette itself instead of finding
    // it still open.
    Palette()->visible = false;
    const API_Guid room = AddInconsistentRoom(u"A");
    EXPECT_EQ(Run(FC_MENU_CHECK_ALL), NoError);
    EXPECT_TRUE(Palette()->visible);
    EXPECT_EQ(RowCount(4), 1u);

    // Updating all stamps gives the TOP a correct stamp; the room stays listed.
    const API_Guid stamp = AddStamp(u"A");
    Palette()->visible = false;
    EXPECT_EQ(Run(FC_MENU_UPDATE_ALL), NoError);
    EXPECT_TRUE(Palette()->visible);
    EXPECT_TRUE(LinkedBothWays(room, stamp));
    EXPECT_EQ(RowCount(4), 1u);
    EXPECT_EQ(RowCount(8), 1u); // its room is inconsistent, so the stamp stays wrong
}

TEST_F(MenuCommandsTest, SwitchingLiveUpdatingOffAndOnTwice) {
    Headless::Host& host = TheHost();
    const API_Guid observed = AddRoom(u"A");
    // The open event attaches observers to the rooms present at that moment, so the room added
    // next remains without one until live updating is switched on again.
    ASSERT_EQ(host.notifier.SendProjectEvent(APINotify_Open), NoError);
    const API_Guid later = AddRoom(u"B"); // not observed yet

    // The add-on starts with live updating on, so the first command of each round switches it off
    // and the second on. In the second round every room is already observed, which must not stop
    // the switching on.
    for (int round = 1; round <= 2; ++round) {
        EXPECT_EQ(Run(FC_MENU_LIVE_UPDATE), NoError) << round;
        EXPECT_EQ(host.notifier.observerHandler, nullptr) << round;
        EXPECT_EQ(Flags(FC_MENU_LIVE_UPDATE), 0u) << round;
        // Observers and the catching of new elements stay; observed edits no longer reach the add-on.
        EXPECT_TRUE(TheModel().Find(observed)->observed) << round;
        EXPECT_EQ(host.notifier.newElementHandlers.size(), 2u) << round;
        EXPECT_EQ(host.notifier.DeliverBatch({Note(APINotifyElement_Change, observed)}), 0) << round;

        EXPECT_EQ(Run(FC_MENU_LIVE_UPDATE), NoError) << round;
        EXPECT_EQ(host.notifier.observerHandler, ElementEventHandlerProc) << round;
        EXPECT_EQ(Flags(FC_MENU_LIVE_UPDATE), API_MenuItemChecked) << round;
        // Switching on walks all rooms again and so picks up the one added after the project was
        // opened.
        EXPECT_TRUE(TheModel().Find(later)->observed) << round;
    }
}

// The item's other flag bits go with the check mark: switching off writes the whole flag word as 0, while
// switching on only adds the check mark to what the item has.
TEST_F(MenuCommandsTest, SwitchingLiveUpdatingOffClearsTheWholeFlagWord) {
    constexpr GSFlags OtherBits = 0x1 | 0x4 | 0x100;
    Flags(FC_MENU_LIVE_UPDATE) = API_MenuItemChecked | OtherBits;
    EXPECT_EQ(Run(FC_MENU_LIVE_UPDATE), NoError);
    EXPECT_EQ(Flags(FC_MENU_LIVE_UPDATE), 0u);

    // Live updating is off at this point, so the word is set without the check mark. The bits 0x1,
    // 0x4 and 0x100 make 0x105, all of which must survive the next run.
    Flags(FC_MENU_LIVE_UPDATE) = OtherBits;
    EXPECT_EQ(Run(FC_MENU_LIVE_UPDATE), NoError);
    EXPECT_EQ(Flags(FC_MENU_LIVE_UPDATE), API_MenuItemChecked | OtherBits);
}

TEST_F(MenuCommandsTest, SwitchingLiveUpdatingStopsAtTheFirstFailingHostCall) {
    Headless::Host& host = TheHost();
    AddRoom(u"A");
    const API_Guid second = AddRoom(u"B");
    ASSERT_EQ(Run(FC_MENU_LIVE_UPDATE), NoError); // off

    // The first room gets its observer and the second attachment fails. The command must then
    // leave neither the handler installed nor the check mark set.
    host.faults.Arm("ACAPI_Element_AttachObserver", 2, APIERR_GENERAL);
    EXPECT_EQ(Run(FC_MENU_LIVE_UPDATE), APIERR_GENERAL);
    EXPECT_FALSE(TheModel().Find(second)->observed);
    EXPECT_EQ(host.notifier.observerHandler, nullptr);
    EXPECT_EQ(Flags(FC_MENU_LIVE_UPDATE), 0u);

    // A failed attempt leaves the switch off, so the same command tries to switch on again and
    // this time meets a different failing call.
    host.faults.Arm("ACAPI_Interface", 1, APIERR_BADPARS);
    EXPECT_EQ(Run(FC_MENU_LIVE_UPDATE), APIERR_BADPARS);
    EXPECT_EQ(host.notifier.observerHandler, nullptr);
    // Failures of this switch are only returned, unlike a failed stamp creation, which also shows
    // an alert.
    EXPECT_TRUE(host.transcript.OfKind("alert").empty());
}

TEST_F(MenuCommandsTest, CatchingNewElementsOnlySwitchesOn) {
    Headless::Host& host = TheHost();
    EXPECT_EQ(Run(FC_MENU_CATCH_NEW), NoError); // already checked: installed again, stays checked
    EXPECT_EQ(Flags(FC_MENU_CATCH_NEW), API_MenuItemChecked);

    // The command has no way back to off, so the uncaught state is made by hand: no handlers and
    // no check mark.
    host.notifier.newElementHandlers.clear();
    Flags(FC_MENU_CATCH_NEW) = 0;
    EXPECT_EQ(Run(FC_MENU_CATCH_NEW), NoError);
    EXPECT_EQ(host.notifier.newElementHandlers.at(API_ZoneID), ElementEventHandlerProc);
    EXPECT_EQ(host.notifier.newElementHandlers.at(API_LabelID), ElementEventHandlerProc);
    EXPECT_EQ(Flags(FC_MENU_CATCH_NEW), API_MenuItemChecked);

    host.notifier.newElementHandlers.clear();
    Flags(FC_MENU_CATCH_NEW) = 0;
    // Zones are caught before labels, so failing the second call leaves the zone handler
    // installed. The check mark is set only once both calls have succeeded.
    host.faults.Arm("ACAPI_Notify_CatchNewElement", 2, APIERR_BADPARS);
    EXPECT_EQ(Run(FC_MENU_CATCH_NEW), APIERR_BADPARS);
    EXPECT_EQ(host.notifier.newElementHandlers.count(API_ZoneID), 1u);
    EXPECT_EQ(Flags(FC_MENU_CATCH_NEW), 0u);
}

TEST_F(MenuCommandsTest, SelfTestIsFramedByItsTwoReportLines) {
    EXPECT_EQ(Run(FC_MENU_SELF_TEST), NoError);
    const std::vector<std::string>& lines = TheHost().reportLines;
    // front and back need a filled vector, and two lines at least make sure that the opening and
    // closing lines are not the same one.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Run Tests... ------------");
    EXPECT_EQ(lines.back(), "DONE --------------------");
    for (const Headless::Event& event : TheHost().transcript.OfKind("report"))
        EXPECT_EQ(event.data["withDial"], false);
}

TEST_F(MenuCommandsTest, AnUnknownCommandDoesNothing) {
    // The room gives a wrongly chosen command something to work on, which would then show up as
    // host calls.
    AddRoom(u"A");
    TheHost().faults.ResetCounts();
    // 32503 lies in the gap between the known menus, while the others lie outside their range of
    // 32501 to 32508.
    for (short id : {0, 32500, 32503, 32509})
        EXPECT_EQ(Run(id), NoError) << id;
    EXPECT_EQ(TheHost().faults.TotalCalls(), 0u);
    // Null parameters are accepted as nothing to do, not reported as an error.
    EXPECT_EQ(MenuCommandHandler(nullptr), NoError);
}

} // namespace
