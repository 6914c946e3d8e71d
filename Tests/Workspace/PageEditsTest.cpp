// PageEditsTest.cpp - edits from two pages: values checked as typed, revisions, each page's selection, opening
// over unsaved changes, and no server path in what the page is sent.
#include "WorkspaceFixture.hpp"

#include "PageInput.hpp"
#include "PagePaths.hpp"
#include "SessionScript.hpp"

#include <fstream>
#include <sstream>

namespace WorkspaceTest {
namespace {

// Drives a running workspace over HTTP as several named pages and checks what each edit changes,
// what is refused and what is recorded. A script line goes out through ActAs under a page's name,
// with the revisions the edit was based on when the test gives them, and StateOf reads the result
// back as that page sees it. Two tests need no server and call the line check and the path cutting
// directly. Each server test opens its own workspace on the flat fixture, and inside a test every
// request builds on the ones before it, so their order matters.
httplib::Result ActAs(const RunningWorkspace& ws, const std::string& page, const std::string& line,
                      const json& base = nullptr) {
    json body = {{"line", line}, {"page", page}};
    // The key is left out altogether when no base is given. A base maps element ids to the
    // revision the page last saw, such as {"Z1": revision}.
    if (!base.is_null()) body["base"] = base;
    return ws.Client().Post("/api/action", body.dump(), "application/json");
}

// A failed request or any status but 200 gives a null json, so the comparisons that follow fail on
// a missing value instead of parsing an error body.
json StateOf(const RunningWorkspace& ws, const std::string& page) {
    auto res = ws.Client().Get("/api/state?page=" + page);
    return res && res->status == 200 ? json::parse(res->body) : json();
}

// Takes a line through the two stages in order. "(malformed)" means the script reader refused it
// and the page check did not run; "(refused)" means it parsed but the page check turned it down.
// Otherwise the result is the line as the check rewrote it. Either stage may fill in the problem.
std::string Checked(const std::string& line, std::string* problem) {
    Headless::Action action;
    bool isAction = false;
    if (!Headless::ParseLine(line, "page", 1, &action, &isAction, problem)) return "(malformed)";
    std::string out;
    return Headless::CheckPageSettings(action, &out, problem) ? out : "(refused)";
}

// A comma is a decimal sign in a single area, so 15,5 becomes 15.5. In the areas list it depends
// on the semicolon: 20;15,5;15;14,25;0 is split at the semicolons and its commas become points,
// while 20,15,15,14,0 has none and is split at the commas. A list that does not give five values,
// such as 15,5, is refused.
TEST(PageInput, AreasAndTextsAreCheckedAsAPersonTypedThemWithTheFieldNamed) {
    struct Case {
        const char* line;
        const char* becomes; // the line run and recorded, or "(refused)"
        const char* named;   // in the problem when refused
    } cases[] = {
        {"set Z1 area1=15,5", "set Z1 area1=15.5", ""},
        {"set Z1 area0=\" 20.25 \"", "set Z1 area0=20.25", ""},
        {"set Z1 area1=\"15,5\"", "set Z1 area1=15.5", ""},
        {"set Z1 areas=20;15,5;15;14,25;0", "set Z1 areas=20,15.5,15,14.25,0", ""},
        {"set Z1 areas=20,15,15,14,0", "set Z1 areas=20,15,15,14,0", ""},
        {"set Z1 area1=NaN", "(refused)", "Net area (area1)"},
        {"set Z1 area1=nan", "(refused)", "not a number"},
        {"set Z1 area2=inf", "(refused)", "Net area 2 (area2)"},
        {"set Z1 area1=-5", "(refused)", "negative"},
        {"set Z1 area0=1e308", "(refused)", "at most 100000 m²"},
        {"set Z1 area3=1e-320", "(refused)", "too small"},
        {"set Z1 area1=1,5,5", "(refused)", "not a number"},
        {"set Z1 areas=15,5", "(refused)", "five areas"},
        {"set Z1 area4=", "(refused)", "Area added to gross (area4)"},
        {"set Z1 name=\"Kitchen\\twing\"", "(refused)", "Name: the text has a control character (U+0009)"},
        {"set Z1 top=\"TOP\\n2\"", "(refused)", "TOP ID"},
        {"set Z1 number=\"1\xc2\x85\"", "(refused)", "U+0085"},
        {"set Z1 name=\"Wohnküche\"", "set Z1 name=\"Wohnküche\"", ""},
        {"place zone polygon=0,0;4,0;nan,3", "(refused)", "Outline"},
        // The script's own reader refuses a coordinate that is not finite before the page's check sees it.
        {"move Z1 by inf 0", "(malformed)", "finite"},
        {"select Z1", "select Z1", ""},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(Checked(c.line, &problem), c.becomes) << c.line << ": " << problem;
        // For accepted lines the expected text is empty, which find meets at position 0, so this
        // check only bites on refused ones.
        EXPECT_NE(problem.find(c.named), std::string::npos) << c.line << ": " << problem;
    }
}

// A path is cut to its last component while the text around it stays, including a line and column
// suffix or surrounding quotes.
TEST(PageInput, TheServersPathsAreCutToFileNames) {
    const std::string uploads = "/tmp/flatcard-workspace-ab12";
    EXPECT_EQ(Headless::WithoutServerPaths("opened /work/main/Examples/residential.json (4 stories)", uploads),
              "opened residential.json (4 stories)");
    // Inside the upload folder the number before the name goes too: 3-flat.json is shown as
    // flat.json.
    EXPECT_EQ(Headless::WithoutServerPaths("/tmp/flatcard-workspace-ab12/3-flat.json:2:7: bad value", uploads),
              "flat.json:2:7: bad value");
    EXPECT_EQ(Headless::WithoutServerPaths("open \"/srv/x/b.ifc\"", uploads), "open \"b.ifc\"");
    // A slash alone does not make a path: fractions, units and spaced slashes must come through
    // untouched.
    EXPECT_EQ(Headless::WithoutServerPaths("area 1/2 and m²/TOP, a / b", uploads), "area 1/2 and m²/TOP, a / b");
}

// Optimistic locking by element: an edit names the revision it was based on and is answered 409 if
// the element has moved on. The refusal carries the current values and their revision, which is
// all the page needs to try again.
TEST(PageEdits, AnEditOnAnElementChangedMeanwhileIsRefusedWithItsNewValueAndTheSecondTryGoesThrough) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    // Both pages select Z1 because the state's inspect list follows the asking page's selection,
    // and the test reads its first entry.
    ASSERT_EQ(ActAs(ws, "pageA", "select Z1")->status, 200);
    ASSERT_EQ(ActAs(ws, "pageB", "select Z1")->status, 200);
    const json seenByB = StateOf(ws, "pageB")["inspect"][0];
    const std::string revision = seenByB["rev"];
    // A commits a TOP ID while B is still typing its own.
    auto a = ActAs(ws, "pageA", "set Z1 top=\"TOP 3\"", {{"Z1", revision}});
    ASSERT_EQ(a->status, 200) << a->body;
    // B still sends the revision from before A's commit, so the same base that was accepted a
    // moment ago is now out of date.
    auto b = ActAs(ws, "pageB", "set Z1 top=\"TOP 4\"", {{"Z1", revision}});
    ASSERT_EQ(b->status, 409) << b->body;
    const json refused = json::parse(b->body);
    EXPECT_NE(refused["error"].get<std::string>().find("changed meanwhile"), std::string::npos);
    EXPECT_EQ(refused["current"]["top"], "TOP 3");
    EXPECT_EQ(StateOf(ws, "pageB")["inspect"][0]["top"], "TOP 3"); // nothing overwritten
    // B has seen the new value and sends its text again, on the new revision.
    auto again = ActAs(ws, "pageB", "set Z1 top=\"TOP 4\"", {{"Z1", refused["current"]["rev"]}});
    ASSERT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(StateOf(ws, "pageA")["inspect"][0]["top"], "TOP 4");
    // An element deleted meanwhile.
    const std::string latest = StateOf(ws, "pageA")["inspect"][0]["rev"];
    // Sent without a base, so no revision is compared. A's next edit then names the last revision
    // Z1 had, and still gets 409 because the element is gone.
    ASSERT_EQ(ActAs(ws, "pageB", "delete Z1")->status, 200);
    auto gone = ActAs(ws, "pageA", "set Z1 name=Hall", {{"Z1", latest}});
    EXPECT_EQ(gone->status, 409) << gone->body;
    EXPECT_NE(gone->body.find("deleted meanwhile"), std::string::npos) << gone->body;
}

TEST(PageEdits, EachPageKeepsItsOwnSelectionAndTheRecordedScriptReplaysOnTheSameElements) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    ASSERT_EQ(ActAs(ws, "pageA", "select Z1")->status, 200);
    ASSERT_EQ(ActAs(ws, "pageB", "select Z2")->status, 200);
    EXPECT_EQ(StateOf(ws, "pageA")["selection"], json::array({"Z1"}));
    EXPECT_EQ(StateOf(ws, "pageB")["selection"], json::array({"Z2"}));
    EXPECT_EQ(StateOf(ws, "pageC")["selection"], json::array()); // a new page has nothing selected
    // A's command acts on A's selection, although B selected last.
    ASSERT_EQ(ActAs(ws, "pageA", "lock selection")->status, 200);
    const json state = ws.State();
    // The script has one selection for all pages, so a second "select Z1" is recorded before A's
    // command. Without it a replay would lock Z2, the last element selected. Reading the states
    // added no line.
    EXPECT_EQ(state["script"], json::array({"select Z1", "select Z2", "select Z1", "lock selection"}));
    const json project = json::parse(ws.Project());
    // A zone without a "locked" key counts as unlocked.
    auto locked = [&](const std::string& id) {
        for (const json& z : project["zones"])
            if (z["id"] == id) return z.value("locked", false);
        return false;
    };
    EXPECT_TRUE(locked("Z1"));
    EXPECT_FALSE(locked("Z2"));
}

