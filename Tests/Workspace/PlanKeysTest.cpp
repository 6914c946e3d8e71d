// PlanKeysTest.cpp - the plan kept across edits, undo and redo, and the area workbook and figures the page gets.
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
}

} // namespace
} // namespace WorkspaceTest
