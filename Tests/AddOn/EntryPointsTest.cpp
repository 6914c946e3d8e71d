// EntryPointsTest.cpp - the add-on's entry points, registrations and the project event handler.
#include "Support/AddOnFixture.hpp"

#include "AddOnMain.hpp"
#include "CheckPalette.hpp"

using namespace FlatcardTest;

namespace {

// Calls the add-on's entry points against the headless host and reads the outcome from the host's
// registry, notifier and debug lines. RegisterInterface and then Initialize run first where a test
// needs the add-on in place; the project event handler is reached either through the notifier or
// by a direct call. Failures are made by arming one host function by name and call number, after
// which the test checks the returned code, the debug line and what was already done by then. The
// host is one shared object, so tests that loop over cases clear what the previous round left in
// it.
class EntryPointsTest : public AddOnFixture {
protected:
    static std::vector<std::string> DebugLines() { return TheHost().debugLines; }

    // Which of Initialize's seven installations are in place, in their order.
    static std::vector<bool> Installed() {
        // The flags stand in the order in which Initialize installs, so a failure at a given step
        // must show as leading trues followed by falses only. The failure test relies on this
        // order.
        Headless::Host& host = TheHost();
        const auto& handlers = host.registry.menuHandlers;
        const auto& catches = host.notifier.newElementHandlers;
        return {handlers.count(FC_MENU_CREATE) == 1,
                handlers.count(FC_MENU_PALETTE) == 1,
                !host.registry.palettes.empty(),
                host.notifier.projectHandler == ProjectEventHandlerProc,
                host.notifier.observerHandler == ElementEventHandlerProc,
                catches.count(API_ZoneID) == 1,
                catches.count(API_LabelID) == 1};
    }

