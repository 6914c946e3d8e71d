// CompareCasesTest.cpp - two versions of a small building, the later one edited in one way each, and the
// report they give: which units changed how, and what became of which rooms.
#include "Compare.hpp"
#include "CompareSupport.hpp"
#include "ProjectFile.hpp"
#include "RenderText.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Headless;
using CompareTest::Short;
using Headless::Compare::CompareReport;

const std::string Fixture = std::string(FC_SOURCE_DIR) + "/Tests/Compare/fixtures/flats.json";

// Each call reads the fixture afresh, so a test can hold two equal models and edit one without
// touching the other.
std::unique_ptr<Model> Load() {
    std::string error;
    LoadedProject loaded = LoadProjectFile(Fixture, {}, &error);
    EXPECT_TRUE(loaded.model) << error;
    return std::move(loaded.model);
}

// The lookup by id is dereferenced unchecked, so the id must exist in the model. The change itself
// goes through Edit, by GUID.
Element& Zone(Model& model, const char* id) {
    return model.Edit(model.FindById(id)->guid);
}

// Writes only to a parameter that is already there: a room without stApartmentId stays as it was,
// since none is added.
void SetTop(Model& model, const char* id, const char16_t* top) {
    Zone(model, id).params.Modify([&](ParamList& params) {
        for (ParamValue& p : params)
            if (p.name == "stApartmentId") p.text = top;
    });
}

// The first corner is repeated as the fifth point to close the outline. Box(0, 5, 3, 9) is 3 wide
// and 4 deep.
std::vector<API_Coord> Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// A room like another, with its own GUID: what a user draws next to it.
void AddLike(Model& model, const char* like, const char* id, const char16_t* number,
             std::vector<API_Coord> outline) {
    // The copy keeps whatever is not replaced below, such as its storey, category and parameters,
    // and with them the unit of the room it was made from.
    Element room = *model.FindById(like);
    room.guid = APINULLGuid;
    room.id = id;
    room.number = number;
    room.polygon = std::move(outline);
    room.links.clear();
    model.Add(std::move(room));
}

// The expected lines are in the form Short gives, in its order: units, then rooms, then storeys.
// An empty list states that no change is reported.
struct Case {
    const char* name;
    std::function<void(Model&)> edit;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CompareCases : public ::testing::TestWithParam<Case> {};

// Only the later model is edited. The whole list is compared, so an extra line fails the case just
// as a missing one does.
TEST_P(CompareCases, GiveTheExpectedReport) {
    std::unique_ptr<Model> before = Load(), after = Load();
    GetParam().edit(*after);
    // The report reaches the room numbers through its versions, so models and versions have to
    // outlive it.
    const Compare::Version older = Compare::ReadVersion(*before, "before.json");
    const Compare::Version newer = Compare::ReadVersion(*after, "after.json");
    const CompareReport report = Compare::CompareVersions(older, newer);
    EXPECT_EQ(Short(report), GetParam().expected) << Compare::ReportText(report);
}

const Case Cases[] = {
    {"NothingChanged", [](Model&) {}, {}},
    {"RoomMovedBetweenUnits",
     [](Model& m) { SetTop(m, "R2", u"TOP 2"); },
     {"unit TOP 1 changed", "unit TOP 2 changed", "room changed 0.02>0.02 unit"}},
    {"RoomSplit",
     [](Model& m) {
         // The two halves meet at x = 3 and together fill 0 to 6 by 5 to 9, which is why the unit
         // keeps its figures.
         Zone(m, "R4").polygon = Box(0, 5, 3, 9);
         AddLike(m, "R4", "R9", u"0.07", Box(3, 5, 6, 9));
     },
     {"unit TOP 2 changed same figures", "room split 0.04>0.04+0.07"}},
    {"TwoMerged",
     [](Model& m) {
         Zone(m, "R2").polygon = Box(6, 0, 11, 4);
         m.Delete(m.FindById("R3")->guid);
     },
     {"unit TOP 1 changed same figures", "room merged 0.02+0.03>0.02"}},
    {"UnitRenamed",
     [](Model& m) {
         // Both rooms take the new ID, so the units are paired as renamed and neither room gets a
         // line of its own.
         SetTop(m, "R7", u"TOP 3A");
         SetTop(m, "R8", u"TOP 3A");
     },
     {"unit TOP 3>TOP 3A renamed same figures"}},
    {"CategoryChanged",
     [](Model& m) { Zone(m, "R3").category = 1; },
     {"unit TOP 1 changed same figures", "room changed 0.03>0.03 category"}},
    {"OutlineEditedByAFewCentimetres",
     [](Model& m) { Zone(m, "R5").polygon = Box(6, 5, 10.03, 9); },
     {"unit TOP 2 changed", "room changed 0.05>0.05 outline areas"}},
    {"StoreyAdded",
     [](Model& m) {
         m.stories.push_back({2, u"Second floor", 6.0});
         AddLike(m, "R7", "R10", u"2.01", Box(0, 0, 6, 4));
         // The copy still has the storey and unit of R7; both must change for the new storey and
         // TOP 4 to be reported.
         Element& room = Zone(m, "R10");
         room.floor = 2;
         room.params.Modify([](ParamList& params) {
             for (ParamValue& p : params)
                 p.text = u"TOP 4";
         });
     },
     {"unit TOP 4 added", "room added >2.01", "storey 2 added"}},
    // The ways a room is found again when its GUID is not the same.
    {"NewGuidFoundByNumber",
     [](Model& m) {
         // The copy is made before the delete because AddLike needs R1 as its source.
         AddLike(m, "R1", "R1b", u"0.01", Box(0, 0, 6, 4));
         m.Delete(m.FindById("R1")->guid);
     },
     {}},
    {"NewGuidAndNumberFoundByOutline",
     [](Model& m) {
         // Neither GUID nor number leads back to R5 here, so only the outline, 4 by 3.9, is left
         // to match.
         AddLike(m, "R5", "R5b", u"0.15", Box(6, 5, 10, 8.9));
         m.Delete(m.FindById("R5")->guid);
     },
     {"unit TOP 2 changed", "room changed 0.05>0.15 number outline areas"}},
    // A room drawn around the whole building, a kilometre square: an added room, found quickly.
    {"HugeRoomAdded",
     [](Model& m) {
         AddLike(m, "R1", "R12", u"0.99", Box(-500, -500, 500, 500));
         // Without its own unit the copy would count in the unit of R1 and change that one's
         // figures.
         SetTop(m, "R12", u"SITE");
     },
     {"unit SITE added", "room added >0.99"}},
    {"RoomRemovedAndAdded",
     [](Model& m) {
         m.Delete(m.FindById("R8")->guid);
         // The new room is a 2 by 2 square far from the other outlines, so it is not taken for the
         // deleted R8.
         AddLike(m, "R6", "R11", u"0.08", Box(20, 0, 22, 2));
     },
     {"unit no TOP ID changed", "unit TOP 3 changed", "room removed 1.02>", "room added >0.08"}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Edits, CompareCases, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
