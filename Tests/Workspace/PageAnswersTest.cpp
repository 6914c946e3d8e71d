// PageAnswersTest.cpp - alerts and dialogs answered in the page, and the default when no page answers.
#include "WorkspaceFixture.hpp"

namespace WorkspaceTest {
namespace {

// Runs a line on a thread of its own: the request waits while its alert waits for the page.
std::future<httplib::Result> ActLater(const RunningWorkspace& ws, const std::string& line) {
    // The line is copied because the caller's temporary is gone before the thread reads it. The
    // workspace is held by reference, so it must outlive the future; declared after ws, the future
    // is destroyed first, and its destructor waits for the request to end.
    return std::async(std::launch::async, [&ws, line] { return ws.Act(line); });
}

// The tests below see 200 for an accepted answer, 400 for one that makes no sense for the
// question, and 409 for a question that is not waiting.
httplib::Result Answer(const RunningWorkspace& ws, const json& answer) {
    return ws.Client().Post("/api/answer", answer.dump(), "application/json");
}

TEST(PageAnswers, AnAlertWaitsForThePageAndItsAnswerIsRecordedBeforeTheAction) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    // The page has to be connected before the action starts, or the alert would take its default
    // without asking.
    PageStream page(ws.port);
    // Sent from another thread, since the request returns only once the alert is answered, and
    // this thread is the one answering.
    auto done = ActLater(ws, "menu create");
    json ask = page.Next("ask");
    ASSERT_TRUE(ask.is_object());
    EXPECT_EQ(ask["type"], "alert");
    EXPECT_EQ(ask["alertId"], 31019);
    EXPECT_EQ(ask["largeText"], "Some rooms have no TOP ID.");
    EXPECT_EQ(ask["buttons"], json::array({"OK", "Cancel", "Don't Show Again"}));
    // A page that connects now is shown the same question.
    EXPECT_EQ(ws.State()["pending"]["id"], ask["id"]);

    struct Refused {
        json answer;
        int status;
    };
    // There are three buttons, so 4 is out of range; "2" is text, not a number; and the id plus
    // one names another question. None of them may use up the question, which the valid answer
    // afterwards shows.
    for (const Refused& r : {Refused{{{"question", ask["id"]}, {"button", 4}}, 400},
                             Refused{{{"question", ask["id"]}, {"button", "2"}}, 400},
                             Refused{{{"question", ask["id"].get<long long>() + 1}, {"button", 1}}, 409}}) {
        auto res = Answer(ws, r.answer);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, r.status) << r.answer.dump() << ": " << res->body;
    }
    // Buttons count from 1, so 2 is Cancel. The action still ends with 200: cancelling is a normal
    // outcome, not a failed request.
    auto given = Answer(ws, {{"question", ask["id"]}, {"button", 2}});
    ASSERT_TRUE(given);
    EXPECT_EQ(given->status, 200) << given->body;
    EXPECT_EQ(Answer(ws, {{"question", ask["id"]}, {"button", 1}})->status, 409); // once only
    auto res = done.get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    json answered = page.Next("answered");
    EXPECT_EQ(answered["default"], false);
    json state = ws.State();
    // The answer stands before the action that asked for it, so that a replay already has it when
    // the alert comes up.
    EXPECT_EQ(state["script"], json::array({"answer alert 31019 2", "menu create"}));
    EXPECT_TRUE(state["pending"].is_null());
}