TEST(PageEdits, BadValuesFromThePageAreRefusedAndChangeNothingWhileScriptsMayStageThem) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    const std::string before = ws.Project();
    for (const char* line : {"set Z1 area1=NaN", "set Z1 area0=1e308", "set Z1 name=\"a\\tb\""}) {
        auto res = ActAs(ws, "pageA", line);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << line << ": " << res->body;
    }
    // The whole project text is compared, so a refused line that changed any other field would
    // show as well.
    EXPECT_EQ(ws.Project(), before);
    auto comma = ActAs(ws, "pageA", "set Z1 area1=15,5");
    ASSERT_EQ(comma->status, 200) << comma->body;
    EXPECT_EQ(ws.State()["script"].back(), "set Z1 area1=15.5"); // the script's own spelling, replayable
}

// Walks through the three ways past the 409: none while the change is unsaved, then saving, then
// discarding. The shared flag tells which project is open, since it is false for flat.json and
// true for shared.json.
TEST(PageEdits, OpeningOverUnsavedChangesIsRefusedUntilSavedOrDiscarded) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    std::ifstream in(Fixture("shared.json"), std::ios::binary);
    std::stringstream shared;
    shared << in.rdbuf();
    // The extra text is appended to the query, so it must be empty or start with an ampersand.
    auto upload = [&](const std::string& extra) {
        return ws.Client().Post("/api/upload?kind=project&name=shared.json" + extra, shared.str(),
                                "application/octet-stream");
    };
    ASSERT_EQ(ActAs(ws, "pageA", "set Z1 name=Hall")->status, 200);
    auto asked = upload("");
    ASSERT_EQ(asked->status, 409) << asked->body;
    EXPECT_TRUE(json::parse(asked->body)["unsaved"].get<bool>());
    EXPECT_EQ(ws.State()["teamwork"]["shared"], false); // still the changed project
    // Read by a client, the project is not saved yet; saved from the page (downloaded to keep), it is.
    ws.Project();
    // The plain read just before does not mark the project as saved; only the request with saved=1
    // does, and the same upload then succeeds.
    EXPECT_EQ(upload("")->status, 409);
    ASSERT_EQ(ws.Client().Get("/api/project?saved=1")->status, 200);
    ASSERT_EQ(upload("")->status, 200);
    ASSERT_EQ(ws.State()["teamwork"]["shared"], true);
    // Changed again, then discarded on purpose.
    ASSERT_EQ(ActAs(ws, "pageA", "set Z1 name=Hall")->status, 200);
    // The new edit makes the project unsaved again, so the earlier save no longer lets an upload
    // through.
    EXPECT_EQ(upload("")->status, 409);
    auto discarded = upload("&discard=1");
    EXPECT_EQ(discarded->status, 200) << discarded->body;
}