    // The result of Find is dereferenced unchecked, so the guid must belong to an element in the
    // current model.
    static bool Observed(const API_Guid& guid) { return TheModel().Find(guid)->observed; }
};

TEST_F(EntryPointsTest, CheckEnvironmentNamesTheAddOnAndAsksToStayLoaded) {
    API_EnvirParams envir;
    EXPECT_EQ(CheckEnvironment(&envir), APIAddon_Preload);
    EXPECT_EQ(envir.addOnInfo.name, GS::UniString("Flatcard"));
    // The description template's one placeholder receives the version.
    const std::u16string description = envir.addOnInfo.description.ToStd();
    EXPECT_NE(description.find(u"Version 1.0.0."), std::u16string::npos);
    EXPECT_EQ(description.find(u"%s"), std::u16string::npos);
}

TEST_F(EntryPointsTest, RegisterInterfaceRegistersTheFixedMenusFirstThenTheFurtherCommands) {
    // Counting starts here so that the single library registration asserted below belongs to this
    // call alone.
    TheHost().faults.ResetCounts();
    ASSERT_EQ(RegisterInterface(), NoError);
    const auto& menus = TheHost().registry.menus;
    // Each tuple is menu resource, prompt resource, position code and flags. 32502 appears twice
    // because the palette menu is registered both at the user-defined position and under Palettes.
    const std::vector<std::tuple<short, short, APIMenuCodeID, GSFlags>> expected = {
        {32501, 0, MenuCode_UserDef, 1}, {32502, 0, MenuCode_UserDef, 0}, {32502, 0, MenuCode_Palettes, 0},
        {32504, 0, MenuCode_UserDef, 0}, {32505, 0, MenuCode_UserDef, 0}, {32506, 0, MenuCode_UserDef, 0},
        {32507, 0, MenuCode_UserDef, 0}, {32508, 0, MenuCode_UserDef, 0}};
    // The size has to match before the loop, which indexes expected by the position in menus.
    ASSERT_EQ(menus.size(), expected.size());
    for (std::size_t i = 0; i < menus.size(); ++i)
        EXPECT_EQ(std::make_tuple(menus[i].menuResId, menus[i].promptResId, menus[i].posCode, menus[i].flags),
                  expected[i])
            << "menu registration " << i;
    EXPECT_EQ(TheHost().faults.Counts().at("ACAPI_Register_BuiltInLibrary"), 1u);
    EXPECT_TRUE(DebugLines().empty());
}

TEST_F(EntryPointsTest, RegisterInterfaceStopsAtTheFirstFailureWithItsDebugLine) {
    // menusBefore is the number of menus that got in before the failing call: a failure of the
    // third menu registration leaves 2. The library call comes after those three menus and before
    // the further commands, so its failure leaves 3.
    struct Case {
        const char* function;
        int nth;
        std::size_t menusBefore;
        const char* line;
    };
    const Case cases[] = {
        {"ACAPI_Register_Menu", 1, 0, "FC: RegisterInterface() ACAPI_Register_Menu MENU failed."},
        {"ACAPI_Register_Menu", 2, 1, "FC: RegisterInterface() ACAPI_Register_Menu PALETTE_MENU failed."},
        {"ACAPI_Register_Menu", 3, 2,
         "FC: RegisterInterface() ACAPI_Register_Menu PALETTE_MENU in Palettes failed."},
        {"ACAPI_Register_BuiltInLibrary", 1, 3,
         "FC: RegisterInterface() ACAPI_Register_BuiltInLibrary failed."},
    };
    for (const Case& c : cases) {
        Headless::Host& host = TheHost();
        // Menus and debug lines of the previous case would otherwise be counted in this one, since
        // both are compared as a whole.
        host.registry.Clear();
        host.debugLines.clear();
        host.faults.ResetCounts();
        host.faults.Arm(c.function, c.nth, APIERR_GENERAL);
        EXPECT_EQ(RegisterInterface(), APIERR_GENERAL) << c.line;
        EXPECT_EQ(DebugLines(), std::vector<std::string>{c.line});
        EXPECT_EQ(host.registry.menus.size(), c.menusBefore) << c.line;
        // A call is counted even when the armed fault makes it fail, so in the last case the
        // library counts as tried. In the menu cases the function must have no count at all.
        const bool libraryTried = host.faults.Counts().count("ACAPI_Register_BuiltInLibrary") == 1;
        EXPECT_EQ(libraryTried, c.menusBefore == 3) << c.line;
        host.faults.Disarm();
    }
}

TEST_F(EntryPointsTest, InitializeInstallsEverythingAndFreeDataUnregistersThePalette) {
    ASSERT_EQ(RegisterInterface(), NoError);
    ASSERT_EQ(Initialize(), NoError);
    Headless::Host& host = TheHost();
    EXPECT_EQ(Installed(), std::vector<bool>(7, true));
    // Installed covers only the creation and palette menus; the handlers of the further commands
    // are checked here one by one.
    for (short id = 32504; id <= 32508; ++id)
        EXPECT_EQ(host.registry.menuHandlers.count(id), 1u) << id;
    // 7 is 1 + 2 + 4, so exactly three event bits are subscribed and a further bit would fail the
    // test.
    EXPECT_EQ(host.notifier.projectEventMask, 7u);

    // A fatal check, because the next line takes a reference to the first registration. That
    // reference is valid only until FreeData empties the list.
    ASSERT_EQ(host.registry.palettes.size(), 1u);
    const Headless::PaletteRegistration& palette = host.registry.palettes[0];
    EXPECT_EQ(palette.refId, CheckPalette::refId);
    EXPECT_EQ(palette.callback, CheckPalette::PaletteAPIControlCallBack);
    EXPECT_EQ(palette.controlFlags, API_PalEnabled_FloorPlan);
    EXPECT_EQ(palette.guid, GSGuid2APIGuid(GS::Guid("45D7CAFB-970B-4D95-BF7A-697E894006AF")));
    // Registering does not build the palette, nor touch one built before.
    EXPECT_TRUE(PaletteUntouched());

    // Live updating and the catching of new elements are on from the start.
    EXPECT_EQ(host.registry.menuItemFlags[FC_MENU_LIVE_UPDATE] & API_MenuItemChecked, API_MenuItemChecked);
    // Masking with the check mark leaves the item's other flag bits out of the comparison.
    EXPECT_EQ(host.registry.menuItemFlags[FC_MENU_CATCH_NEW] & API_MenuItemChecked, API_MenuItemChecked);
    EXPECT_TRUE(DebugLines().empty());

    EXPECT_EQ(FreeData(), NoError);
    EXPECT_TRUE(host.registry.palettes.empty());
    // A second unregistration passes the host's refusal through.
    EXPECT_EQ(FreeData(), APIERR_NOTREGISTERED);
}

TEST_F(EntryPointsTest, InitializeStopsAtTheFirstFailureAndKeepsWhatWasInstalled) {
    struct Case {
        const char* function;
        int nth;
        const char* line; // nullptr: no debug line
    };
    // The position of a case is also the number of installations expected to be in place, so the
    // cases must follow the order of Installed. A new installation step needs an entry in both,
    // and the vector length of 7 has to grow with them.
    const Case cases[] = {
        {"ACAPI_Install_MenuHandler", 1, "FC: Initialize() ACAPI_Install_MenuHandler MENU failed."},
        {"ACAPI_Install_MenuHandler", 2,
         "FC: Initialize() ACAPI_Install_MenuHandler ID_FC_PALETTE_MENU failed."},
        {"ACAPI_RegisterModelessWindow", 1, "FC: Initialize() ACAPI_RegisterModelessWindow failed."},
        {"ACAPI_Notify_CatchProjectEvent", 1, "FC: ACAPI_Notify_CatchProjectEvent failed."},
        {"ACAPI_Notify_InstallElementObserver", 1, "FC: ACAPI_Notify_InstallElementObserver failed."},
        {"ACAPI_Notify_CatchNewElement", 1, "FC: ACAPI_Notify_CatchNewElement failed."},
        {"ACAPI_Notify_CatchNewElement", 2, nullptr},
    };
    for (std::size_t step = 0; step < std::size(cases); ++step) {
        const Case& c = cases[step];
        Headless::Host& host = TheHost();
        // Handlers left by the previous case would pass for installations of this one: the third
        // case, for example, leaves two menu handlers behind.
        host.registry.Clear();
        host.notifier.Reset();
        ASSERT_EQ(RegisterInterface(), NoError);
        host.debugLines.clear();
        // The call number counts from the arming, not from the start of the test. The last case
        // depends on this, as the case before it has already called the same function once.
        host.faults.Arm(c.function, c.nth, APIERR_BADPARS);
        EXPECT_EQ(Initialize(), APIERR_BADPARS) << "step " << step + 1;
        EXPECT_EQ(DebugLines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << "step " << step + 1;
        // For the project event case step is 3, so the two menu handlers and the palette are
        // expected and the remaining four are not. Nothing is rolled back after a failure.
        std::vector<bool> expected(7, false);
        std::fill(expected.begin(), expected.begin() + static_cast<long>(step), true);
        EXPECT_EQ(Installed(), expected) << "step " << step + 1;
        host.faults.Disarm();
    }
}

TEST_F(EntryPointsTest, OpeningOrCreatingAProjectObservesEveryRoom) {
    ASSERT_EQ(RegisterInterface(), NoError);
    ASSERT_EQ(Initialize(), NoError);
    for (API_NotifyEventID event : {APINotify_New, APINotify_NewAndReset, APINotify_Open}) {
        // Each event gets rooms of its own; rooms observed in an earlier round would hide an event
        // that attaches nothing.
        TheHost().NewProject();
        const API_Guid a = AddRoom(u"A");
        const API_Guid b = AddRoom(u"B");
        AddStamp(u"A"); // stamps get their observers elsewhere
        // Going through the notifier also proves that the event mask and the handler installed by
        // Initialize let each of these events through.
        EXPECT_EQ(TheHost().notifier.SendProjectEvent(event), NoError) << event;
        EXPECT_TRUE(Observed(a) && Observed(b)) << event;
    }
    EXPECT_TRUE(DebugLines().empty());
}

TEST_F(EntryPointsTest, ProjectHandlerCountsAnObservedRoomAsDoneAndIgnoresOtherEvents) {
    const API_Guid a = AddRoom(u"A");
    const API_Guid b = AddRoom(u"B");
    // The first room is marked by hand. The walk takes rooms in the order they were added, so if
    // an already observed room ended it, the second one would stay unobserved.
    TheModel().Find(a)->observed = true;
    EXPECT_EQ(ProjectEventHandlerProc(APINotify_Open, 0), NoError);
    EXPECT_TRUE(Observed(b));
    EXPECT_TRUE(DebugLines().empty());

    TheHost().faults.ResetCounts();
    for (API_NotifyEventID event : {APINotify_Close, 3, 16})
        EXPECT_EQ(ProjectEventHandlerProc(event, 0), NoError) << event;
    // Not one host call may happen, so the handler must decide on the event before it asks for the
    // room list.
    EXPECT_EQ(TheHost().faults.TotalCalls(), 0u);
}

TEST_F(EntryPointsTest, ProjectHandlerOnAnEmptyProjectAttachesNothing) {
    TheHost().faults.ResetCounts();
    EXPECT_EQ(ProjectEventHandlerProc(APINotify_New, 0), NoError);
    // count is used instead of at, because a function that was never called has no entry and at
    // would throw.
    EXPECT_EQ(TheHost().faults.Counts().count("ACAPI_Element_AttachObserver"), 0u);
}

TEST_F(EntryPointsTest, ProjectHandlerFailuresEndTheWalkWithADebugLine) {
    const API_Guid a = AddRoom(u"A");
    const API_Guid b = AddRoom(u"B");
    const API_Guid c = AddRoom(u"C");
    // The second of three attachments fails: the first room keeps its observer, the second gets
    // none and the third is not reached.
    TheHost().faults.Arm("ACAPI_Element_AttachObserver", 2, APIERR_GENERAL);
    EXPECT_EQ(ProjectEventHandlerProc(APINotify_Open, 0), APIERR_GENERAL);
    EXPECT_EQ(DebugLines(), std::vector<std::string>{"FC: Can't attach element observer to room."});
    EXPECT_TRUE(Observed(a));
    EXPECT_FALSE(Observed(b));
    EXPECT_FALSE(Observed(c));

    TheHost().debugLines.clear();
    // This fault hits the step before any attachment, so the debug line names the room list
    // instead of the observer.
    TheHost().faults.Arm("ACAPI_Element_GetElemList", 1, APIERR_BADPARS);
    EXPECT_EQ(ProjectEventHandlerProc(APINotify_New, 0), APIERR_BADPARS);
    EXPECT_EQ(DebugLines(), std::vector<std::string>{"FC: Can't get room list."});
}

} // namespace
