// LoaderTest.cpp - loading and unloading add-on bundles, registrations, menu commands and palette messages.
#include "ACAPinc.hpp"
#include "Host/DgTestSupport.hpp"
#include "HostServices.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Loads bundles into the host, drives them through menu commands and palette messages, and checks
// that unloading or a failed load leaves nothing behind. Small test bundles, built in variants,
// cover the ways of failing, and the Flatcard add-on itself is then loaded from its built bundle
// and resources. The last two tests call the API without any bundle. All of them share the one
// Host object, so the fixture resets its state before each test, and the bundles' own debug lines
// serve as proof of which entry points ran.
std::string TestBundle(const char* variant) {
    return std::string(FC_TEST_BUNDLE_DIR) + "/test-" + variant + ".bundle";
}

// RTLD_NOLOAD opens nothing: it answers whether the image is still in the process.
bool StillOpen(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this dlclose the check
    // itself would keep the image in the process.
    dlclose(handle);
    return true;
}

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Host& host = TheHost();
        // Unloading comes before the clearing, because FreeData may still write debug lines that
        // would otherwise show up in the test.
        if (host.loader.IsLoaded()) host.loader.Unload();
        host.registry.Clear();
        host.transcript.Clear();
        host.debugLines.clear();
        host.faults.Disarm();
        host.preferences.filePath.clear();
        host.resources = Headless::ResourceFile();
        // The test bundle registers menu 1, and a menu can't be registered without its string
        // list, so a good load needs list 1.
        resources = DgTest::WriteFile("test.rsrc", "strings 1\n  1 \"Test Command\"\nend\n");
    }
    void TearDown() override {
        // Also covers a test that stopped at a failed assertion with its bundle still loaded.
        if (TheHost().loader.IsLoaded()) TheHost().loader.Unload();
    }
    static Headless::Host& TheHost() { return Headless::Host::Get(); }
    static bool Debugged(const std::string& line) {
        const auto& lines = TheHost().debugLines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static bool RegistryEmpty() {
        const Headless::AddOnRegistry& r = TheHost().registry;
        return r.menus.empty() && r.menuHandlers.empty() && r.palettes.empty() && r.menuItemFlags.empty();
    }
    std::string resources;
};

TEST_F(Loader, EachWayOfFailingHasItsOwnMessageAndLeavesNothingOpen) {
    struct Case {
        std::string bundle;
        std::string resourceText; // empty: the good test resources
        std::string message;      // the start of the error
        // Expected just where Initialize was run and failed: the add-on may have set things up
        // before failing, so FreeData gets its chance to release them.
        bool freeDataCalled;
    };
    // The failing Initialize answers 0x81060001, which the message shows first as a signed 32-bit
    // number: 2164654081 - 4294967296 = -2130313215.
    const Case cases[] = {
        {"/nonexistent/none.bundle", "", "the bundle /nonexistent/none.bundle won't open: ", false},
        {TestBundle("good"), "strings 1\n  1 unquoted\nend\n",
         "the add-on's resource file is refused: ", false},
        {TestBundle("no-initialize"), "",
         "the bundle " + TestBundle("no-initialize") + " lacks the entry point Initialize", false},
        {TestBundle("failing-initialize"), "",
         "the entry point Initialize failed with code -2130313215 (0x81060001)", true},
    };
    for (const Case& c : cases) {
        // The checks below search the whole list of debug lines and count all errors, so what an
        // earlier case left would spoil them.
        TheHost().debugLines.clear();
        TheHost().transcript.Clear();
        std::string rsrc = c.resourceText.empty() ? resources : DgTest::WriteFile("bad.rsrc", c.resourceText);
        std::string error;
        EXPECT_FALSE(TheHost().loader.Load(c.bundle, rsrc, &error)) << c.bundle;
        // Compares the start only, as the text after the colon holds details that the table
        // doesn't fix.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
        EXPECT_FALSE(TheHost().loader.IsLoaded());
        EXPECT_FALSE(StillOpen(c.bundle)) << c.bundle;
        EXPECT_EQ(Debugged("test bundle: FreeData"), c.freeDataCalled) << c.bundle;
        // The bundle with the failing Initialize has registered a menu, a handler and a palette by
        // then. Entries left here would point to functions in an image that is closed.
        EXPECT_TRUE(RegistryEmpty()) << c.bundle;
        EXPECT_TRUE(TheHost().resources.stringLists.empty()) << c.bundle;
        auto errors = TheHost().transcript.OfKind("error");
        ASSERT_EQ(errors.size(), 1u) << c.bundle;
        EXPECT_EQ(errors[0].text, error);
    }
}

