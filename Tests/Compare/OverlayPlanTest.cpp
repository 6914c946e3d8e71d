// OverlayPlanTest.cpp - the overlay plans: each kind of change marked on its storey, the units' tags, the
// legend that says which marks a storey shows, and a storey only the older version has.
#include "Compare.hpp"
#include "ProjectFile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace Headless;

// Both versions in each test are loaded from this one file, so the only differences a report can
// hold are the edits the test makes to the newer model.
const std::string Fixture = std::string(FC_SOURCE_DIR) + "/Tests/Compare/fixtures/flats.json";

// A failed load is recorded with the loader's message and gives back a null pointer. The check is
// an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::unique_ptr<Model> Load() {
    std::string error;
    LoadedProject loaded = LoadProjectFile(Fixture, {}, &error);
    EXPECT_TRUE(loaded.model) << error;
    return std::move(loaded.model);
}

// The first corner is repeated at the end, so a box is a closed ring of five points.
std::vector<API_Coord> Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Goes through Edit to get a reference that can be changed. The id must exist in the model, as the
// lookup's result is dereferenced unchecked.
Element& Zone(Model& model, const char* id) {
    return model.Edit(model.FindById(id)->guid);
}

// Adds a room that keeps everything of the room it is copied from, its unit included, but the id,
// number and outline. The GUID is nulled because adding a GUID the model already holds would
// replace that room. The number is widened character by character, which suits plain ASCII ids
// only.
void AddLike(Model& model, const char* like, const char* id, std::vector<API_Coord> outline) {
    Element room = *model.FindById(like);
    room.guid = APINULLGuid;
    room.id = id;
    room.number = std::u16string(id, id + std::char_traits<char>::length(id));
    room.polygon = std::move(outline);
    model.Add(std::move(room));
}

bool Has(const std::string& svg, const std::string& text) {
    return svg.find(text) != std::string::npos;
}

// The legend's text for a mark, greyed when the storey does not show it.
bool Greyed(const std::string& svg, const std::string& text) {
    // The closing bracket before the text and the opening one after it make the match cover the
    // element's whole text, not a part of a longer one.
    return Has(svg, "fill=\"#808080\">" + text + "<");
}

TEST(OverlayPlan, MarksEveryKindOfChangeOnItsStorey) {
    std::unique_ptr<Model> before = Load(), after = Load();
    // Every parameter's text is overwritten, whatever its name, which moves R2 out of TOP 1 into
    // TOP 2. Both units therefore count as changed below, and TOP 1 loses R2's 12 m².
    Zone(*after, "R2").params.Modify([](ParamList& params) {
        for (ParamValue& p : params)
            p.text = u"TOP 2";
    });
    // R4 keeps the left 3 m x 4 m and R9 takes the right, sharing the edge x = 3, so the pair is
    // expected as a split and not as one changed and one added room. R11 stands apart at x = 20
    // and has to come out as added.
    Zone(*after, "R4").polygon = Box(0, 5, 3, 9);
    AddLike(*after, "R4", "R9", Box(3, 5, 6, 9));
    AddLike(*after, "R6", "R11", Box(20, 0, 22, 2));
    after->Delete(after->FindById("R8")->guid);
    const Compare::Version older = Compare::ReadVersion(*before, "before.json");
    const Compare::Version newer = Compare::ReadVersion(*after, "after.json");
    const Compare::CompareReport report = Compare::CompareVersions(older, newer);
    ASSERT_EQ(report.storeys.size(), 2u);

    const std::string ground = Compare::OverlayPlanSvg(report, 0);
    EXPECT_TRUE(Has(ground, "<title>Story 0: Ground floor, compared with before.json</title>"));
    // The fragments start inside the class attribute, so other classes may stand before the mark.
    // R4 is expected twice: once for its older outline and once as a part of the split.
    for (const char* mark :
         {"compare-changed\" data-id=\"R2\" data-change=\"changed\"",
          "compare-was\" data-id=\"R4\" data-change=\"split\"",
          "compare-divided\" data-id=\"R4\" data-change=\"split\"",
          "compare-divided\" data-id=\"R9\" data-change=\"split\"",
          "compare-added\" data-id=\"R11\" data-change=\"added\"",
          "class=\"compare-unit\" data-top=\"TOP 1\" data-change=\"changed\"",
          "class=\"compare-unit\" data-top=\"TOP 2\" data-change=\"changed\"", ">TOP 1: -12.00 m² area0<"})
        EXPECT_TRUE(Has(ground, mark)) << mark;
    // R8 was on the first floor, so its removal must leave no trace here, and the legend greys
    // that mark.
    EXPECT_FALSE(Has(ground, "data-id=\"R8\""));
    EXPECT_TRUE(Greyed(ground, "room removed: its outline in the older version"));
    EXPECT_FALSE(Greyed(ground, "room added in this version"));
    // The rooms stay the newer version's, as the plan draws them, under the marks.
    EXPECT_TRUE(Has(ground, "<g class=\"room\" data-id=\"R9\" data-top=\"TOP 2\">"));

    const std::string first = Compare::OverlayPlanSvg(report, 1);
    EXPECT_TRUE(Has(first, "compare-removed\" data-id=\"R8\" data-change=\"removed\""));
    EXPECT_TRUE(Has(first, ">TOP 3: -8.00 m² area0<"));
    EXPECT_TRUE(Greyed(first, "room added in this version"));
}

