// DuplexCompareTest.cpp - the duplex model against copies of itself: edited in the model in each way a
// layout changes, and edited in its IFC text (spaces removed, renamed and given to the other unit).
#include "Actions/Actions.hpp"
#include "CompareSupport.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using namespace Headless;
using CompareTest::Short;

const std::string DuplexPath = std::string(FC_SHARED_DIR) + "/data/duplex.ifc";

// A failed import is recorded but does not stop the test, so the caller has to check the pointer
// before using it.
std::unique_ptr<Model> Import(const std::string& path) {
    const Model none;
    std::unique_ptr<Model> model;
    std::string problem;
    EXPECT_TRUE(LoadVersion(path, "", {}, none, &model, &problem)) << problem;
    return model;
}

// The id must exist, as the result of the lookup is dereferenced unchecked.
Element& Zone(Model& model, const char* id) {
    return model.Edit(model.FindById(id)->guid);
}

// Changes the unit only of a room that already has the stApartmentId parameter.
void SetTop(Element& room, const char16_t* top) {
    room.params.Modify([&](ParamList& params) {
        for (ParamValue& p : params)
            if (p.name == "stApartmentId") p.text = top;
    });
}

std::vector<API_Coord> Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The new room keeps the outline, areas, storey and unit of its source until the caller changes
// them through the returned reference.
Element& AddLike(Model& model, const char* like, const char* id, const char16_t* number) {
    Element room = *model.FindById(like);
    room.guid = APINULLGuid;
    room.id = id;
    room.number = number;
    return model.Add(std::move(room));
}

// The expected lines follow the order of Short: units, rooms, storeys.
struct Edit {
    const char* name;
    std::function<void(Model&)> apply;
    std::vector<std::string> expected;
};

// Lets GoogleTest show the name of the edit in its messages instead of raw bytes.
void PrintTo(const Edit& e, std::ostream* os) {
    *os << e.name;
}

// The duplex's rooms A102 (Living Room, 0.417 to 6.2 by -17.383 to -12.6) and A103 (Kitchen, above it, to
// x 6.226 and y -10.37) are rectangles; the imported areas are the file's, so an edit states them.
const Edit Edits[] = {
    {"NothingChanged", [](Model&) {}, {}},
    {"RoomMovedBetweenUnits",
     [](Model& m) { SetTop(Zone(m, "A102"), u"B"); },
     {"unit A changed", "unit B changed", "room changed A102>A102 unit"}},
    {"RoomSplit",
     [](Model& m) {
         // The room is cut at x = 3.3. The left part is 2.883 by 4.783, about 13.79, and the right
         // part 2.9 by 4.783, about 13.87. Together that is 27.66 against the 30.1416 the file
         // states for A102, so the unit's figures change as well.
         Element& left = Zone(m, "A102");
         left.polygon = Box(0.417, -17.383, 3.3, -12.6);
         left.areas = {13.79, 13.79, 13.79, 13.79, 0};
         // Copied from A102 after its edit, so both the outline and the areas have to be set again
         // for the right part.
         Element& right = AddLike(m, "A102", "A106", u"A106");
         right.polygon = Box(3.3, -17.383, 6.2, -12.6);
         right.areas = {13.87, 13.87, 13.87, 13.87, 0};
     },
     {"unit A changed", "room split A102>A102+A106"}},
    {"TwoMerged",
     [](Model& m) {
         // The outline now reaches from the lower edge of A102 to the upper edge of A103, and A103
         // is deleted, which makes this a merge and not just a larger room.
         Element& merged = Zone(m, "A102");
         merged.polygon = Box(0.417, -17.383, 6.226, -10.37);
         merged.areas = {44.04, 44.04, 44.04, 44.04, 0};
         m.Delete(m.FindById("A103")->guid);
     },
     {"unit A changed", "room merged A102+A103>A102"}},
    {"UnitRenamed",
     [](Model& m) {
         // The rooms of unit B are told by the first letter of their number. All of them take the
         // new ID, so the unit is reported as renamed and no room as moved.
         for (const API_Guid& g : m.ElementsOfType(API_ZoneID))
             if (Element* room = m.FindAlive(g); room->number[0] == u'B') SetTop(m.Edit(g), u"B2");
     },
     {"unit B>B2 renamed same figures"}},
    {"CategoryChanged",
     [](Model& m) { Zone(m, "A104").category = Zone(m, "A102").category; },
     {"unit A changed same figures", "room changed A104>A104 category"}},
    {"OutlineEditedByAFewCentimetres",
     [](Model& m) { Zone(m, "A103").polygon = Box(0.417, -12.6, 6.26, -10.37); },
     {"unit A changed same figures", "room changed A103>A103 outline"}},
    {"StoreyAdded",
     [](Model& m) {
         // The storey's index 3 is what room.floor refers to below; the copy would otherwise stay
         // on the storey of R301.
         m.stories.push_back({3, u"Level 3", 9.0});
         Element& room = AddLike(m, "R301", "R401", u"R401");
         room.floor = 3;
         // A unit of its own, so that the unit of R301 does not change.
         SetTop(room, u"C");
     },
     {"unit C added", "room added >R401", "storey 3 added"}},
};

class DuplexEdits : public ::testing::TestWithParam<Edit> {};

// The file is imported twice, so the edit reaches only the later model, and whatever else the
// report names would fail the case.
TEST_P(DuplexEdits, ReportExactlyTheEdit) {
    std::unique_ptr<Model> before = Import(DuplexPath), after = Import(DuplexPath);
    // Both models are dereferenced from here on, so a failed import has to end the test.
    ASSERT_TRUE(before && after);
    GetParam().apply(*after);
    const Compare::Version older = Compare::ReadVersion(*before, "duplex.ifc");
    const Compare::Version newer = Compare::ReadVersion(*after, "edited");
    const Compare::CompareReport report = Compare::CompareVersions(older, newer);
    EXPECT_EQ(Short(report), GetParam().expected) << Compare::ReportText(report);
}

