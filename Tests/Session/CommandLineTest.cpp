// CommandLineTest.cpp - flatcard-host end to end: every script action, through the command line, with the
// add-on.
//
// Each test writes a script that checks itself with expect lines; the test asserts the exit status and, where
// the transcript is the point, what it shows.
#include "Support/HostProcess.hpp"
#include "Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Support::HostRun;

// Runs the flatcard-host program on short scripts and judges each run by its exit status and
// printed transcript. Host() puts the fixture project and the script into a test folder, builds
// the command line and returns the HostRun that the tests read. Status 0 means that the script ran
// and its expectations held, 1 that an expectation or strict mode failed, and 2 that some input
// was refused. Runs through Host() work on a copy of the project, so a script may change it
// freely.
std::filesystem::path TestDir() {
    return Support::EmptyTestFolder();
}

// Runs flatcard-host on the small fixture project (copied beside the script) with its own preferences file.
HostRun Host(const std::string& script, const std::string& extra = "") {
    auto dir = TestDir();
    // copy_file without options throws when the target exists, so the folder must not hold an
    // earlier small.json; tests that call Host() twice depend on that.
    std::filesystem::copy_file(std::string(FC_SOURCE_DIR) + "/Tests/Session/fixtures/small.json",
                               dir / "small.json");
    // The stream is a temporary, closed at the end of this statement, so the whole script is
    // written before the command reads it.
    std::ofstream(dir / "s.fcs") << script;
    std::string command = std::string(FC_HOST_EXE) + " --project " + (dir / "small.json").string() +
                          " --script " + (dir / "s.fcs").string() + " --out " + (dir / "out").string() +
                          " --prefs " + (dir / "prefs.json").string() + " " + extra + " 2>&1";
    return Support::RunCommand(command);
}

// A macro, so that a failure is reported at the test's own line. The argument is written out
// twice: give it a variable, not a call of Host().
#define EXPECT_RUNS(run) EXPECT_EQ((run).status, 0) << (run).output

TEST(CommandLine, SelectionStoryAndMenuCommandsByIdAndName) {
    // The long id is Z1's own and rooms:"TOP 1" brings in Z2, so an element named twice counts
    // once and the selection is 2; the wall makes it 3. Live updating goes off by the number 32506
    // and on again by name, so both reach the same command.
    HostRun run = Host(R"(
expect selection count == 1
select none
expect selection count == 0
select Z1 11111111-1111-4111-8111-111111111111 rooms:"TOP 1"
expect selection /1/id == "Z2"
expect selection count == 2
select add walls
expect selection count == 3
story 1
expect story == 1
select none
answer alert 31010 1
menu 32501
expect stamps count == 1
expect stamp:"TOP 2" /story == 1
menu create
expect stamps:"TOP 2" count == 2
menu 32506
expect menu /32506/checked == false
menu live-update
expect menu /32506/checked == true
menu 32503
)");
    EXPECT_RUNS(run);
    EXPECT_NE(run.output.find("menu 32503 (not a registered menu)"), std::string::npos) << run.output;
}