TEST(OverlayPlan, AStoreyOnlyTheOlderVersionHasShowsItsRoomsRemoved) {
    std::unique_ptr<Model> before = Load(), after = Load();
    // The storey goes together with its two rooms, so no room of the newer version is left on a
    // storey that no longer exists.
    after->stories.pop_back();
    for (const char* id : {"R7", "R8"})
        after->Delete(after->FindById(id)->guid);
    const Compare::Version older = Compare::ReadVersion(*before, "before.json");
    const Compare::Version newer = Compare::ReadVersion(*after, "after.json");
    const Compare::CompareReport report = Compare::CompareVersions(older, newer);
    ASSERT_EQ(report.storeys.size(), 2u);
    // None in place of the newer storey's index is what marks the row as one only the older
    // version has.
    ASSERT_EQ(report.storeys[1].after, Compare::None);
    EXPECT_EQ(Compare::StoreyRowIndex(report, 1), 1);
    const std::string svg = Compare::OverlayPlanSvg(report, 1);
    EXPECT_TRUE(Has(svg, "<title>Story 1: First floor (removed), compared with before.json</title>"));
    EXPECT_TRUE(Has(svg, "compare-removed\" data-id=\"R7\""));
    EXPECT_TRUE(Has(svg, "compare-removed\" data-id=\"R8\""));
    EXPECT_TRUE(Has(svg, "data-top=\"TOP 3\" data-change=\"removed\""));
    EXPECT_FALSE(Has(svg, "<g class=\"room\"")); // the newer version has no room there
}

TEST(OverlayPlan, AGoneStoreyWhoseIndexTheNewerVersionGaveAnotherIsWrittenBesideIt) {
    std::unique_ptr<Model> before = Load(), after = Load();
    // The ground floor is pulled down; the first floor, found by its name, is now storey 0.
    after->stories = {{0, u"First floor", 0.0}};
    for (const char* id : {"R1", "R2", "R3", "R4", "R5", "R6"})
        after->Delete(after->FindById(id)->guid);
    // The rooms follow their storey to its new index. Number 0 now means the first floor in the
    // newer version and the ground floor in the older, so the two plans would claim the same file
    // name.
    for (const char* id : {"R7", "R8"})
        Zone(*after, id).floor = 0;
    const Compare::Version older = Compare::ReadVersion(*before, "before.json");
    const Compare::Version newer = Compare::ReadVersion(*after, "after.json");
    const Compare::CompareReport report = Compare::CompareVersions(older, newer);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("flatcard-overlay-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(Compare::WriteOverlayPlans(report, dir.string(), 0, &files, &error)) << error;
    std::vector<std::string> names;
    for (const std::string& f : files)
        names.push_back(std::filesystem::path(f).filename().string());
    // Sorting makes the check independent of the order of writing. The hyphen comes before the
    // full stop in ASCII, so the older plan's name is first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plan-0-older.svg", "plan-0.svg"}));
    std::filesystem::remove_all(dir);
}

} // namespace
