// WorkspaceServerTest.cpp - the workspace's requests over HTTP: actions, refusals, limits, Host and Origin.
#include "ActionTable.hpp"
#include "WorkspaceFixture.hpp"
#include "WorkspaceSession.hpp"

#include <algorithm>
#include <cstdio>

namespace WorkspaceTest {
namespace {

TEST(WorkspaceServer, AnActionIsItsScriptLineRunOnTheHostAndRecorded) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    for (const char* line : {"menu create", "select Z1", "set Z1 top=\"TOP 2\""}) {
        auto res = ws.Act(line);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << line << ": " << res->body;
    }
    json state = ws.State();
    EXPECT_EQ(state["selection"], json::array({"Z1"}));
    ASSERT_EQ(state["inspect"].size(), 1u);
    EXPECT_EQ(state["inspect"][0]["top"], "TOP 2");
    EXPECT_EQ(state["inspect"][0]["kind"], "room");
    // No page was open when the creation warned about the room without TOP ID: its default, no answer line.
    EXPECT_EQ(state["script"], json::array({"menu create", "select Z1", "set Z1 top=\"TOP 2\""}));
    EXPECT_NE(state["plan"].get<std::string>().find("data-id=\"Z1\" data-top=\"TOP 2\""), std::string::npos);
    EXPECT_GT(state["frame"]["scale"].get<double>(), 0.0);
    ASSERT_FALSE(state["notices"].empty());
    EXPECT_NE(state["notices"].back().get<std::string>().find("no page is open"), std::string::npos);
}

TEST(WorkspaceServer, ThePlansFrameMapsMetresToThePixelsItWasDrawnAt) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    // One room alone on its story: its own corners tell the frame.
    for (const char* line : {"story 1", "place zone id=Z9 polygon=2,2;4,2;4,5;2,5"})
        ASSERT_EQ(ws.Act(line)->status, 200) << line;
    json state = ws.State();
    const double scale = state["frame"]["scale"], x0 = state["frame"]["x0"], y0 = state["frame"]["y0"];
    ASSERT_GT(scale, 0.0);
    const std::string plan = state["plan"];
    const std::size_t room = plan.find("data-id=\"Z9\"");
    ASSERT_NE(room, std::string::npos);
    const std::size_t d = plan.find("d=\"M", room) + 4;
    double px = 0, py = 0;
    ASSERT_EQ(std::sscanf(plan.c_str() + d, "%lf,%lf", &px, &py), 2);
    EXPECT_NEAR(x0 + scale * 2, px, 0.01);
    EXPECT_NEAR(y0 - scale * 2, py, 0.01);
}

// A story with nothing on it is drawn as the square from (0, 0) to (10, 10) metres: a room that is that
// square is drawn where the empty story's frame put it.
TEST(WorkspaceServer, AnEmptyStorysFrameIsTheOneItsFirstRoomIsDrawnAt) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    ASSERT_EQ(ws.Act("story 1")->status, 200);
    const json empty = ws.State()["frame"];
    ASSERT_GT(empty["scale"].get<double>(), 0.0);
    ASSERT_EQ(ws.Act("place zone id=Z9 polygon=0,0;10,0;10,10;0,10")->status, 200);
    const json drawn = ws.State()["frame"];
    for (const char* key : {"scale", "x0", "y0"})
        EXPECT_NEAR(empty[key].get<double>(), drawn[key].get<double>(), 0.01) << key;
}

