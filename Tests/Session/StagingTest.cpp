// StagingTest.cpp - flatcard-host staging the situations a tidy host never makes: faults while the add-on
// starts, several faults in one action, the project event handler's answer, odd model states, tool defaults
// with their own values, teamwork refusals, any palette message, and menu check marks from the resources.
//
// Each test runs the command line on the small fixture project with a script that checks itself.
#include "ActionTable.hpp"
#include "Support/TestFolder.hpp"

#include "Support/HostProcess.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Support::HostRun;

// The running test's own folder, empty when the test first asks for it.
std::filesystem::path TestDir() {
    return Support::TestFolder();
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs flatcard-host on the small fixture project with its own preferences file; extra goes on the command
// line as it stands.
HostRun Host(const std::string& script, const std::string& extra = "") {
    static int run = 0;
    auto dir = TestDir() / std::to_string(++run);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(FC_SOURCE_DIR) + "/Tests/Session/fixtures/small.json",
                               dir / "small.json");
    std::ofstream(dir / "s.fcs") << script;
    std::string command = std::string(FC_HOST_EXE) + " --project " + (dir / "small.json").string() +
                          " --script " + (dir / "s.fcs").string() + " --out " + (dir / "out").string() +
                          " --prefs " + (dir / "prefs.json").string() + " " + extra + " 2>&1";
    return Support::RunCommand(command);
}

bool Shows(const HostRun& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

#define EXPECT_RUNS(run) EXPECT_EQ((run).status, 0) << (run).output
#define EXPECT_SHOWS(run, text) EXPECT_TRUE(Shows(run, text)) << (run).output

TEST(Staging, FaultsAtStartStopTheAddOnAndTheSessionGoesOnToReloadIt) {
    struct Case {
        const char* fault;
        const char* debug; // the add-on's own message, or "" where its table gives none
        const char* entry; // the entry point that failed
    };
    const Case cases[] = {
        {"ACAPI_Register_Menu:2:0x81060001", "ACAPI_Register_Menu PALETTE_MENU failed.", "RegisterInterface"},
        {"ACAPI_Register_BuiltInLibrary:0x81060001", "ACAPI_Register_BuiltInLibrary failed.",
         "RegisterInterface"},
        {"ACAPI_Install_MenuHandler:2:0x81060001", "ID_FC_PALETTE_MENU failed.", "Initialize"},
        {"ACAPI_RegisterModelessWindow:0x81060001", "ACAPI_RegisterModelessWindow failed.", "Initialize"},
        {"ACAPI_Notify_CatchProjectEvent:0x81060001", "ACAPI_Notify_CatchProjectEvent failed.", "Initialize"},
        {"ACAPI_Notify_CatchNewElement:2:0x81060001", "", "Initialize"},
    };
    for (const Case& c : cases) {
        std::string script = "expect menu /32501/registered missing\n";
        if (*c.debug != '\0') script += "expect debug contains \"" + std::string(c.debug) + "\"\n";
        // A start after the failed one, in the same run, on the same project.
        script += "reload\nexpect menu /32501/registered == true\nexpect Z1 /observed == true\n"
                  "expect prefs /present == true\nmenu palette\nexpect palette /visible == true\n";
        HostRun run = Host(script, std::string("--fault ") + c.fault);
        EXPECT_RUNS(run) << c.fault;
        EXPECT_SHOWS(run, std::string("the entry point ") + c.entry + " failed with code -2130313215");
        EXPECT_SHOWS(run, "injected fault fired: call ");
        EXPECT_SHOWS(run, "the add-on did not start: the session goes on without it");
    }

    // A fault at the first project event: the add-on is loaded, and its handler's answer is shown.
    HostRun event =
        Host("expect menu /32501/registered == true\n",
             "--fault ACAPI_Element_GetElemList:0x81060002 --fault ACAPI_Element_AttachObserver:5:1");
    EXPECT_RUNS(event);
    EXPECT_SHOWS(event, "project event 1 (new) answered -2130313214");
    EXPECT_SHOWS(event, "debug: FC: Can't get room list.");
    EXPECT_SHOWS(event,
                 "injected fault did not fire: call 5 of ACAPI_Element_AttachObserver (0x00000001) was "
                 "never reached");

    // The same through the script: a fault armed before reload reaches the add-on's start.
    HostRun reload = Host(R"fcs(
fault ACAPI_Notify_InstallElementObserver 0x81060001
reload
expect debug contains "ACAPI_Notify_InstallElementObserver failed."
expect menu /32501/registered missing
reload
expect menu /32506/checked == true
)fcs");
    EXPECT_RUNS(reload);
    EXPECT_SHOWS(reload, "project event 4 (open) answered 0");

    HostRun bad = Host("echo never\n", "--fault ACAPI_Register_Menu:x:1");
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_SHOWS(bad, "--fault ACAPI_Register_Menu:x:1: expected FUNCTION[:NTH]:CODE");
    EXPECT_FALSE(Shows(bad, "never"));
}

TEST(Staging, EveryFaultOfAnActionIsArmedAndEachOneSaysWhetherItFired) {
    HostRun run = Host(R"fcs(
fault ACAPI_Element_GetElemList 1 0x81060001
fault ACAPI_Element_GetElemList 2 0x81060002
fault ACAPI_Element_GetQuantities 0x81060003
menu check-all
expect transcript contains "injected fault fired: call 1 of ACAPI_Element_GetElemList (0x81060001)"
expect transcript contains "did not fire: call 2 of ACAPI_Element_GetElemList (0x81060002) was never reached; ACAPI_Element_GetElemList was called 1 time"
expect transcript contains "did not fire: call 1 of ACAPI_Element_GetQuantities (0x81060003) was never reached"
fault ACAPI_Element_GetElemList 1 0x81060001 always
fault ACAPI_Element_GetElemList 1 0x81060002
menu check-all
expect alert:31016 /1/params/0 == "-2130313214"
fault ACAPI_Element_GetElemList 1 0x81060001 always
fault ACAPI_Element_GetElemList 2 0x81060002
new
expect transcript contains "call 2 of ACAPI_Element_GetElemList (0x81060002) was never reached"
menu check-all
expect alert:31016 count == 2
)fcs");
    EXPECT_RUNS(run);

    // Faults that no action follows, or that nothing starts for, are said not to have fired all the same.
    HostRun last = Host("fault ACAPI_Element_Change 2 0x81060001\n");
    EXPECT_RUNS(last);
    EXPECT_SHOWS(
        last, "injected fault did not fire: call 2 of ACAPI_Element_Change (0x81060001) was never reached");
    HostRun noAddOn = Host("echo without\n", "--no-addon --fault ACAPI_Register_Menu:0x81060001");
    EXPECT_RUNS(noAddOn);
    EXPECT_SHOWS(noAddOn,
                 "injected fault did not fire: call 1 of ACAPI_Register_Menu (0x81060001) was never reached");
}

TEST(Staging, OpenNewAndImportReportTheProjectEventHandlersAnswer) {
    std::string ifc = std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/small-mm.ifc";
    std::string script = R"fcs(
fault ACAPI_Element_GetElemList 0x81060002
new
expect transcript contains "project event 1 (new) answered -2130313214 (0x81060002)"
fault ACAPI_Element_AttachObserver 2 0x81060001
open small.json
expect transcript contains "project event 4 (open) answered -2130313215 (0x81060001)"
expect Z1 /observed == true
expect Z2 /observed == false
)fcs";
    script += "fault ACAPI_Element_GetElemList 0x81060001\nimport " + ifc + "\n";
    HostRun run = Host(script);
    EXPECT_RUNS(run);
    EXPECT_SHOWS(run, "imported ");
    EXPECT_SHOWS(run, "project event 4 (open) answered -2130313215 (0x81060001)");
}

