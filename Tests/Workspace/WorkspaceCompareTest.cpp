// WorkspaceCompareTest.cpp - "compare with…" over HTTP: the saved file or an uploaded version compared with
// the open project, the changed units in the state, the plan overlaid, and refusals that change nothing.
#include "WorkspaceFixture.hpp"

#include <fstream>
#include <iterator>

namespace WorkspaceTest {
namespace {

httplib::Result Compare(const RunningWorkspace& ws, const std::string& query, const std::string& body = "") {
    return ws.Client().Post("/api/compare?" + query, body, "application/octet-stream");
}

TEST(WorkspaceCompare, TheSavedFileAndAnUploadAreComparedWithTheOpenProject) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    ASSERT_EQ(ws.Act("set Z1 top=\"TOP 2\"")->status, 200);
    EXPECT_TRUE(ws.State()["compare"].is_null());

    auto res = Compare(ws, "kind=opened");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    json state = ws.State();
    EXPECT_EQ(state["compare"]["with"], "flat.json");
    ASSERT_EQ(state["compare"]["units"].size(), 2u) << state["compare"].dump();
    EXPECT_EQ(state["compare"]["units"][0]["before"], "TOP 1");
    EXPECT_EQ(state["compare"]["units"][0]["area0"], "-20.00");
    EXPECT_EQ(state["compare"]["units"][1]["rooms"][0],
              "room 1.1 Living room (storey 0 Ground floor, TOP 1): moved from TOP 1 to TOP 2");
    EXPECT_NE(state["plan"].get<std::string>().find("class=\"compare-changed\" data-id=\"Z1\""),
              std::string::npos);
    EXPECT_GT(state["frame"]["scale"].get<double>(), 0.0);
    // It follows the open project: undone, nothing differs.
    ASSERT_EQ(ws.Act("undo")->status, 200);
    EXPECT_TRUE(ws.State()["compare"]["units"].empty());

    // An uploaded version, named as the user knows it; a broken one is refused and the last one stays.
    std::ifstream in(Fixture("flat.json"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(Compare(ws, "kind=project&name=older.json", text)->status, 200);
    EXPECT_EQ(ws.State()["compare"]["with"], "older.json");
    auto broken = Compare(ws, "kind=project&name=broken.json", "{");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 422);
    EXPECT_NE(broken->body.find("broken.json"), std::string::npos) << broken->body;
    EXPECT_EQ(broken->body.find("uploads"), std::string::npos) << broken->body;
    EXPECT_EQ(ws.State()["compare"]["with"], "older.json");

    ASSERT_EQ(Compare(ws, "kind=none")->status, 200);
    state = ws.State();
    EXPECT_TRUE(state["compare"].is_null());
    EXPECT_EQ(state["plan"].get<std::string>().find("compare-"), std::string::npos);
    EXPECT_EQ(state["script"], json::array({"set Z1 top=\"TOP 2\"", "undo"})); // a view, no line
}

TEST(WorkspaceCompare, MalformedRequestsAreRefused) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    auto kind = Compare(ws, "kind=exe");
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->status, 400);
    auto type = ws.Client().Post("/api/compare?kind=project&name=a.json", "{}", "application/json");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->status, 415);
    auto line = ws.Act("compare /tmp/x.json");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->status, 400);
    EXPECT_TRUE(ws.State()["compare"].is_null());
}

} // namespace
} // namespace WorkspaceTest