TEST_F(Loader, ALoadedBundleRunsMenuCommandsAndPaletteMessagesUntilUnloaded) {
    const std::string bundle = TestBundle("good");
    std::string error;
    ASSERT_TRUE(TheHost().loader.Load(bundle, resources, &error)) << error;
    EXPECT_EQ(TheHost().loader.Info().name, GS::UniString("Test Bundle"));
    EXPECT_EQ(TheHost().loader.Type(), APIAddon_Preload);
    // The refusal must not disturb the add-on already loaded, which goes on to answer the commands
    // below.
    EXPECT_FALSE(TheHost().loader.Load(bundle, resources, &error));
    EXPECT_EQ(error, "an add-on is loaded already: unload it first");

    EXPECT_EQ(Headless::RunMenuCommand(1, 2), NoError);
    EXPECT_EQ(Headless::RunMenuCommand(5), NoError); // not registered: the add-on's handler all the same
    // The test bundle's handler answers menu 7 with an error, and the command passes it on to its
    // caller.
    EXPECT_EQ(Headless::RunMenuCommand(7), APIERR_GENERAL);
    EXPECT_TRUE(Debugged("test bundle: menu 1 item 2"));
    EXPECT_TRUE(Debugged("test bundle: menu 5 item 1"));
    auto menus = TheHost().transcript.OfKind("menu");
    // Three commands make four events, since the failing one adds a second event with its answer.
    // That is why the answer is at index 3.
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0].text, "menu 1 \"Test Command\"");
    EXPECT_EQ(menus[1].text, "menu 5 (not a registered menu)");
    EXPECT_EQ(menus[3].text, "menu 7 answered -2130313215 (0x81060001)");

    EXPECT_EQ(Headless::SendPaletteMessage(APIPalMsg_OpenPalette), NoError);
    // 42 is the reference under which the bundle registered its palette, and 6 is the number of
    // APIPalMsg_OpenPalette.
    EXPECT_TRUE(Debugged("test bundle: palette 42 message 6"));
    // The answer comes from the bundle: its callback writes true through the pointer passed as
    // param. The null GUID is the one it registered the palette with.
    EXPECT_TRUE(Headless::IsPaletteVisible(APINULLGuid));

    // Makes sure that the FreeData line found next comes from this unload.
    TheHost().debugLines.clear();
    EXPECT_EQ(TheHost().loader.Unload(), NoError);
    EXPECT_TRUE(Debugged("test bundle: FreeData"));
    EXPECT_FALSE(StillOpen(bundle));
    EXPECT_TRUE(RegistryEmpty());
    EXPECT_EQ(TheHost().loader.Unload(), APIERR_GENERAL);
    // With no add-on loaded the command gets an error, unlike menu 5 above, which was not
    // registered either but still had a handler to go to.
    EXPECT_EQ(Headless::RunMenuCommand(1), APIERR_NOTREGISTERED);
    EXPECT_EQ(Headless::SendPaletteMessage(APIPalMsg_OpenPalette), APIERR_NOTREGISTERED);
}

TEST_F(Loader, TheFlatcardAddOnLoadsRegistersAndUnloads) {
    std::string error;
    ASSERT_TRUE(TheHost().loader.Load(FC_BUNDLE_PATH, FC_RESOURCE_PATH, &error)) << error;
    const API_AddOnInfo& info = TheHost().loader.Info();
    EXPECT_EQ(info.name, GS::UniString("Flatcard"));
    EXPECT_NE(info.description.ToStd().find(u"Version 1.0.0."), std::u16string::npos);
    // The two menus every build registers come first, the palette menu twice; further command menus may
    // follow.
    const Headless::AddOnRegistry& registry = TheHost().registry;
    // Guards the indexes 0 to 2 used below.
    ASSERT_GE(registry.menus.size(), 3u);
    EXPECT_EQ(registry.menus[0].menuResId, 32501);
    EXPECT_EQ(registry.menus[0].flags, MenuFlag_SeparatorBefore);
    EXPECT_EQ(registry.menus[1].menuResId, 32502);
    EXPECT_EQ(registry.menus[2].menuResId, 32502);
    EXPECT_EQ(registry.menus[2].posCode, MenuCode_Palettes);
    EXPECT_EQ(registry.menuHandlers.count(32501), 1u);
    // The menu is registered in two places but has a single handler, because handlers are kept by
    // menu id.
    EXPECT_EQ(registry.menuHandlers.count(32502), 1u);
    EXPECT_EQ(registry.palettes.size(), 1u);
    EXPECT_TRUE(registry.builtInLibraryRegistered);

    // Its palette is built from the real resource and its observers answer across the bundle's boundary.
    EXPECT_EQ(Headless::RunMenuCommand(32502), NoError);
    auto palettes = TheHost().toolkit.Panels();
    ASSERT_EQ(palettes.size(), 1u);
    EXPECT_TRUE(palettes[0]->visible);
    std::string actionError;
    // Takes the amounts to grow by, not a new size: a button at 170 = W/2 + 5 means a width of
    // about 330, far more than 30.
    ASSERT_TRUE(TheHost().toolkit.Resize(palettes[0]->id, 30, 40, &actionError)) << actionError;
    EXPECT_EQ(palettes[0]->Item(10)->x, 170); // the palette placed its right button at W/2 + 5

    EXPECT_EQ(TheHost().loader.Unload(), NoError);
    // Nothing closed the palette before, so unloading itself has to remove it.
    EXPECT_TRUE(TheHost().toolkit.Panels().empty());
    EXPECT_TRUE(RegistryEmpty());
}