TEST(PageEdits, ThePageIsToldWhatACommandDidAndSentNoServerPath) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    // No page is open, so the alert about the stairs' missing TOP ID takes its default at once.
    auto made = ActAs(ws, "pageA", "menu 32501");
    ASSERT_EQ(made->status, 200) << made->body;
    const std::string message = json::parse(made->body)["message"];
    EXPECT_NE(message.find("2 stamps on story 0 made"), std::string::npos) << message;
    const json state = ws.State();
    // The state is searched as one text, so a path is found in whichever field it sits.
    const std::string text = state.dump();
    EXPECT_EQ(text.find(FC_SOURCE_DIR), std::string::npos) << "a server path reached the page";
    auto report = ws.Client().Get("/api/report");
    EXPECT_EQ(report->status, 200);
    EXPECT_EQ(report->get_header_value("Content-Disposition"), "attachment; filename=\"report.txt\"");
    auto ifc = ws.Client().Get("/api/ifc");
    EXPECT_EQ(ifc->status, 404) << "a project not imported has no IFC to export";
    EXPECT_NE(ifc->body.find("not imported"), std::string::npos) << ifc->body;
    auto plan = ws.Client().Get("/api/state?page=pageA");
    const std::string key = json::parse(plan->body)["planKey"];
    // Nothing has changed the project since the key was read, so it still names the current
    // picture.
    auto again = ws.Client().Get("/api/state?page=pageA&have=" + key);
    EXPECT_TRUE(json::parse(again->body)["plan"].is_null()) << "the picture the page has is not sent again";
}

} // namespace
} // namespace WorkspaceTest