// Zones keep their category's index when the project's categories are all removed; saved, the project
// opens again with them.
TEST(Staging, ZonesWhoseCategoryIsGoneSurviveASaveAndReopen) {
    HostRun run = Host(R"fcs(
zone-categories none
save gone.json
open out/gone.json
expect zoneCategories count == 0
expect Z1 /category/index == 1
expect Z1 /category/missing == true
expect Z2 /category/index == 2
)fcs");
    EXPECT_RUNS(run);
}

TEST(Staging, StatesATidyHostNeverLeavesCanBeReachedByScript) {
    HostRun run = Host(R"fcs(
zone-categories none
expect zoneCategories count == 0
expect Z1 /category/index == 1
expect Z2 /category/index == 2
layer Other flags 0x1234
expect layers /2/flags == 4660
layer Zones flags 0
layer Other hide
expect layers /2/flags == 4661
default label layer=9
answer alert 31021 1
menu create
expect alert:31021 count == 1
expect stamps count == 0
default zone layer=12
default label part=stamp layer=Stamps
expect model /defaults/label/part exists
menu create
expect stamps count == 1
)fcs");
    EXPECT_RUNS(run);
    EXPECT_SHOWS(run, "no zone categories any more; 3 zone(s) still carry a category index");
    EXPECT_SHOWS(run, "the label tool's defaults: layer 9 (no such layer)");
    EXPECT_SHOWS(run, "the zone tool's defaults: layer 12 (no such layer)");

    // What cannot be stated is refused with its reason, and changes nothing.
    const std::pair<const char*, const char*> refused[] = {
        {"layer Other flags 0x10000\n", "layer flags are 16 bits: 0 to 0xFFFF"},
        {"default label layer=Nowhere\n",
         "layer \"Nowhere\" does not exist (a missing layer is given by its index)"},
        {"default label part=Nothing\n", "no library part \"Nothing\""},
        {"default zone category=7\n", "zone category 7 does not exist"},
        {"zone-categories some\n", "expected \"none\""},
    };
    for (const auto& [script, problem] : refused) {
        HostRun bad = Host(script);
        EXPECT_EQ(bad.status, 2) << bad.output;
        EXPECT_SHOWS(bad, problem);
    }
}

