// SessionScenariosTest.cpp - what users meet in ordinary sessions, played as session scripts on the small
// shared project fixtures/scenarios.json, each script checking itself with its expect lines.
//
// The project: TOP A has rooms a1, a2 and stamp SA; TOP B rooms b1 and b2 (b2 on the first floor) and stamp
// SB, locked, on the locked layer "Closed stamps"; TOP C room c1, free (it must be reserved), and no stamp;
// TOP H room h1 on the hidden layer "Hidden zones"; n1 has no TOP ID; T1 is a text label without a library
// part and P1 a label of another part.
#include "Host.hpp"
#include "Support/AddOnFixture.hpp"
#include "Support/TestFolder.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Headless::Host;

struct Scenario {
    const char* name;
    const char* script;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

std::string FixturePath() {
    return std::string(FC_SOURCE_DIR) + "/Tests/AddOn/fixtures/scenarios.json";
}

// The lines a reader needs when a scenario fails: the failed expectations, the errors and the alerts.
std::string Told() {
    std::string told;
    for (const Headless::Event& event : Host::Get().transcript.Events())
        if (event.kind == "expect" || event.kind == "error" || event.kind == "alert" ||
            event.kind == "notify")
            told += event.text + "\n";
    return told;
}

// The element handler's nonzero results, as the host received them.
std::vector<long long> NonzeroNotifyResults() {
    std::vector<long long> results;
    for (const Headless::Event& event : Host::Get().transcript.Events())
        if (event.kind == "notify" && event.data.contains("result") &&
            event.data["result"].get<long long>() != 0)
            results.push_back(event.data["result"].get<long long>());
    return results;
}

void Play(const Scenario& scenario) {
    Host& host = Host::Get();
    host.transcript.Clear();
    host.answers.Clear();
    host.faults.Disarm();

    std::vector<Headless::Action> actions;
    std::vector<std::string> problems;
    ASSERT_TRUE(
        Headless::ParseScript(scenario.script, std::string(scenario.name) + ".fcs", &actions, &problems))
        << ::testing::PrintToString(problems);

    Headless::RunnerOptions options;
    options.projectPath = FixturePath();
    // Preferences of the scenario's own: a "do not show again" one scenario stores never reaches another.
    options.prefsPath = (Support::TestFolder() / "prefs.json").string();
    Headless::SessionRunner runner(options);
    ASSERT_TRUE(runner.Start());
    FlatcardTest::ReturnPaletteToItsFreshState();
    EXPECT_TRUE(runner.Run(actions)) << Told();
    EXPECT_EQ(runner.Errors(), 0) << Told();
    EXPECT_EQ(runner.FailedExpectations(), 0) << Told();
    EXPECT_EQ(NonzeroNotifyResults(), std::vector<long long>()) << Told();
    runner.Finish();
}

class SessionScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(SessionScenario, PlaysAsTheUserExpects) {
    Play(GetParam());
}

std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info) {
    return info.param.name;
}

// Copying labels: only a copy of a stamp becomes a stamp.
const Scenario copies[] = {
    {"OrdinaryLabelCopiesAreLeftAlone", R"(
        copy T1 as T2 by 0 3
        copy P1 as P2 by 0 3
        expect alerts count == 0
        expect T2 /links count == 0
        expect T2 /observed == false
        expect P2 /links count == 0
        expect P2 /observed == false
        expect a1 /links count == 1
    )"},
    {"StampCopyJoinsTheSourcesRooms", R"(
        copy SA as SA2 by 0 3
        expect alerts count == 0
        expect SA2 /links count == 2
        expect SA2 /observed == true
        expect a1 /links count == 2
    )"},
};
INSTANTIATE_TEST_SUITE_P(CopiedLabels, SessionScenario, ::testing::ValuesIn(copies), ScenarioName);

