// DgAlertsTest.cpp - alerts answered from the script's queue, by default, and in strict mode.
#include "Host/DgTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using DgAlerts = DgTest::UiFixture;

// Shows alerts without a screen and checks which button they answer and what the transcript
// records. Answers are queued by alert id before the alert is shown, and each alert takes the next
// one from its own queue. When the queue is empty the alert falls back to button one and is
// counted as unanswered; strict mode adds an error event to that. This helper shows the one
// resource alert that most of the tests share.
short ShowTestAlert() {
    return DG::Alert(Headless::OwnResModule, 300, GS::UniString("room 12"), GS::UniString("TOP 3"),
                     GS::UniString("a"), GS::UniString("b"));
}

TEST_F(DgAlerts, QueuedAnswersAreUsedFirstInFirstOutPerAlert) {
    TheHost().answers.QueueAlert(300, 2);
    TheHost().answers.QueueAlert(300, 1);
    TheHost().answers.QueueAlert(0, 2); // for the toolkit's own alerts, not this one
    EXPECT_EQ(ShowTestAlert(), 2);
    EXPECT_EQ(ShowTestAlert(), 1);
    // The answer left over in queue 0 does not matter here; the counter goes up for alerts that
    // found no answer, not for answers nobody used.
    EXPECT_EQ(TheHost().answers.unansweredCount, 0);

    auto events = Events("alert");
    ASSERT_EQ(events.size(), 2u);
    const nlohmann::json& data = events[0].data;
    EXPECT_EQ(data["id"], 300);
    // The four strings passed to the alert replace its parameters. There is no fifth one, so ^5
    // stays in the text as written.
    EXPECT_EQ(data["texts"],
              nlohmann::json::parse(R"(["Delete room 12 of TOP 3?","a and b stay; ^5 is no parameter"])"));
    EXPECT_EQ(data["params"], nlohmann::json::parse(R"(["room 12","TOP 3","a","b"])"));
    EXPECT_EQ(data["buttons"], nlohmann::json::parse(R"(["Yes","No"])"));
    EXPECT_EQ(data["answer"], 2);
    EXPECT_EQ(data["default"], false);
    EXPECT_EQ(
        events[0].text,
        "alert 300: \"Delete room 12 of TOP 3?\" \"a and b stay; ^5 is no parameter\" [Yes] [No] -> 2 (No)");
}

TEST_F(DgAlerts, AnUnansweredAlertTakesButtonOneAndIsAnErrorOnlyInStrictMode) {
    EXPECT_EQ(ShowTestAlert(), 1);
    auto events = Events("alert");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data["default"], true);
    EXPECT_NE(events[0].text.find("no answer given: button 1 by default"), std::string::npos);
    EXPECT_TRUE(Events("error").empty());

    // Strict mode changes the reporting, not the answer: the alert still returns button 1, now
    // with an error event.
    TheHost().answers.strict = true;
    EXPECT_EQ(ShowTestAlert(), 1);
    auto errors = Events("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "alert 300 was not answered (strict mode)");
    // Both alerts count, the one shown before strict mode as well as the one after.
    EXPECT_EQ(TheHost().answers.unansweredCount, 2);
}

TEST_F(DgAlerts, TheToolkitsOwnAlertsAnswerFromQueueZero) {
    // One answer for two alerts: the first takes button 2, and the second finds the queue empty
    // and falls back to button 1.
    TheHost().answers.QueueAlert(0, 2);
    EXPECT_EQ(DG::InformationAlert(GS::UniString("Please choose a TOP ID!"), GS::UniString(),
                                   GS::UniString("OK"), GS::UniString("Again")),
              2);
    EXPECT_EQ(
        DG::ErrorAlert(GS::UniString("An unexpected error happened."), GS::UniString(), GS::UniString("OK")),
        1);
    auto events = Events("alert");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data["id"], 0);
    EXPECT_EQ(events[0].data["kind"], "information");
    EXPECT_EQ(events[0].data["buttons"], nlohmann::json::parse(R"(["OK","Again"])"));
    EXPECT_EQ(events[1].data["kind"], "error");
    EXPECT_EQ(events[1].data["buttons"], nlohmann::json::parse(R"(["OK"])")); // empty buttons are not there
    EXPECT_EQ(events[1].data["default"], true);
}

TEST_F(DgAlerts, ScriptAndResourceMistakesAreErrors) {
    TheHost().answers.QueueAlert(300, 3); // the alert has two buttons
    EXPECT_EQ(ShowTestAlert(), 1);
    // Button numbers start at 1, so 0 tells the caller that no alert was shown.
    EXPECT_EQ(DG::Alert(Headless::OwnResModule, 301, GS::UniString(), GS::UniString(), GS::UniString(),
                        GS::UniString()),
              0);
    auto errors = Events("error");
    // Both mistakes are reported although strict mode is off.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, "alert 300 has no button 3: button 1 is taken instead");
    EXPECT_EQ(errors[1].text, "alert 301 is not in the add-on's resources");
}

} // namespace