TEST(WorkspaceServer, MalformedUnknownAndRefusedRequestsGetA4xxAndChangeNothing) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    const std::string before = ws.Project();
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        const char* type;
        int status;
        const char* says;
    };
    const auto line = [](const std::string& text) { return json{{"line", text}}.dump(); };
    const Case cases[] = {
        {"POST", "/api/action", line("open /etc/passwd"), "application/json", 400, "not taken from the page"},
        {"POST", "/api/action", line("import /tmp/x.ifc"), "application/json", 400,
         "not taken from the page"},
        {"POST", "/api/action", line("save /tmp/x.json"), "application/json", 400, "not taken from the page"},
        {"POST", "/api/action", line("render /tmp"), "application/json", 400, "not taken from the page"},
        {"POST", "/api/action", line("dump model to /tmp/m.json"), "application/json", 400, "names a file"},
        {"POST", "/api/action", line("export-ifc /tmp/x.ifc"), "application/json", 400,
         "not taken from the page"},
        {"POST", "/api/action", line("schedule"), "application/json", 400, "not taken from the page"},
        {"POST", "/api/action", line("answer alert 31019 1"), "application/json", 400,
         "answered where they open"},
        {"POST", "/api/action", line("fault ACAPI_Element_Get 1 1"), "application/json", 400, "not taken"},
        {"POST", "/api/action", line("select \"Z1"), "application/json", 400, "quote"},
        {"POST", "/api/action", line("frobnicate Z1"), "application/json", 400, "frobnicate"},
        {"POST", "/api/action", line("   # a comment"), "application/json", 400, "no action"},
        {"POST", "/api/action", line("delete Z99"), "application/json", 422, "Z99"},
        {"POST", "/api/action", line("delete Z1\ndelete Z2"), "application/json", 400, "one line"},
        {"POST", "/api/action", "{\"line\": 5}", "application/json", 400, "needs its script"},
        {"POST", "/api/action", "delete Z1", "application/json", 400, "not a JSON object"},
        {"POST", "/api/action", line("delete Z1"), "text/plain", 415, "JSON"},
        {"POST", "/api/answer", "{\"question\": 1, \"button\": 1}", "application/json", 409, "not waiting"},
        {"POST", "/api/answer", "{\"button\": 1}", "application/json", 400, "question"},
        {"POST", "/api/upload?kind=exe&name=a.json", "{}", "application/octet-stream", 400, "kind"},
        {"POST", "/api/upload?kind=project&name=a.json", "{}", "application/json", 415, "octet-stream"},
        {"GET", "/api/state?since=abc", "", "", 400, "since"},
        {"GET", "/api/plan?story=7", "", "", 404, "no story 7"},
        {"GET", "/api/plan", "", "", 400, "story"},
        {"GET", "/etc/passwd", "", "", 404, "no such page"},
        {"GET", "/../CMakeLists.txt", "", "", 404, ""},
    };
    for (const Case& c : cases) {
        httplib::Client client = ws.Client();
        auto res = std::string(c.method) == "GET" ? client.Get(c.path) : client.Post(c.path, c.body, c.type);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.method << " " << c.path << " " << c.body << ": " << res->body;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << c.path << " " << c.body << ": " << res->body;
        EXPECT_NE(res->body.find("\"error\""), std::string::npos) << c.path;
    }
    EXPECT_EQ(ws.Project(), before);
    EXPECT_TRUE(ws.State()["script"].empty());
}

// Which actions the page may not send is read off the action table's flags: a new action that takes a file
// is refused without a second list to keep (the table's test holds every FILE of a usage to its flag).
TEST(WorkspaceServer, TheRefusedActionsAreTheTablesRowsThatNameFilesInjectFaultsOrQueueAnswers) {
    std::vector<std::string> always, withTo;
    for (const Headless::ActionRow& row : Headless::ActionTable()) {
        const Headless::PageRefusal refusal = Headless::RefusalFromPage(row);
        if (refusal == Headless::PageRefusal::Always) always.push_back(row.name);
        if (refusal == Headless::PageRefusal::WhenWritingTo) withTo.push_back(row.name);
    }
    std::sort(always.begin(), always.end());
    EXPECT_EQ(always, (std::vector<std::string>{"answer", "bcf", "bcf-in", "compare", "export-ifc", "fault",
                                                "ids", "import", "open", "render", "report", "save",
                                                "schedule"}));
    EXPECT_EQ(withTo, std::vector<std::string>{"dump"});
    // A dump that names no file is the page's to ask for.
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    auto dump = ws.Act("dump model /stories count");
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->status, 200) << dump->body;
}