TEST(PageAnswers, TheTopSelectionDialogIsAnsweredWithTheRowPickedInThePage) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    // This becomes the first script entry, which the comparison at the end skips.
    ASSERT_EQ(ws.Act("menu create")->status, 200); // no page yet: the warning takes its default
    PageStream page(ws.port);
    auto done = ActLater(ws, "place label part=stamp at=20,20");
    std::vector<std::string> expected;
    bool dialogSeen = false;
    // How many alerts surround the dialog is not fixed, so the loop answers whatever comes until
    // the action is done. The short wait in Next lets it look at the future again when no question
    // arrives.
    while (done.wait_for(0s) != std::future_status::ready) {
        json ask = page.Next("ask", 500ms);
        if (ask.is_null()) continue;
        if (ask["type"] == "alert") { // the warnings about the room without TOP ID, before and after
            ASSERT_EQ(Answer(ws, {{"question", ask["id"]}, {"button", 1}})->status, 200);
            expected.push_back("answer alert " + std::to_string(ask["alertId"].get<int>()) + " 1");
            continue;
        }
        dialogSeen = true;
        EXPECT_EQ(ask["resId"], 32510);
        EXPECT_EQ(ask["title"], "Choose a TOP");
        const json& items = ask["panel"]["items"];
        auto list =
            std::find_if(items.begin(), items.end(), [](const json& i) { return i["kind"] == "listbox"; });
        ASSERT_NE(list, items.end());
        EXPECT_EQ((*list)["rows"], json::parse(R"([["TOP 1"], ["TOP 2"]])"));
        // An unknown action is refused and the dialog stays open, as the real answer right after
        // it is accepted.
        auto bad = Answer(ws, {{"question", ask["id"]}, {"actions", json::array({{{"kind", "jump"}}})}});
        EXPECT_EQ(bad->status, 400);
        // Rows count from 1, so row 2 is "TOP 2"; the stamp selection at the end confirms that
        // this TOP was the one placed.
        auto res =
            Answer(ws, {{"question", ask["id"]},
                        {"actions", json::array({{{"kind", "select"}, {"item", (*list)["id"]}, {"row", 2}},
                                                 {{"kind", "ok"}}})}});
        ASSERT_EQ(res->status, 200) << res->body;
        // All actions of one dialog become a single script line, closed by ok.
        expected.push_back("answer dialog select " + std::to_string((*list)["id"].get<int>()) + " 2 ok");
    }
    EXPECT_TRUE(dialogSeen);
    ASSERT_EQ(done.get()->status, 200);
    // Added last, although the action began before its answers: it is recorded when it is done.
    expected.push_back("place label part=stamp at=20,20");
    json state = ws.State();
    json script = state["script"];
    EXPECT_EQ(std::vector<std::string>(script.begin() + 1, script.end()), expected);
    ASSERT_EQ(ws.Act("select stamps:\"TOP 2\"")->status, 200);
    EXPECT_EQ(ws.State()["selection"].size(), 2u); // the made one and the hand-placed one
}

TEST(PageAnswers, APageThatVanishesDuringAnAlertLeavesItsDefaultAndTheServerGoesOn) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    auto page = std::make_unique<PageStream>(ws.port);
    auto done = ActLater(ws, "menu create");
    ASSERT_TRUE(page->Next("ask").is_object());
    // Close only sets a flag; the reader drops the stream when the server next sends something.
    // The server therefore notices with a delay, and the wait below allows for it.
    page->Close();
    ASSERT_EQ(done.wait_for(15s), std::future_status::ready);
    EXPECT_EQ(done.get()->status, 200);
    page.reset();
    json state = ws.State();
    ASSERT_TRUE(state.is_object()); // still serving
    // A default is not an answer, so no answer line is recorded for it.
    EXPECT_EQ(state["script"], json::array({"menu create"}));
    ASSERT_FALSE(state["notices"].empty());
    // The wording matters: the 10 s answer timeout would also end in the default and status 200,
    // and only the notice tells the two apart.
    EXPECT_NE(
        state["notices"].back().get<std::string>().find("the page was closed: button 1 (OK) by default"),
        std::string::npos);
    EXPECT_EQ(ws.Act("select Z3")->status, 200);
}

TEST(PageAnswers, AnUnansweredQuestionTimesOutToItsDefaultAndThePagesAreTold) {
    RunningWorkspace ws(Fixture("flat.json"), 300ms);
    ASSERT_TRUE(ws.ok) << ws.problem;
    PageStream page(ws.port);
    // Called directly, as nobody is going to answer: the request returns by itself once the 300 ms
    // have passed.
    ASSERT_EQ(ws.Act("menu create")->status, 200);
    json answered = page.Next("answered");
    EXPECT_EQ(answered["default"], true);
    // Next searches only after the event it took last, so this also requires the notice to follow
    // the answered event.
    json notice = page.Next("notice");
    ASSERT_TRUE(notice.is_object());
    EXPECT_NE(notice["text"].get<std::string>().find("no answer within"), std::string::npos);
    EXPECT_EQ(ws.State()["script"], json::array({"menu create"}));
}

} // namespace
} // namespace WorkspaceTest
