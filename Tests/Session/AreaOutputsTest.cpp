// AreaOutputsTest.cpp - the project's choice of area profiles, kept by its file, and its rooms as the
// profiles read them.
#include "AreaOutputs.hpp"
#include "ProjectFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Headless {
namespace {

// Three rooms with easy areas: L is 5 x 4 = 20 m2 at a height of 1.5 m, B is 4 x 1.5 = 6 m2
// without a height, and S has an empty TOP ID. Tests below edit this text by searching for the
// "use" list, so its spelling and spacing must stay as they are.
const std::string Project = R"({
  "format": "flatcard-project", "version": 1,
  "stories": [{"index": 0, "name": "Ground floor", "level": 0}],
  "zoneCategories": [{"index": 1, "code": "LIV", "name": "Living room"}, {"index": 2, "code": "BAL", "name": "Balcony"}],
  "areaProfiles": {"use": ["woflv", "oenorm-b1800"], "settings": {"woflv.balcony-weight": 0.5}},
  "zones": [
    {"id": "L", "story": 0, "number": "0.01", "name": "Living room", "category": 1,
     "polygon": [[0, 0], [5, 0], [5, 4], [0, 4]], "params": {"stApartmentId": "TOP 1", "stRoomHeight": 1.5}},
    {"id": "B", "story": 0, "number": "0.02", "name": "Balcony", "category": 2,
     "polygon": [[0, -1.5], [4, -1.5], [4, 0], [0, 0]], "params": {"stApartmentId": "TOP 1"}},
    {"id": "S", "story": 0, "number": "0.03", "name": "Stair", "category": 1,
     "polygon": [[5, 0], [8, 0], [8, 4], [5, 4]], "params": {"stApartmentId": ""}}
  ]
})";

// Gives back a null model when the parse fails, so callers assert on it before they use it.
std::unique_ptr<Model> Parsed(const std::string& text) {
    std::string error;
    LoadedProject loaded = ParseProject(text, "p.json", {}, &error);
    EXPECT_TRUE(error.empty()) << error;
    return std::move(loaded.model);
}

TEST(AreaOutputs, TheProjectFileKeepsItsProfilesAndAFileWithoutThemStaysWithout) {
    std::unique_ptr<Model> model = Parsed(Project);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->areaProfiles, (std::vector<std::string>{"woflv", "oenorm-b1800"}));
    EXPECT_EQ(model->areaSettings.at("woflv.balcony-weight"), 0.5);
    // The second parse reads what the first model writes, so a field lost on either side shows as
    // a difference.
    std::unique_ptr<Model> again = Parsed(ProjectText(*model, nullptr));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->areaProfiles, model->areaProfiles);
    EXPECT_EQ(again->areaSettings, model->areaSettings);

    // With both the list and the settings empty, the key is left out of the file altogether.
    model->areaProfiles.clear();
    model->areaSettings.clear();
    EXPECT_EQ(ProjectText(*model, nullptr).find("areaProfiles"), std::string::npos);

    std::string error;
    std::string bad = Project;
    // The 15 characters replaced are exactly `"use": ["woflv"`, so the list becomes [3,
    // "oenorm-b1800"]: still valid JSON, but with a number at index 0, the place the error must
    // name.
    bad.replace(bad.find("\"use\": [\"woflv\""), 15, "\"use\": [3");
    EXPECT_FALSE(ParseProject(bad, "p.json", {}, &error).model);
    EXPECT_NE(error.find("p.json:/areaProfiles/use/0"), std::string::npos) << error;
}