TEST(CommandLine, ZoneEditsEachOneBatchInTheOrderNamed) {
    // Four settings on two zones make 2 notifications, not 8. top="" keeps the parameter with an
    // empty text while unset removes it, and a bare 12 is stored as the text "12". The copy by 10
    // 0 shifts the outline too: its corner 0,5 becomes [10, 5].
    HostRun run = Host(R"(
answer alert 31010 1
menu create
set Z1 Z2 area1=15.5 number=1a name="Living room" category=2
expect Z1 /areas/1 == 15.5
expect Z1 /areas/0 == 20
expect Z1 /number == "1a"
expect Z2 /category == 2
expect notifications count == 2
set Z1 top=""
expect Z1 /params/stApartmentId == ""
set Z1 top="TOP 2"
unset top from Z1
expect Z1 /params/stApartmentId missing
set Z1 stApartmentId=12
expect Z1 /params/stApartmentId == "12"
move Z3 by 1 2
expect Z3 /position == [2, 3]
move Z3 to 0 0
expect Z3 /position == [0, 0]
place zone id=Z4 number=4 top="TOP 1" polygon=0,5;2,5;2,7
expect Z4 /areas missing
expect Z4 /params/stApartmentId == "TOP 1"
copy Z4 as Z5 by 10 0
expect Z5 /polygon/0 == [10, 5]
expect Z5 /links count == 1           # the add-on links the copy to its source's stamp
delete Z4 Z5
expect Z4 /deleted == true
)");
    EXPECT_RUNS(run);
    // Searching for both lines as one text proves their order and that nothing is printed between
    // them.
    EXPECT_NE(run.output.find("notify changed Z1\n  notify changed Z2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("notify edited Z3"), std::string::npos);
}

TEST(CommandLine, LabelsAndStampsPlacedEditedCopiedAndDeleted) {
    HostRun run = Host(R"(
answer alert 31010 1
answer alert 31010 1
answer alert 31011 1
menu create
set stamp:"TOP 1" fc_apartmentId="TOP 2"
place label id=L1 part="Plain Text Label" at=3,3 text="kitchen"
expect L1 /params/text == "kitchen"
expect L1 /parent missing
place label id=L2 part="Plain Text Label" on=Z2
expect L2 /parent == "Z2"
expect L2 /position == [6, 2]
set L1 part=stamp
expect L1 /part == "013BD535-32AB-49CE-AAD9-580F3229FDAC"
copy stamps:"TOP 1" stamps:"TOP 2"
delete L2
expect L2 missing
)",
                       "--json");
    // "expect L2 missing": a deleted element is still found (as deleted), so the expectation fails on
    // purpose.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("\"verb\":\"copy\""), std::string::npos);
}

TEST(CommandLine, LocksLayersCombinationsAndSuspendGroups) {
    // Layer numbers start at 1 but paths at 0, so "layer 1 lock" shows at layers /0. Objects
    // compare by content: key order does not matter and 1 equals 1.0, but a missing index makes
    // them differ. The single undo takes back the layer combination although suspend-groups was
    // switched after it.
    HostRun run = Host(R"(
lock Z1 W1
expect Z1 /locked == true
unlock Z1
expect Z1 /locked == false
layer Zones hide
layer 1 lock
expect layers /0/hidden == true
expect layers /0/locked == true
layer Zones show
expect layers /0 == {"index": 1, "name": "Zones", "hidden": false, "locked": true}
expect layers /0 == {"locked": true, "hidden": false, "name": "Zones", "index": 1.0}
expect layers /0 != {"locked": true, "hidden": false, "name": "Zones"}
combination "Stamps hidden"
expect layers /1/hidden == true
expect model /currentLayerCombination == 1
suspend-groups on
expect model /suspendGroups == true
undo
expect layers /1/hidden == false
)");
    EXPECT_RUNS(run);
}

TEST(CommandLine, TeamworkHoldersReservationsAndAnotherMembersStamp) {
    HostRun run = Host(R"(
hold Z1 Z3 by anna
expect Z3 /holder == "anna"
free Z1
expect Z1 /holder missing
hold Z1 by me
refuse-reservation Z3
expect teamwork /refuseReservation == ["Z3"]
refuse-reservation none
answer alert 31011 2
arrive id=S9 top="TOP 1" at=1,1 links=Z1
expect S9 /holder == "anna"
expect S9 /observed == true
expect Z1 /links contains "S9"
hold W1 by zoe
)");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(":15: \"zoe\" is not a team member"), std::string::npos) << run.output;
    // Status 2 comes from the refused line, so a failed expectation before it has to be looked for
    // separately.
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
}

TEST(CommandLine, AnswersPaletteAndStrictMode) {
    // The answer has to be queued before the menu command that raises the alert. Answer 2 leaves
    // no stamp, where answer 1 in other tests creates one.
    HostRun run = Host(R"(
answer alert 31010 2
menu create
expect stamps count == 0
expect alert:31010 /0/answer == 2
menu palette
expect palette /visible == true
palette resize 30 10
expect palette /panel/width == 331
palette close
expect palette /visible == false
palette message 6
expect palette /visible == true
palette message 7
palette message 1
palette select 4 1
)",
                       "--strict");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("the palette answers: visible"), std::string::npos);

    HostRun unanswered = Host("menu create\n", "--strict");
    EXPECT_EQ(unanswered.status, 1) << unanswered.output;
    EXPECT_NE(unanswered.output.find("alert 31010 was not answered (strict mode)"), std::string::npos);
}