INSTANTIATE_TEST_SUITE_P(Duplex, DuplexEdits, ::testing::ValuesIn(Edits),
                         [](const auto& info) { return std::string(info.param.name); });

// Where line refers to #id (not to #id0...), from `from` on; npos when it does not.
std::size_t Reference(const std::string& line, int id, std::size_t from = 0) {
    const std::string ref = "#" + std::to_string(id);
    // A match followed by another digit belongs to a longer id and is passed over. For id 34 in
    // "(#345,#34)" the first hit is followed by 5, so the search goes on and returns the second.
    for (std::size_t at = line.find(ref, from); at != std::string::npos; at = line.find(ref, at + 1))
        if (at + ref.size() >= line.size() ||
            !std::isdigit(static_cast<unsigned char>(line[at + ref.size()])))
            return at;
    return std::string::npos;
}

// The IFC text without an entity: references to it in lists are dropped, and what refers to it alone goes
// too, and so on.
std::string WithoutEntity(const std::string& text, int id) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // ids runs parallel to lines: "#187=IFC..." gives 187, as atoi stops at the equals sign, and a
    // line that starts no entity keeps -1. This relies on each entity standing on one line.
    std::vector<int> ids(lines.size(), -1);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].size() > 1 && lines[k][0] == '#') ids[k] = std::atoi(lines[k].c_str() + 1);
    std::vector<bool> gone(lines.size(), false);
    // The ids still to be cleared from the text. A line is marked gone before its id is added and
    // gone lines are skipped, so each line is added at most once and the loop ends.
    std::vector<int> dead = {id};
    while (!dead.empty()) {
        const int d = dead.back();
        dead.pop_back();
        const std::string ref = "#" + std::to_string(d);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (gone[k]) continue;
            if (ids[k] == d) {
                gone[k] = true;
                continue;
            }
            // The search starts at the equals sign, so that an entity's own id is not taken for a
            // reference. In a line without one the position is npos and nothing is found.
            const std::size_t own = lines[k].find('=');
            // Each erase shifts the text after it, so the search begins again at the equals sign,
            // which itself does not move.
            for (std::size_t at = Reference(lines[k], d, own); at != std::string::npos;
                 at = Reference(lines[k], d, own)) {
                const char before = lines[k][at - 1], after = lines[k][at + ref.size()];
                // The reference goes with one comma, so the list stays well formed. Without #7,
                // "(#5,#7,#9)" loses ",#7" and becomes "(#5,#9)", while "(#7,#9)" loses "#7," and
                // becomes "(#9)".
                if (before == ',' && (after == ',' || after == ')'))
                    lines[k].erase(at - 1, ref.size() + 1);
                else if (before == '(' && after == ',')
                    lines[k].erase(at, ref.size() + 1);
                else { // the entity names it alone: it goes too
                    gone[k] = true;
                    // What refers to this entity is dealt with in a later pass, in the same way.
                    dead.push_back(ids[k]);
                    break;
                }
            }
        }
    }
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (!gone[k]) out += lines[k] + "\n";
    return out;
}

// Replaces the first occurrence only. If the text is not there, the test is marked as failed and
// the text comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The edits are made in the file's text, so the import is tested along with the comparison. Each
// one has its own kind of line in the expected report.
TEST(DuplexIfc, TwoFilesOfOneBuildingNameEveryDifference) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("flatcard-compare-ifc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ifstream in(DuplexPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = WithoutEntity(text, 3456); // A105 Stair
    text = WithoutEntity(text, 3707); // R301 Roof, the roof's only space
    // Only the start of the label is replaced, so whatever follows the unit's letter stays.
    text = Replaced(text, "#187=IFCPROPERTYSINGLEVALUE('OccupancyZoneName',$,IFCLABEL('Unit A", // A102
                    "#187=IFCPROPERTYSINGLEVALUE('OccupancyZoneName',$,IFCLABEL('Unit B");
    // This edit and the next begin at the space's Name attribute, so the GlobalId before it stays
    // and the room can still be found by it.
    text = Replaced(text, "'A103','',$,#201,#211,'Kitchen'", "'A103','',$,#201,#211,'Kitchenette'");
    text = Replaced(text, "'B104','',", "'B114','',");
    const std::string edited = (dir / "edited.ifc").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Import reads it.
    std::ofstream(edited) << text;

    std::unique_ptr<Model> before = Import(DuplexPath), after = Import(edited);
    ASSERT_TRUE(before && after);
    const Compare::Version older = Compare::ReadVersion(*before, "duplex.ifc");
    const Compare::Version newer = Compare::ReadVersion(*after, "edited.ifc");
    const Compare::CompareReport report = Compare::CompareVersions(older, newer);
    // The roof's unit goes with R301, its only room. No storey line is expected, since the storeys
    // themselves are still in the edited file.
    const std::vector<std::string> expected = {"unit A changed",
                                               "unit B changed",
                                               "unit Roof OccupancyZoneName removed",
                                               "room changed A102>A102 unit",
                                               "room changed A103>A103 name",
                                               "room removed A105>",
                                               "room changed B104>B114 number",
                                               "room removed R301>"};
    EXPECT_EQ(Short(report), expected) << Compare::ReportText(report);
    const std::string report_text = Compare::ReportText(report);
    EXPECT_NE(report_text.find("room A102 Living Room (storey 0 Level 1, A): moved from A to B"),
              std::string::npos);
    EXPECT_NE(report_text.find("name Kitchen → Kitchenette"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