// The unlocker leaves a suspend-groups mode alone that it could not read (the second environment request
// of an unlocker is its question for the mode).
const Scenario unlocking[] = {
    {"UpdateKeepsSuspendedGroupsOnWhenTheModeCannotBeRead", R"(
        suspend-groups on
        fault ACAPI_Environment 2 0x81060001
        menu update-all
        expect model /suspendGroups == true
    )"},
    {"RoomChangeKeepsSuspendedGroupsOnWhenTheModeCannotBeRead", R"(
        suspend-groups on
        fault ACAPI_Environment 2 0x81060001
        set a1 name=Kitchen
        expect model /suspendGroups == true
        expect SA /params/fc_roomCats count == 2
    )"},
    {"UpdateLeavesGroupsUnsuspendedWhenTheModeCannotBeRead", R"(
        fault ACAPI_Environment 2 0x81060001
        menu update-all
        expect model /suspendGroups == false
    )"},
};
INSTANTIATE_TEST_SUITE_P(SuspendGroups, SessionScenario, ::testing::ValuesIn(unlocking), ScenarioName);

// Updating all stamps.
const Scenario update[] = {
    {"UpdateWarnsOfRoomsWithoutTopIdAndReservesEveryTopsRooms", R"(
        menu update-all
        expect alert:31019 count == 1
        expect alert:31010 count == 1
        expect c1 /holder == me
    )"},
    {"UpdateWithoutStampsStillOffersToReserveTheRooms", R"(
        delete SA SB
        menu update-all
        expect alert:31010 count == 1
        expect c1 /holder == me
    )"},
    {"UpdateRefreshesALockedStampOnALockedLayer", R"(
        menu update-all
        expect SB /params/fc_roomCats count == 2
        expect SB /links count == 2
        expect SB /locked == true
        expect layers /2/locked == true
        expect alert:31012 count == 0
    )"},
};
INSTANTIATE_TEST_SUITE_P(UpdateAll, SessionScenario, ::testing::ValuesIn(update), ScenarioName);

// Creating stamps with nothing selected takes the current floor's rooms on visible layers.
const Scenario creation[] = {
    {"CreationLeavesRoomsOnHiddenLayersOut", R"(
        menu create
        expect stamps:A count == 2
        expect stamps:C count == 1
        expect stamps:H count == 0
    )"},
};
INSTANTIATE_TEST_SUITE_P(Creation, SessionScenario, ::testing::ValuesIn(creation), ScenarioName);

// Live updating: stamps and rooms changed by the user.
const Scenario live[] = {
    {"StampTopIdEditMeetingARoomWithoutTopIdWarnsAtTheBatchEnd", R"(
        set SA top=C
        expect alert:31019 count == 1
        expect SA /links count == 1
        expect c1 /links count == 1
    )"},
    {"DeletedRoomRefreshesItsLockedStamp", R"(
        delete b1
        expect SB /params/fc_roomCats count == 1
        expect SB /params/fc_roomCats/0 == 2
        expect SB /locked == true
        expect alert:31012 count == 0
        expect alert:31001 count == 0
    )"},
    {"OtherMembersStampOnALockedLayerIsLinkedAndRefreshed", R"(
        layer Stamps lock
        arrive top=A by=me links=a1
        expect stamps:A count == 2
        expect stamps:A /1/links count == 2
        expect stamps:A /1/params/fc_roomCats count == 2
        expect layers /1/locked == true
        expect alert:31012 count == 0
        expect alert:31001 count == 0
    )"},
};
INSTANTIATE_TEST_SUITE_P(LiveUpdate, SessionScenario, ::testing::ValuesIn(live), ScenarioName);