TEST(CommandLine, UndoRedoHandNotificationsAndFaults) {
    // The fault has to be set before the menu command that is to meet it. check-all then shows
    // alert 31016 once and the run still ends with 0, since an injected error is not a failed
    // expectation.
    HostRun run = Host(R"(
set Z3 number=33
undo
expect Z3 /number == "3"
redo
expect Z3 /number == "33"
expect undo /undo count >= 1
notify 13 Z3 Z1
notify 7 Z3
fault ACAPI_Element_GetElemList 0x81060001
menu check-all
expect alert:31016 count == 1
expect handles /sinceStart == 0
)");
    EXPECT_RUNS(run);
    EXPECT_NE(run.output.find("notify recalculated Z3\n  notify recalculated Z1"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("injected fault fired"), std::string::npos);
}

TEST(CommandLine, ShowDumpAndSave) {
    // save writes under the --out folder, so open has to name the file as out/saved.json.
    HostRun run = Host(R"(
show Z1
show palette
dump Z2 /params
dump model to model.json
save saved.json
open out/saved.json
expect Z2 /group exists
expect prefs /bytes == "0100000001000000"
)");
    EXPECT_RUNS(run);
    EXPECT_NE(run.output.find("zone Z1 {11111111-1111-4111-8111-111111111111} story 0"), std::string::npos);
    EXPECT_NE(run.output.find("\"stRoomHeight\": 2.5"), std::string::npos) << run.output;
    auto out = TestDir().parent_path();
    (void)out;
}

TEST(CommandLine, BadInputIsRefusedAndChangesNothing) {
    HostRun badLine = Host("set Z1 number=9\nmenu creat\n");
    EXPECT_EQ(badLine.status, 2);
    EXPECT_NE(badLine.output.find("s.fcs:2: menu: expected a menu command id"), std::string::npos)
        << badLine.output;
    EXPECT_EQ(badLine.output.find("> set Z1"), std::string::npos) << "no line of a bad script runs";

    HostRun badFile = Host("open broken.json\nexpect Z1 /number == \"1\"\n");
    EXPECT_EQ(badFile.status, 2);
    EXPECT_NE(badFile.output.find("broken.json: cannot open the project file"), std::string::npos)
        << badFile.output;

    HostRun failed = Host("expect Z1 /number == \"2\"\nexpect Z1 /number == \"1\"\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("FAILED"), std::string::npos);
    EXPECT_NE(failed.output.find("ok: expect Z1 /number == \"1\""), std::string::npos)
        << "the script goes on";
}

// A TOP ID at the host's text capacity is taken whole and one past it refused at its line; malformed
// UTF-8 reads as U+FFFD; a NaN area makes the room inconsistent.
TEST(CommandLine, ScriptTextsAndAreasAtTheirLimits) {
    const std::string full(255, 'A');
    // The two bytes C0 80 are not valid UTF-8 and each becomes one U+FFFD, so two are expected.
    // The eighth and last line adds a B to the 255 letters and is refused with 256.
    HostRun run =
        Host("set Z1 top=\"" + full + "\"\nexpect Z1 /params/stApartmentId == \"" + full +
             "\"\nset Z2 top=\"\xC0\x80\"\nexpect Z2 /params/stApartmentId == \"\xEF\xBF\xBD\xEF\xBF\xBD\"\n"
             "set Z2 area0=nan\nmenu check-all\nexpect palette /lists/4 contains \"2\"\n"
             "set Z1 top=\"" +
             full + "B\"\n");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
    // The length is checked when its line runs, not when the script is read, so the lines before
    // it have already run.
    EXPECT_NE(run.output.find("ok: expect palette /lists/4 contains \"2\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(
                  "s.fcs:8: Z1: stApartmentId: is 256 UTF-16 code units long; a text parameter holds 255"),
              std::string::npos)
        << run.output;
}

TEST(CommandLine, SampleBuildingMainJob) {
    // The output is thrown away because the script's own expectations decide, through the exit
    // status. --out and --prefs keep the results out of the Examples folder.
    std::string command = std::string(FC_HOST_EXE) + " --project " + FC_SOURCE_DIR +
                          "/Examples/residential.json" + " --script " + FC_SOURCE_DIR +
                          "/Examples/main-job.fcs --out " + (TestDir() / "out").string() + " --prefs " +
                          (TestDir() / "prefs.json").string() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace

TEST(CommandLine, RenderAndScheduleWriteThePlansThePaletteAndTheStampsFigures) {
    // The script's own lines write to pictures/ and areas.csv, while --render final adds a set in
    // final/. The test reads the transcript and does not open the files.
    HostRun run = Host(R"(
menu create
menu palette
render pictures links
schedule areas.csv
)",
                       "--render final");
    EXPECT_RUNS(run);
    const std::string text = run.output;
    EXPECT_NE(text.find("pictures/plan-0.svg"), std::string::npos) << text;
    EXPECT_NE(text.find("pictures/palette.svg"), std::string::npos) << text;
    EXPECT_NE(text.find("area schedule"), std::string::npos) << text;
    EXPECT_NE(text.find("final/schedule.csv"), std::string::npos) << text;
    EXPECT_NE(text.find("TOP 1"), std::string::npos) << text;
}

// Another member keeps a room whatever the user answers: an unanswered script must not be asked for ever.
TEST(CommandLine, AnAlertRepeatingWithoutAnAnswerEndsWithItsLastButton) {
    // anna holds Z1, so the alert keeps coming back, and no answer is queued. --strict is left out
    // because there an unanswered alert fails the run.
    HostRun run = Host(R"(
hold Z1 by anna
menu create
expect stamps count == 0
expect alert:31010 count == 4
)");
    EXPECT_RUNS(run);
    EXPECT_NE(run.output.find("3 times in a row without an answer"), std::string::npos) << run.output;
}

// Listed stamps that are gone since they were listed: by an undo of their creation, or by a deletion while
// live updating was off. Either button updates the rest with no alert, and the gone stamp leaves the list.
struct GoneStampCase {
    const char* way;
    const char* button;
};

class GoneListedStamp : public ::testing::TestWithParam<GoneStampCase> {};

TEST_P(GoneListedStamp, DoesNotBlockTheUpdate) {
    // TOP 1's stamp is listed (Z2 fails the area check) and then goes stale while live updating is off;
    // TOP 2's stamp (label-2) is listed and then goes.
    const std::string stale = R"(
menu live-update
set Z1 areas=30,30,30,30,0
set Z2 areas=10,10,10,10,0
)";
    const std::string secondStamp = R"(
select Z3
set Z3 areas=10,12,10,10,0
answer alert 31010 1
menu create
expect palette /lists/8 count == 2
)";
    std::string script = R"(
set Z2 areas=10,12,10,10,0
answer alert 31010 1
menu create
)";
    // The order matters. For undo, live updating is on again before TOP 2's stamp is created, so
    // that the creation is the last step and undo takes back just that. For delete, the stamp is
    // created first and deleted while updating is still off. "menu live-update" flips a switch, so
    // both branches need it a second time.
    if (std::string(GetParam().way) == "undo")
        script += stale + "menu live-update\n" + secondStamp + "undo\n";
    else
        script += secondStamp + stale + "delete label-2\nmenu live-update\n";
    // The 2 alerts are the two answered creations, so a count still at 2 means that the clicks
    // asked nothing. Z1's 30 was set while updating was off; finding it in the stamp shows that
    // the stale stamp was brought up to date.
    script += std::string(R"(
expect label-2 /deleted == true
palette click )") +
              GetParam().button + R"(
