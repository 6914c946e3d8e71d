// RepresentationsTest.cpp - room outlines from each representation a space's plan can come in, where each
// area came from, the spaces the skip rule leaves out and the values a space's type holds.
#include "IfcImport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Headless::Ifc;
using Json = nlohmann::ordered_json;

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct Imported {
    Json project;
    ImportReport report;
    std::string error;
    bool ok = false;

    const Json* Zone(const std::string& number) const {
        for (const Json& zone : project["zones"])
            if (zone["number"] == number) return &zone;
        return nullptr;
    }
    bool Noted(const std::string& text) const {
        for (const std::string& note : report.notes)
            if (note.find(text) != std::string::npos) return true;
        return false;
    }
};

Imported Import(const std::string& text, const ImportMapping& mapping = DefaultMapping()) {
    Imported out;
    out.ok = ImportIfcText(text, "rep.ifc", mapping, &out.project, &out.report, &out.error);
    return out;
}

// The corners of a zone's outline (the polygon up to its first closing point), bounding box and count.
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    std::size_t corners = 0;
};

Box OutlineBox(const Json& zone) {
    Box box;
    const Json& polygon = zone["polygon"];
    std::size_t end = zone.contains("pends") ? zone["pends"][1].get<std::size_t>() : polygon.size();
    for (std::size_t i = 0; i + 1 < end; ++i) {
        double x = polygon[i][0], y = polygon[i][1];
        box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
        ++box.corners;
    }
    return box;
}

} // namespace

