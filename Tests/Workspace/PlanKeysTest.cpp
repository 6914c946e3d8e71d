// PlanKeysTest.cpp - the plan kept across edits, undo and redo, and the area workbook and figures the page gets.
#include "PlanPatch.hpp"
#include "WorkspaceFixture.hpp"

namespace WorkspaceTest {
namespace {

// The key after an action, read from the elements its undo step recorded, and the key of a whole read of
// the model (after `story 0`, which makes no step).
std::pair<json, json> KeyAndWholeKey(RunningWorkspace& ws, const std::string& line) {
    EXPECT_EQ(ws.Act(line)->status, 200) << line;
    const json key = ws.State()["planKey"];
    EXPECT_EQ(ws.Act("story 0")->status, 200);
    return {key, ws.State()["planKey"]};
}

// Each action's picture is the one a whole read of its model gives, and shows what the action did.
TEST(PlanKeys, AnEditItsUndoAndRedoAndADeletionGiveThePicturesOfTheirModels) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    const json before = ws.State()["planKey"];
    for (const char* line : {"set Z1 top=\"TOP 9\"", "undo", "redo", "delete Z2", "undo", "set Z3 area0=99"}) {
        const auto [key, whole] = KeyAndWholeKey(ws, line);
        EXPECT_EQ(key, whole) << line;
    }
    const std::string plan = ws.State()["plan"];
    EXPECT_NE(plan.find("data-id=\"Z1\" data-top=\"TOP 9\""), std::string::npos);
    EXPECT_NE(plan.find("data-id=\"Z2\""), std::string::npos) << "the deletion undone";
    EXPECT_NE(ws.State()["planKey"], before);
    // A room moved far off changes the project's scale (the key's end, 1:N), and its undo brings it back.
    const auto scale = [](const json& key) { return key.get<std::string>().substr(key.get<std::string>().rfind('-')); };
    ASSERT_EQ(ws.Act("move Z4 by 200 0")->status, 200);
    EXPECT_NE(scale(ws.State()["planKey"]), scale(before));
    ASSERT_EQ(ws.Act("undo")->status, 200);
    EXPECT_EQ(scale(ws.State()["planKey"]), scale(before));
}

// A TOP ID edit reaches a page that shows the picture before it as the room's group and the legend only;
// a room deleted changes the groups, and the page gets the whole picture.
TEST(PlanKeys, APageThatShowsThePictureBeforeGetsOnlyTheGroupsThatChanged) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    const std::string have = ws.State()["planKey"];
    ASSERT_EQ(ws.Act("set Z3 top=\"TOP 9\"")->status, 200);
    auto res = ws.Client().Get("/api/state?have=" + have);
    ASSERT_TRUE(res && res->status == 200);
    const json state = json::parse(res->body);
    EXPECT_TRUE(state.at("plan").is_null());
    ASSERT_TRUE(state.contains("planPatch"));
    const json patch = state.at("planPatch");
    ASSERT_EQ(patch["groups"].size(), 1u) << patch;
    EXPECT_EQ(patch["groups"][0][0], 2) << "Z3 is the third room";
    EXPECT_NE(patch["groups"][0][1].get<std::string>().find("data-id=\"Z3\" data-top=\"TOP 9\""), std::string::npos);
    EXPECT_NE(patch["legend"].get<std::string>().find("room of TOP 9"), std::string::npos);
    // A page with an older picture, or none, gets the whole one.
    const std::string now = state["planKey"];
    ASSERT_EQ(ws.Act("delete Z2")->status, 200);
    const json whole = json::parse(ws.Client().Get("/api/state?have=" + now)->body);
    EXPECT_FALSE(whole.contains("planPatch"));
    EXPECT_EQ(whole["plan"].get<std::string>().find("data-id=\"Z2\""), std::string::npos);
    EXPECT_FALSE(json::parse(ws.Client().Get("/api/state?have=" + have)->body).contains("planPatch"));
}

TEST(PlanKeys, PicturesThatDifferOutsideTheirGroupsOrInTheirNestingAreNotPatched) {
    const std::string head = "<svg viewBox=\"0 0 10 10\">\n<rect x=\"0\" y=\"0\" width=\"10\"/>\n<g id=\"rooms\">\n";
    const std::string a = head + "<g class=\"room\" data-id=\"Z1\">\n<path d=\"M0\"/>\n</g>\n</g>\n</svg>\n";
    Headless::Json patch;
    ASSERT_TRUE(Headless::DiffPlans(a, a, &patch));
    EXPECT_TRUE(patch["groups"].empty());
    EXPECT_FALSE(patch.contains("svg"));
    const std::string taller = "<svg viewBox=\"0 0 10 20\">\n" + a.substr(a.find('\n') + 1);
    ASSERT_TRUE(Headless::DiffPlans(a, taller, &patch));
    EXPECT_EQ(patch["svg"], "<svg viewBox=\"0 0 10 20\">\n");
    // Another wall, an unclosed group, a stray closing tag: the whole picture.
    EXPECT_FALSE(Headless::DiffPlans(a, head + "<line/>\n</g>\n</svg>\n", &patch));
    EXPECT_FALSE(Headless::DiffPlans(a, head + "<g class=\"room\" data-id=\"Z1\">\n</svg>\n", &patch));
    EXPECT_FALSE(Headless::DiffPlans(a, head + "<g class=\"room\" data-id=\"Z1\">\n</g>\n</g>\n</g>\n", &patch));
}

TEST(PlanKeys, TheWorkbookIsDownloadedAndTheInspectorStatesTheProfilesFigures) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    auto book = ws.Client().Get("/api/workbook");
    ASSERT_TRUE(book);
    ASSERT_EQ(book->status, 200) << book->body;
    EXPECT_EQ(book->body.rfind("PK", 0), 0u) << "an xlsx file is a zip archive";
    EXPECT_NE(book->get_header_value("Content-Disposition").find("flat-areas.xlsx"), std::string::npos);
    ASSERT_EQ(ws.Act("select Z1")->status, 200);
    const json figures = ws.State()["inspect"][0]["figures"];
    ASSERT_TRUE(figures.is_array() && !figures.empty()) << figures;
    EXPECT_NE(figures[0]["room"].get<std::string>().find(" m²"), std::string::npos) << figures;
    EXPECT_NE(figures[0]["unit"].get<std::string>().find(" m²"), std::string::npos) << figures;
    // The unit's total follows the room into a unit of its own, and back on undo.
    ASSERT_EQ(ws.Act("set Z1 top=\"ALONE 1\"")->status, 200);
    const json alone = ws.State()["inspect"][0]["figures"];
    ASSERT_TRUE(alone.is_array() && !alone.empty()) << alone;
    EXPECT_NE(alone[0]["unit"], figures[0]["unit"]) << alone;
    const std::string room = alone[0]["room"].get<std::string>(); // "..., 20.00 m² × 1.00 = 20.00 m²"
    EXPECT_NE(alone[0]["unit"].get<std::string>().find(room.substr(room.rfind("= ") + 2)), std::string::npos)
        << alone;
    ASSERT_EQ(ws.Act("undo")->status, 200);
    EXPECT_EQ(ws.State()["inspect"][0]["figures"], figures);
}

} // namespace
} // namespace WorkspaceTest