TEST(AreaOutputs, RoomsCarryTheirTopHeightAndCategoryAndTheProjectsSettingWeighsThem) {
    std::unique_ptr<Model> model = Parsed(Project);
    ASSERT_TRUE(model);
    const std::vector<AreaRoom> rooms = AreaRoomsOf(*model);
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(rooms[0].top, std::optional<std::string>("TOP 1"));
    EXPECT_EQ(rooms[0].height_m, std::optional<double>(1.5));
    EXPECT_EQ(rooms[0].categoryCode, "LIV");
    EXPECT_EQ(rooms[1].height_m, std::nullopt); // counted as of full height
    EXPECT_EQ(rooms[2].top, std::nullopt);      // an empty TOP ID: a common part

    std::vector<AreaProfile> profiles;
    std::string problem;
    // An empty list of names means the project's own choice, in the project's order: profiles[0]
    // is woflv and profiles[1] oenorm-b1800.
    ASSERT_TRUE(ChosenProfiles(*model, {}, &profiles, &problem)) << problem;
    ASSERT_EQ(profiles.size(), 2u);
    const std::vector<AreaUnit> units = UnitsOf(rooms);
    // One unit from three rooms: L and B share TOP 1, and S, without a TOP, forms none.
    ASSERT_EQ(units.size(), 1u);
    EXPECT_DOUBLE_EQ(SumRooms(profiles[0], units[0].rooms).total_m2, 10.0 + 3.0); // half of 20; half of 6
    // This profile reports the balcony's 6 m2 unweighted under its own figure; the setting of 0.5
    // belongs to woflv alone.
    EXPECT_DOUBLE_EQ(SumRooms(profiles[1], units[0].rooms).byFigure.at("outdoor"), 6.0);

    // Names passed in replace the project's choice instead of adding to it, and the woflv setting
    // left in the project is no error for din277.
    ASSERT_TRUE(ChosenProfiles(*model, {"din277"}, &profiles, &problem)) << problem; // the command line's
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name, "din277");

    // Set straight on the model, so the range is checked when the profiles are chosen, not only
    // when a file is parsed.
    model->areaSettings["woflv.balcony-weight"] = 0.75;
    EXPECT_FALSE(ChosenProfiles(*model, {}, &profiles, &problem));
    EXPECT_EQ(problem, "the project's areaProfiles: area profile woflv: setting balcony-weight must be from 0.25 "
                       "to 0.5");
}

TEST(AreaOutputs, AProfileFileOfTheUsersIsReadAndABadOneRefusedWithItsPlace) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fc-area-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "mine.json").string();
    {
        // The block closes the output stream, so the whole text is on disk before ChosenProfiles
        // opens the file.
        std::ifstream shipped(std::string(FC_SOURCE_DIR) + "/Resources/AreaProfiles/woflv.json");
        std::ofstream out(path);
        std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        // Only the name changes, 15 characters for `"name": "woflv"`, so the copy stays a valid
        // profile that can be told from the shipped one.
        text.replace(text.find("\"name\": \"woflv\""), 15, "\"name\": \"mine\"");
        out << text;
    }
    std::unique_ptr<Model> model = Parsed(Project);
    std::vector<AreaProfile> profiles;
    std::string problem;
    EXPECT_TRUE(ChosenProfiles(*model, {path}, &profiles, &problem)) << problem;
    EXPECT_EQ(profiles.at(0).name, "mine");
    // Named in the project file by a relative path, it is read from beside the project file.
    {
        std::string text = Project;
        // Must match the fixture's list character for character: if it is not found, replace
        // throws std::out_of_range.
        const std::string use = "[\"woflv\", \"oenorm-b1800\"]";
        text.replace(text.find(use), use.size(), "[\"mine.json\"]");
        // The unnamed stream is destroyed at the end of the statement, which writes the file out
        // before it is loaded.
        std::ofstream((dir / "p.json").string()) << text;
    }
    std::string error;
    LoadedProject loaded = LoadProjectFile((dir / "p.json").string(), {}, &error);
    ASSERT_TRUE(loaded.model) << error;
    EXPECT_TRUE(ChosenProfiles(*loaded.model, {}, &profiles, &problem)) << problem;
    EXPECT_EQ(profiles.at(0).name, "mine");
    const std::string saved = ProjectText(*loaded.model, nullptr); // as the file names it, not resolved
    EXPECT_NE(saved.find("\"mine.json\""), std::string::npos);
    // A resolved path in the saved file would tie the project to this folder.
    EXPECT_EQ(saved.find(dir.string()), std::string::npos);
    {
        // Opening the stream empties the file. The new text has a valid format, version and name,
        // so the missing title is what gets reported.
        std::ofstream out(path);
        out << R"({"format": "flatcard-area-profile", "version": 1, "name": "mine"})";
    }
    // The same path succeeded above, so this also shows that a profile file is read anew for each
    // call.
    EXPECT_FALSE(ChosenProfiles(*model, {path}, &profiles, &problem));
    EXPECT_EQ(problem, path + ":/title: missing");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Headless