TEST_F(Loader, MenuItemFlagsStartWithTheAddOnsCheckMarksAndKeepWhatIsSet) {
    // The check marks at start are the resource file's: its string lists marked checked.
    std::string error;
    ASSERT_TRUE(TheHost().resources.Parse("strings 1\n  1 \"Test Command\"\nend\n"
                                          "strings 32506 checked\n  1 \"Live\"\nend\n"
                                          "strings 32507 checked # comment\n  1 \"Catch\"\nend\n",
                                          "marks.rsrc", &error))
        << error;
    // Starts from 0xFF, so a call that answered NoError without writing the flags would fail the
    // comparisons with 0.
    auto get = [](short menu) {
        API_MenuItemRef ref{menu, 1};
        GSFlags flags = 0xFF;
        EXPECT_EQ(ACAPI_Interface(APIIo_GetMenuItemFlagsID, &ref, &flags), NoError);
        return flags;
    };
    EXPECT_EQ(get(32506), API_MenuItemChecked);
    EXPECT_EQ(get(32507), API_MenuItemChecked);
    // This menu has no string list here, and its flags simply read as 0.
    EXPECT_EQ(get(32501), 0u);
    API_MenuItemRef ref{32506, 1};
    GSFlags off = 0;
    EXPECT_EQ(ACAPI_Interface(APIIo_SetMenuItemFlagsID, &ref, &off), NoError);
    EXPECT_EQ(get(32506), 0u);
    // A missing item reference is refused with an error.
    EXPECT_EQ(ACAPI_Interface(APIIo_GetMenuItemFlagsID, nullptr, &off), APIERR_BADPARS);

    // A handler needs its menu registered first, and a menu its string list.
    EXPECT_EQ(ACAPI_Register_Menu(2, 0, MenuCode_UserDef, MenuFlag_Default), APIERR_BADPARS);
    // The same call succeeds three lines on, once menu 1 is registered, so the order of the two
    // calls is what decides.
    EXPECT_EQ(ACAPI_Install_MenuHandler(1, [](const API_MenuParams*) { return NoError; }),
              APIERR_NOTREGISTERED);
    EXPECT_EQ(ACAPI_Register_Menu(1, 0, MenuCode_UserDef, MenuFlag_Default), NoError);
    EXPECT_EQ(ACAPI_Install_MenuHandler(1, [](const API_MenuParams*) { return NoError; }), NoError);
    // TearDown only unloads a bundle, and none is loaded here. Without this the menu and its
    // handler would stay in the shared registry after the test.
    TheHost().registry.Clear();
}

TEST_F(Loader, ReportLinesAreKeptAndShown) {
    // SetUp doesn't clear the report lines, so the test does it itself.
    TheHost().reportLines.clear();
    ACAPI_WriteReport("Run Tests... ------------", false);
    ACAPI_WriteReport("test %d: %s\n", true, 3, "passed");
    // The line break at the end of the second format isn't kept, so every report is one plain
    // line.
    EXPECT_EQ(TheHost().reportLines,
              (std::vector<std::string>{"Run Tests... ------------", "test 3: passed"}));
    auto events = TheHost().transcript.OfKind("report");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].data["withDial"], true);
}

} // namespace