expect alerts count == 2
expect stamp:"TOP 1" /params/fc_roomAreasInTop contains 30
expect stamp:"TOP 1" /params/fc_roomAreasInTop count == 2
expect palette /lists/8 count == 0
palette click 9
palette click 10
expect alerts count == 2
)";
    HostRun run = Host(script);
    EXPECT_RUNS(run);
}

INSTANTIATE_TEST_SUITE_P(Ways, GoneListedStamp,
                         ::testing::Values(GoneStampCase{"undo", "9"}, GoneStampCase{"undo", "10"},
                                           GoneStampCase{"delete", "9"}, GoneStampCase{"delete", "10"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ: the first case becomes undo_button_9.
                             return std::string(info.param.way) + "_button_" + info.param.button;
                         });

// The user gives a stamp another label part: it becomes an ordinary label, detached at once.
TEST(CommandLine, AStampGivenAnotherPartIsDetachedAtOnce) {
    // The links must go on both sides: the label's count falls from 2 to 0, and Z1 and Z2 keep
    // none. The label itself stays and is only no longer counted as a stamp.
    HostRun run = Host(R"(
answer alert 31010 1
menu create
expect stamps count == 1
expect label-1 /links count == 2
set label-1 part="Plain Text Label"
expect alert:31001 count == 0
expect alert:31018 count == 1
expect label-1 /observed == false
expect label-1 /links count == 0
expect Z1 /links count == 0
expect Z2 /links count == 0
expect stamps count == 0
)");
    EXPECT_RUNS(run);
}