// The palette's buttons: each updates or checks what it names and nothing else. SA's content was never
// filled (one line, category -1), so a refresh of it shows; b1 made inconsistent lists SB alone.
const Scenario paletteButtons[] = {
    {"UpdateListedRefreshesOnlyTheListedStamps", R"(
        set b1 areas=10,12,10,10,0
        expect palette /lists/8 count == 1
        palette click 9
        expect SA /params/fc_roomCats count == 1
        expect SA /params/fc_roomCats/0 == -1
        expect SB /params/fc_roomCats count == 2
        expect alert:31016 count == 0
    )"},
    {"UpdateAllRefreshesEveryStamp", R"(
        set b1 areas=10,12,10,10,0
        palette click 10
        expect SA /params/fc_roomCats count == 2
        expect SB /params/fc_roomCats count == 2
        expect alert:31016 count == 0
    )"},
    {"CheckAllRoomsChangesNoStamp", R"(
        set b1 areas=10,12,10,10,0
        palette click 5
        expect SA /params/fc_roomCats/0 == -1
        expect palette /lists/4 count == 1
    )"},
};
INSTANTIATE_TEST_SUITE_P(PaletteButtons, SessionScenario, ::testing::ValuesIn(paletteButtons), ScenarioName);

// A reservation the user declines is the user's choice, not a failure: no error alert, through the
// palette's updates, the menu's and the live updating alike. eva holds c1 (or SB) and will not give it.
const Scenario declined[] = {
    {"DeclinedRoomsInTheListedUpdate", R"(
        set b1 areas=10,12,10,10,0
        hold c1 by eva
        refuse-reservation c1
        answer alert 31010 2
        palette click 9
        expect alert:31010 count == 1
        expect alert:31016 count == 0
        expect alert:31001 count == 0
    )"},
    {"DeclinedRoomsInTheUpdateOfAllStamps", R"(
        menu palette
        hold c1 by eva
        refuse-reservation c1
        answer alert 31010 2
        palette click 10
        expect alert:31010 count == 1
        expect alert:31016 count == 0
        expect alert:31001 count == 0
    )"},
    {"DeclinedStampsWhileARoomJoinsAnotherTop", R"(
        hold SB by eva
        refuse-reservation SB
        answer alert 31011 2
        set a1 top=B
        expect alert:31011 count == 1
        expect alert:31001 count == 0
    )"},
    {"DeclinedRoomsWhileAStampChangesItsTop", R"(
        hold c1 by eva
        refuse-reservation c1
        answer alert 31010 2
        set SA top=C
        expect alert:31010 count == 1
        expect alert:31001 count == 0
    )"},
};
INSTANTIATE_TEST_SUITE_P(DeclinedReservations, SessionScenario, ::testing::ValuesIn(declined), ScenarioName);

// The empty TOP ID is a TOP like any other, and having none is not having the empty one: a room that goes
// from one to the other leaves or joins the empty TOP's stamp (SA, given the empty TOP ID here).
const Scenario emptyTop[] = {
    {"ARoomLeavesAndRejoinsTheEmptyTop", R"(
        set a2 top=""
        set SA top=""
        expect SA /links count == 1
        expect n1 /links count == 0
        unset top from a2
        expect SA /links count == 0
        expect a2 /links count == 0
        expect SA /params/fc_roomAreasInTop/0/0 == 0
        set a2 top=""
        expect SA /links count == 1
        expect a2 /links count == 1
        expect SA /params/fc_roomAreasInTop/0/0 == 12
    )"},
};
INSTANTIATE_TEST_SUITE_P(EmptyTopId, SessionScenario, ::testing::ValuesIn(emptyTop), ScenarioName);

// A listed stamp that an undo takes away keeps its place: the redo shows its row again.
const Scenario undoRedo[] = {
    {"AListedStampKeepsItsRowThroughUndoAndRedo", R"(
        set a1 areas=10,12,10,10,0
        select a1
        menu create
        expect palette /lists/8 count == 2
        undo
        expect palette /lists/8 count == 1
        redo
        expect palette /lists/8 count == 2
    )"},
};
INSTANTIATE_TEST_SUITE_P(UndoRedo, SessionScenario, ::testing::ValuesIn(undoRedo), ScenarioName);

} // namespace