TEST(Representations, EveryCommonRepresentationGivesItsOutline) {
    Imported imported = Import(Fixture("representations.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    struct Case {
        const char* number;
        const char* from; // the representation the note names
        double area, minX, minY, maxX, maxY;
        std::size_t corners, holes;
    };
    const Case cases[] = {
        {"R1", "footprint", 12, 0, 0, 4, 3, 4, 0}, // the FootPrint curve, not the larger brep body
        {"R2", "faces", 10, 10, 0, 14, 3, 6, 0},   // polygonal faces: the L, its upright side left out
        {"R3", "faces", 4, 20, 0, 22, 2, 4, 0},    // triangles, floor and ceiling: one square
        {"R4", "faces", 8, 30, 0, 33, 3, 4, 1},    // a brep face with an inner bound: the shaft is a hole
        {"R5", "faces", 8, 40, 0, 44, 2, 4, 0},    // two faces side by side: one rectangle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const Json* zone = imported.Zone(c.number);
        ASSERT_NE(zone, nullptr);
        EXPECT_NEAR((*zone)["areas"][0].get<double>(), c.area, 1e-6);
        Box box = OutlineBox(*zone);
        EXPECT_NEAR(box.minX, c.minX, 1e-6);
        EXPECT_NEAR(box.minY, c.minY, 1e-6);
        EXPECT_NEAR(box.maxX, c.maxX, 1e-6);
        EXPECT_NEAR(box.maxY, c.maxY, 1e-6);
        EXPECT_EQ(box.corners, c.corners);
        EXPECT_EQ(zone->contains("pends") ? (*zone)["pends"].size() - 2 : 0u, c.holes);
        // Stamps stand where the rooms are, not at the origin.
        EXPECT_GE((*zone)["position"][0].get<double>(), c.minX);
        EXPECT_LE((*zone)["position"][0].get<double>(), c.maxX);
        EXPECT_EQ((*zone)["params"]["stAreasFromOutline"], "area0, area1, area2, area3");
        EXPECT_TRUE(imported.Noted(std::string("space ") + c.number +
                                   ": area0, area1, area2, area3 from its outline (" + c.from + ")"));
    }
}

TEST(Representations, AreaSourcesPerZoneAndArea) {
    Imported imported = Import(Fixture("representations.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.report.outlineAreas, 5u);
    for (const ZoneAreas& areas : imported.report.areaSources) {
        if (areas.zone != "R8") {
            EXPECT_EQ(areas.sources[0], "outline") << areas.zone;
            EXPECT_EQ(areas.sources[4], "") << areas.zone;
            continue;
        }
        // R8 has a net area of its own and no geometry: no gross area, and no note of an outline.
        EXPECT_EQ(areas.sources[0], "");
        EXPECT_EQ(areas.sources[1], "Qto_SpaceBaseQuantities.NetFloorArea");
    }
    EXPECT_FALSE(imported.Noted("space R8: area0, area1"));
    EXPECT_FALSE(imported.Zone("R8")->at("params").contains("stAreasFromOutline"));
}

TEST(Representations, ExternalSpacesAreLeftOutAndListedPerStorey) {
    Imported imported = Import(Fixture("representations.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.Zone("X6"), nullptr);
    EXPECT_EQ(imported.Zone("X7"), nullptr);
    EXPECT_EQ(imported.report.spaces, 6u);
    EXPECT_EQ(imported.report.skipped, 2u);
    EXPECT_TRUE(imported.Noted("rep.ifc: storey Level 1: 2 spaces left out by the skip rule: X6 "
                               "(predefinedType~^EXTERNAL$), X7 (Pset_SpaceCommon.IsExternal~^true$)"));

    // The rule is the mapping's: emptied, every space comes in; set, it leaves out what it names.
    ImportMapping all = DefaultMapping();
    std::vector<std::string> seen;
    std::string problem;
    ASSERT_TRUE(ApplySetting("skip=", &all, &seen, &problem)) << problem;
    EXPECT_EQ(Import(Fixture("representations.ifc"), all).report.spaces, 8u);
    ASSERT_TRUE(ApplySetting("skip=name~^(Brep|Typed)$", &all, &seen, &problem)) << problem;
    Imported some = Import(Fixture("representations.ifc"), all);
    EXPECT_EQ(some.report.spaces, 6u);
    EXPECT_EQ(some.Zone("R4"), nullptr);
    EXPECT_NE(some.Zone("X6"), nullptr);
}

TEST(Representations, TypePropertySetsGiveWhatTheSpaceDoesNotSay) {
    Imported imported = Import(Fixture("representations.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    const Json* typed = imported.Zone("R8");
    ASSERT_NE(typed, nullptr);
    // The type's category, not its LongName (the last default source, which the other spaces take).
    const Json* office = nullptr;
    for (const Json& category : imported.project["zoneCategories"])
        if (category["name"] == "Office") office = &category;
    ASSERT_NE(office, nullptr);
    EXPECT_EQ((*typed)["category"], (*office)["index"]);
    EXPECT_EQ((*typed)["params"]["stApartmentId"], "7"); // Pset_SpaceCommon.Reference "Unit 7"
    EXPECT_DOUBLE_EQ((*typed)["areas"][1].get<double>(), 12.5);
}

TEST(Representations, FootPrintCurvesOfEveryKindAndHolesAmongThem) {
    // R1's curve set: an indexed poly curve around 6 x 4 m and a composite curve around a 1 x 1 m shaft.
    std::string text = Fixture("representations.ifc");
    const std::string from = "#106=IFCGEOMETRICCURVESET((#105));";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(),
                 "#106=IFCGEOMETRICCURVESET((#900,#910));\n"
                 "#901=IFCCARTESIANPOINTLIST2D(((0.,0.),(6.,0.),(6.,4.),(0.,4.)));\n"
                 "#900=IFCINDEXEDPOLYCURVE(#901,(IFCLINEINDEX((1,2,3,4,1))),.F.);\n"
                 "#911=IFCCARTESIANPOINT((1.,1.));\n#912=IFCCARTESIANPOINT((2.,1.));\n"
                 "#913=IFCCARTESIANPOINT((2.,2.));\n#914=IFCCARTESIANPOINT((1.,2.));\n"
                 "#915=IFCPOLYLINE((#911,#912,#913));\n#916=IFCPOLYLINE((#913,#914,#911));\n"
                 "#917=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#915);\n"
                 "#918=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#916);\n"
                 "#910=IFCCOMPOSITECURVE((#917,#918),.F.);");
    Imported imported = Import(text);
    ASSERT_TRUE(imported.ok) << imported.error;
    const Json* zone = imported.Zone("R1");
    ASSERT_NE(zone, nullptr);
    EXPECT_NEAR((*zone)["areas"][0].get<double>(), 23.0, 1e-6);
    ASSERT_TRUE(zone->contains("pends"));
    EXPECT_EQ((*zone)["pends"].size(), 3u); // the outline and one hole
    Box box = OutlineBox(*zone);
    EXPECT_NEAR(box.maxX, 6.0, 1e-6);
    EXPECT_NEAR(box.maxY, 4.0, 1e-6);
}