TEST(Staging, TheLabelToolsOwnParameterValuesReachTheNewStamp) {
    // The tool's values are kept (its fc_lines is no -2 marker), not replaced by the part's declarations.
    HostRun run = Host(R"fcs(
default label part=stamp fc_lines=[7] fc_textHeight=0.5
hold Z2 by me
menu create
expect stamp:"TOP 1" /params/fc_lines == [7]
expect stamp:"TOP 1" /params/fc_textHeight/value == 0.5
default label part=stamp
hold Z3 by me
story 1
select none
menu create
expect stamp:"TOP 2" /params/fc_lines == [2]
)fcs");
    EXPECT_RUNS(run);
}

TEST(Staging, AnotherMembersStampArrivesHeldByAnyoneOfTheTeamAndReservationsRefuseOnce) {
    HostRun run = Host(R"fcs(
answer alert 31011 2
arrive id=S1 by=nobody top="TOP 1" at=1,1
expect S1 /holder missing
answer alert 31010 2
arrive id=S2 by=me top="TOP 1"
expect S2 /holder == "me"
answer alert 31011 2
arrive id=S3 by=anna top="TOP 1"
expect S3 /holder == "anna"
expect alert:31011 count == 2
save team.json
open out/team.json
expect S1 /holder missing
expect S3 /holder == "anna"
)fcs");
    EXPECT_RUNS(run);

    // Refused once: the first request leaves the room, the one after the user's second yes gets it.
    HostRun once = Host(R"fcs(
refuse-reservation Z2 once
answer alert 31010 1
answer alert 31010 1
menu create
expect alert:31010 count == 2
expect Z2 /holder == "me"
expect stamp:"TOP 1" /links count == 2
)fcs");
    EXPECT_RUNS(once);
    EXPECT_SHOWS(once, "teamwork: reserved 0, left 1 with their holders");
    EXPECT_SHOWS(once, "teamwork: reserved 1, left 0 with their holders");

    // As before, a refusal without once holds for every request: the user gives up on the second alert.
    HostRun always = Host(R"fcs(
refuse-reservation Z2
answer alert 31010 1
answer alert 31010 2
menu create
expect alert:31010 count == 2
expect Z2 /holder missing
expect stamps count == 0
)fcs");
    EXPECT_RUNS(always);

    // A holder outside the team would leave a project that does not read back: refused, nothing placed.
    HostRun outsider = Host("arrive id=S1 by=zoe top=\"TOP 1\"\n");
    EXPECT_EQ(outsider.status, 2) << outsider.output;
    EXPECT_SHOWS(outsider, "arrive: by=zoe: \"zoe\" is not a team member (give a member, me or nobody)");
    EXPECT_FALSE(Shows(outsider, "placed label S1"));
}

TEST(Staging, AnyPaletteMessageToAnyReferenceId) {
    HostRun run = Host(R"fcs(
palette message 6 to 77
expect palette /visible == false
palette message 6
expect palette /visible == true
palette message 9
palette message -3
expect palette /visible == true
palette message 1 to 0
expect palette /visible == true
palette message 1
expect palette /visible == false
)fcs");
    EXPECT_RUNS(run);
    EXPECT_SHOWS(run, "palette message 9 (unknown) to palette ");
    EXPECT_SHOWS(run, "with the reference id 77");
}

TEST(Staging, MenuCheckMarksAtStartComeFromTheResourceFile) {
    auto dir = TestDir();
    std::string text = ReadText(FC_RESOURCE_PATH);
    auto swap = [&](const std::string& from, const std::string& to) {
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    swap("strings 32506 checked\n", "strings 32506\n");
    swap("strings 32501\n", "strings 32501 checked\n");
    std::ofstream((dir / "marks.rsrc").string()) << text;
    HostRun run = Host(R"fcs(
expect menu /32501/checked == true
expect menu /32506/checked == false
expect menu /32507/checked == true
)fcs",
                       "--resources " + (dir / "marks.rsrc").string());
    EXPECT_RUNS(run);

    swap("strings 32501 checked\n", "strings 32501 ticked\n");
    std::ofstream((dir / "bad.rsrc").string()) << text;
    HostRun bad = Host("echo never\n", "--resources " + (dir / "bad.rsrc").string());
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_SHOWS(bad, "expected strings <id> [checked], not 'ticked'");
}

} // namespace