TEST(WorkspaceServer, RequestsAndUploadsOverTheSizeLimitAreRefused) {
    RunningWorkspace ws(Fixture("flat.json"), 10s, 4096);
    ASSERT_TRUE(ws.ok) << ws.problem;
    const std::string before = ws.Project();
    auto action = ws.Client().Post(
        "/api/action", json{{"line", "echo " + std::string(70 * 1024, 'x')}}.dump(), "application/json");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->status, 413) << action->body;
    auto longLine = ws.Act("echo " + std::string(9000, 'x'));
    ASSERT_TRUE(longLine);
    EXPECT_EQ(longLine->status, 413) << longLine->body;
    auto upload = ws.Client().Post("/api/upload?kind=project&name=big.json", std::string(8192, ' '),
                                   "application/octet-stream");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 413) << upload->body;
    EXPECT_EQ(ws.Project(), before);
}

TEST(WorkspaceServer, OnlyItsOwnAddressAndItsOwnPagesAreServed) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    const std::string self = "127.0.0.1:" + std::to_string(ws.port);
    struct Case {
        const char* header;
        std::string value;
        int status;
    };
    const Case cases[] = {
        {"Host", "evil.example:" + std::to_string(ws.port), 403}, // a rebound DNS name
        {"Host", "127.0.0.1:1", 403},
        {"Host", "localhost:" + std::to_string(ws.port), 200},
        {"Origin", "http://evil.example", 403},
        {"Origin", "http://" + self + ".evil.example", 403},
        {"Origin", "null", 403},
        {"Origin", "http://" + self, 200},
        {"Sec-Fetch-Site", "cross-site", 403},
        {"Sec-Fetch-Site", "same-origin", 200},
    };
    for (const Case& c : cases) {
        httplib::Client client = ws.Client();
        httplib::Headers headers = {{c.header, c.value}};
        auto page = client.Get("/", headers);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, c.status) << c.header << ": " << c.value;
        auto action =
            client.Post("/api/action", headers, json{{"line", "echo hello"}}.dump(), "application/json");
        ASSERT_TRUE(action);
        EXPECT_EQ(action->status, c.status) << c.header << ": " << c.value << ": " << action->body;
    }
    // Only the requests that were let in ran.
    EXPECT_EQ(ws.State()["script"].size(), 3u);
}

TEST(WorkspaceServer, EveryOpenPageHearsOfAChangeAndAPageThatConnectsGetsTheState) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    PageStream first(ws.port), second(ws.port);
    ASSERT_EQ(ws.Act("select Z2")->status, 200);
    const long long version = ws.State()["version"];
    for (PageStream* page : {&first, &second}) {
        json changed = page->Next("changed");
        ASSERT_TRUE(changed.is_object());
        EXPECT_EQ(changed["version"], version);
    }
    PageStream late(ws.port); // its hello comes first; the state it then loads is the current one
    EXPECT_EQ(ws.State()["selection"], json::array({"Z2"}));
}

TEST(WorkspaceServer, ThePageAndItsFilesAreServedWithTheDownloads) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    ASSERT_EQ(ws.Act("menu create")->status, 200);
    httplib::Client client = ws.Client();
    for (const char* path : {"/", "/app.js", "/plan.js", "/panels.js", "/style.css"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
    }
    auto schedule = client.Get("/api/schedule");
    ASSERT_TRUE(schedule);
    EXPECT_NE(schedule->body.find("TOP 1"), std::string::npos);
    EXPECT_NE(schedule->get_header_value("Content-Disposition").find("schedule.csv"), std::string::npos);
    auto plan = client.Get("/api/plan?story=0&links=1");
    ASSERT_TRUE(plan);
    EXPECT_NE(plan->body.find("class=\"link\""), std::string::npos);
    // Brotli at the library's quality takes seconds on a large plan: gzip is taken when both are offered.
    auto packed = client.Get("/api/state", {{"Accept-Encoding", "br, gzip"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    auto project = client.Get("/api/project");
    ASSERT_TRUE(project);
    EXPECT_EQ(json::parse(project->body)["format"], "flatcard-project");
}

} // namespace
} // namespace WorkspaceTest
