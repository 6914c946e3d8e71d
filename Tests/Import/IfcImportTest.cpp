// IfcImportTest.cpp - an IFC file to a project: storeys, spaces, units, geometry, categories, TOP IDs,
// areas, the notes per space, and the files that are refused.
#include "IfcImport.hpp"
#include "Support/ImportedIfc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace Headless::Ifc;
using Json = nlohmann::ordered_json;

namespace {

const std::string FixtureDir = std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/";

// Read as binary, the line ends stay those of the file, which matters to the replacements below
// that span two lines.
std::string FixtureText(const std::string& name) {
    std::ifstream in(FixtureDir + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

using Imported = Support::ImportedIfc;

// The name is passed whatever the text is, and the expected messages start with it, also where a
// test has altered the fixture.
Imported Import(const std::string& text, const ImportMapping& mapping = DefaultMapping()) {
    return Support::ImportText(text, "small-mm.ifc", mapping);
}

// The ring is compared as it is stored: start corner, direction and the repeated first point at
// its end all count. The size is checked first so that the loop stays within the polygon; a failed
// ASSERT leaves this helper alone, not the test that called it.
void ExpectPolygon(const Json& polygon, const std::vector<std::pair<double, double>>& expected) {
    ASSERT_EQ(polygon.size(), expected.size()) << polygon.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(polygon[i][0].get<double>(), expected[i].first, 1e-9) << i;
        EXPECT_NEAR(polygon[i][1].get<double>(), expected[i].second, 1e-9) << i;
    }
}

// Replaces the first occurrence. A pattern the fixture no longer has is recorded as a failure and
// the text comes back unchanged. The check is an EXPECT because an ASSERT cannot stand in a
// function that returns a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(IfcImport, StoreysByElevationWithStoryZeroAtGround) {
    Imported imported = Import(FixtureText("small-mm.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    const Json& stories = imported.project["stories"];
    ASSERT_EQ(stories.size(), 3u);
    // The stories are listed from the lowest up, while the index counts from the ground floor. A
    // zone's story is this index and not the place in the array: -1 is found at stories[0].
    const std::pair<int, const char*> expected[] = {{-1, "Cellar"}, {0, "Ground"}, {1, "Upper"}};
    const double levels[] = {-2.5, 0.0, 3.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stories[i]["index"], expected[i].first);
        EXPECT_EQ(stories[i]["name"], expected[i].second);
        EXPECT_DOUBLE_EQ(stories[i]["level"].get<double>(), levels[i]);
    }
    EXPECT_EQ(imported.Zone("-1.01")["story"], -1);
    EXPECT_EQ(imported.Zone("0.02")["story"], 0);
    EXPECT_EQ(imported.Zone("1.01")["story"], 1);
}

TEST(IfcImport, SpacesAsZonesInMetresWithTheirFootprints) {
    Imported imported = Import(FixtureText("small-mm.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    ASSERT_EQ(imported.project["zones"].size(), 4u);
    const Json& living = imported.Zone("0.01");
    EXPECT_EQ(living["name"], "Living room");
    EXPECT_EQ(living["id"], "0.01");
    // A rectangle profile placed at its centre, in a space placed 1 m east.
    ExpectPolygon(living["polygon"], {{1, 0}, {6, 0}, {6, 4}, {1, 4}, {1, 0}});
    // The middle of the outline above: (1 + 6) / 2 = 3.5 and (0 + 4) / 2 = 2.
    EXPECT_NEAR(living["position"][0].get<double>(), 3.5, 1e-9);
    EXPECT_NEAR(living["position"][1].get<double>(), 2.0, 1e-9);
    // A polyline in a space turned a quarter to the left: (x, y) lands at (10 - y, x).
    const Json& kitchen = imported.Zone("0.02");
    EXPECT_EQ(kitchen["name"], "Küche");
    // The space's own corner (4, 2) lands at (10 - 2, 4) = (8, 4). The shape is an L of 4 x 2 and
    // 2 x 1 m, 10 m2 together, which is also the net area expected of this room further down.
    ExpectPolygon(kitchen["polygon"], {{10, 0}, {10, 4}, {8, 4}, {8, 2}, {7, 2}, {7, 0}, {10, 0}});
    // No body: no outline, the position is the placement's.
    const Json& storage = imported.Zone("-1.01");
    // The key is missing altogether, not present with an empty ring, so a reader has to ask for it
    // with contains.
    EXPECT_FALSE(storage.contains("polygon"));
    EXPECT_EQ(storage["position"], Json::array({0.0, -5.0}));
    // The GlobalId is the zone's GUID, so that a second import names the same zones.
    EXPECT_EQ(living["guid"], GuidOfGlobalId("1bGq$k3Nn6PRz0fW0a9d1x"));
}

TEST(IfcImport, CategoriesTopIdsAndAreasByTheDefaultMapping) {
    Imported imported = Import(FixtureText("small-mm.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    // Distinct values in text order, numbered from 1; "CODE: Name" gives code and name; a space without
    // category property takes its LongName.
    EXPECT_EQ(imported.project["zoneCategories"],
              Json::parse(R"([{"index": 1, "code": "Bedroom", "name": "Bedroom"},
                              {"index": 2, "code": "KIT", "name": "Kitchen"},
                              {"index": 3, "code": "LIV", "name": "Living room"},
                              {"index": 4, "code": "STO", "name": "Storage"}])"));
    // A zone holds the index of its category, so 3 is the entry with code LIV above. A new value
    // in the fixture that sorts earlier would shift these numbers.
    EXPECT_EQ(imported.Zone("0.01")["category"], 3);
    EXPECT_EQ(imported.Zone("1.01")["category"], 1);
    // TOP IDs from IfcZone membership.
    EXPECT_EQ(imported.Zone("0.01")["params"]["stApartmentId"], "TOP 1");
    EXPECT_EQ(imported.Zone("0.02")["params"]["stApartmentId"], "TOP 1");
    EXPECT_EQ(imported.Zone("1.01")["params"]["stApartmentId"], "TOP 2");
    // A room without a TOP has no such parameter, rather than an empty one.
    EXPECT_FALSE(imported.Zone("-1.01")["params"].contains("stApartmentId"));
    // Distinct TOPs are counted, not rooms: three rooms have one, and two of them share TOP 1.
    EXPECT_EQ(imported.report.tops, 2u);
    // Gross to area0, net to area1..3, nothing to area4: from quantities, from properties, from a quantity
    // in its own unit (mm2), and from the outline where the space states none.
    EXPECT_EQ(imported.Zone("0.01")["areas"], Json::array({20.5, 20.0, 20.0, 20.0, 0.0}));
    // The 10.0 equals the drawn outline, but the gross of 10.5 can come from the file's values
    // alone.
    EXPECT_EQ(imported.Zone("0.02")["areas"], Json::array({10.5, 10.0, 10.0, 10.0, 0.0}));
    // This room has no body, so there is no outline to fall back on and both numbers must come
    // from the file.
    EXPECT_EQ(imported.Zone("-1.01")["areas"], Json::array({4.0, 3.8, 3.8, 3.8, 0.0}));
    // One outline has one area, so gross and net are the same 9.0 here. The note about it is
    // checked in the next test.
    EXPECT_EQ(imported.Zone("1.01")["areas"], Json::array({9.0, 9.0, 9.0, 9.0, 0.0}));
}

TEST(IfcImport, WhatASpaceLacksIsNotedWithItsPlace) {
    Imported imported = Import(FixtureText("small-mm.ifc"));
    ASSERT_TRUE(imported.ok) << imported.error;
    // The whole list is compared, with its order and wording. The cellar's notes come first
    // although its space stands later in the file than 1.01. The second note spells out the
    // sources tried for a TOP in their order, so a change to the default mapping has to be
    // followed here.
    std::vector<std::string> expected = {
        "small-mm.ifc:76 (#400) space -1.01: no footprint: no body (the space has no representation)",
        "small-mm.ifc:76 (#400) space -1.01: no TOP ID (tried unitZone, zone, "
        "PSet_Revit_Other.OccupancyZoneName~^Unit (\\S+), PSet_Revit_Other.OccupancyZoneName, "
        "Pset_SpaceCommon.Reference~^Unit (\\S+))",
        "small-mm.ifc:69 (#300) space 1.01: area0, area1, area2, area3 from its outline (extrusion), not "
        "from "
        "the file's values"};
    EXPECT_EQ(imported.report.notes, expected);
}

TEST(IfcImport, OfSeveralZonesTheFirstIsTheTop) {
    // Space 0.01 (#100) is added to the assignment that so far held 1.01 alone, whose zone is TOP
    // 2. It is then in both zones and keeps TOP 1.
    Imported imported =
        Import(Replaced(FixtureText("small-mm.ifc"), "(#300),$,#601)", "(#300,#100),$,#601)"));
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.Zone("0.01")["params"]["stApartmentId"], "TOP 1");
    EXPECT_TRUE(imported.Noted("(#100) space 0.01: assigned to 2 zones; the first is its TOP"));
}

TEST(IfcImport, MappingChoosesOtherSources) {
    // The settings start from the defaults and replace them for the targets they name: with top
    // set to a pattern on the number, zone membership no longer counts, and 0.02 turns from TOP 1
    // into 0.
    ImportMapping mapping = DefaultMapping();
    std::vector<std::string> seen;
    std::string problem;
    // The optional minus in the pattern keeps the cellar apart: -1.01 gives -1, where digits alone
    // would not match at the start of the number. The backslashes are doubled for C++, the pattern
    // itself reads \d and \. as usual.
    for (const char* setting : {"top=number~^(-?\\d+)\\.", "category=name", "area0=*.NetFloorArea",
                                "area0=outline", "area4=Pset_SpaceCommon.GrossPlannedArea"})
        ASSERT_TRUE(ApplySetting(setting, &mapping, &seen, &problem)) << problem;
    Imported imported = Import(FixtureText("small-mm.ifc"), mapping);
    ASSERT_TRUE(imported.ok) << imported.error;
    // A pattern's first group: the storey part of the number.
    EXPECT_EQ(imported.Zone("-1.01")["params"]["stApartmentId"], "-1");
    EXPECT_EQ(imported.Zone("0.02")["params"]["stApartmentId"], "0");
    // The storey parts -1, 0 and 1, as 0.01 and 0.02 share one.
    EXPECT_EQ(imported.report.tops, 3u);
    EXPECT_EQ(imported.project["zoneCategories"].size(), 4u); // the four names
    // area0 from any set's NetFloorArea, else the outline; area4 where the property is.
    EXPECT_EQ(imported.Zone("0.01")["areas"][0], 20.0);
    EXPECT_EQ(imported.Zone("0.02")["areas"][0], 10.0);
    EXPECT_EQ(imported.Zone("0.02")["areas"][4], 10.5);
    // A target none of whose sources has a value gets 0 and a note, and the import goes on.
    EXPECT_EQ(imported.Zone("0.01")["areas"][4], 0.0);
    EXPECT_TRUE(imported.Noted("space 0.01: no area4 (tried Pset_SpaceCommon.GrossPlannedArea): 0 is taken"));
}

TEST(IfcImport, UnitsOfLengthAndArea) {
    // A livingMaxX of 0 marks the case that must be refused; its livingArea0 is not looked at.
    struct Case {
        const char* units; // replaces the fixture's #1 and #2
        double livingArea0;
        double livingMaxX; // the rectangle's east edge, 6 m in millimetres
    };
    // The fixture's numbers stay and their units change. A prefix on SQUARE_METRE belongs to the
    // metre before it is squared, so milli gives 1e-6 and 20.5 becomes 20.5e-6 m2. In feet the
    // east edge at 6000 lands at 6000 * 0.3048 = 1828.8 m. The foot's definition also refers to
    // instances that follow it, so references have to be resolved whatever the order of the lines.
    const Case cases[] = {
        {"#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n#2=IFCSIUNIT(*,.AREAUNIT.,.MILLI.,.SQUARE_METRE.);",
         20.5e-6, 6.0},
        {"#1=IFCSIUNIT(*,.LENGTHUNIT.,.CENTI.,.METRE.);\n#2=IFCSIUNIT(*,.AREAUNIT.,.CENTI.,.METRE.);", 0, 0},
        {"#1=IFCCONVERSIONBASEDUNIT(#9,.LENGTHUNIT.,'FOOT',#8);\n#8=IFCMEASUREWITHUNIT(IFCLENGTHMEASURE(0."
         "3048),#7);\n"
         "#7=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n#9=IFCDIMENSIONALEXPONENTS(1,0,0,0,0,0,0);\n"
         "#2=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);",
         20.5, 6000 * 0.3048},
    };
    std::string fixture = FixtureText("small-mm.ifc");
    // Both lines with the break between them, exactly as in the fixture, as they are replaced in
    // one go.
    const std::string original =
        "#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n#2=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);";
    for (const Case& c : cases) {
        Imported imported = Import(Replaced(fixture, original, c.units));
        if (c.livingMaxX == 0) { // an area unit that is no area
            EXPECT_FALSE(imported.ok);
            EXPECT_EQ(imported.error, "small-mm.ifc:10 (#2): expected the SI unit SQUARE_METRE");
            continue;
        }
        ASSERT_TRUE(imported.ok) << imported.error;
        // The smallest area expected here is 20.5e-6, so the tolerance has to lie far below the
        // usual 1e-9 m of the lengths to say much about it.
        EXPECT_NEAR(imported.Zone("0.01")["areas"][0].get<double>(), c.livingArea0, 1e-12) << c.units;
        // Corner 1 of the ring is the south-east one, (6, 0) in the unaltered fixture.
        EXPECT_NEAR(imported.Zone("0.01")["polygon"][1][0].get<double>(), c.livingMaxX, 1e-9) << c.units;
    }
}

TEST(IfcImport, RefusesFilesItCannotRead) {
    // A null error means that the wording is left open and just the file name at its start is
    // checked.
    struct Case {
        std::string text;
        const char* error;
    };
    std::string fixture = FixtureText("small-mm.ifc");
    // The cases go from the header through the units to a text cut in half. Where that cut falls
    // depends on the fixture's size, so its message is not fixed.
    const Case cases[] = {
        {Replaced(fixture, "FILE_SCHEMA(('IFC4'));", "FILE_SCHEMA(('AP214'));"),
         "small-mm.ifc: schema AP214 is not read (IFC2X3, IFC4 and IFC4X3 are, with their corrigenda and "
         "addenda)"},
        {Replaced(fixture, "FILE_SCHEMA(('IFC4'));\n", ""),
         "small-mm.ifc: the header names no schema (FILE_SCHEMA)"},
        {Replaced(fixture, ".MILLI.,.METRE.", ".MILLIS.,.METRE."),
         "small-mm.ifc:9 (#1): unknown unit prefix .MILLIS."},
        {Replaced(fixture, "#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);",
                  "#1=IFCCONTEXTDEPENDENTUNIT(*,.LENGTHUNIT.,'storey');"),
         "small-mm.ifc:9 (#1): a length or area unit of type IFCCONTEXTDEPENDENTUNIT is not read"},
        {fixture.substr(0, fixture.size() / 2), nullptr},
    };
    for (const Case& c : cases) {
        Imported imported = Import(c.text);
        EXPECT_FALSE(imported.ok);
        if (c.error != nullptr) {
            EXPECT_EQ(imported.error, c.error);
        }
        // Finding the name at position 0 means that the message starts with it, which holds for
        // the errors with a line as well as for those about the whole file.
        EXPECT_EQ(imported.error.rfind("small-mm.ifc:", 0), 0u) << imported.error;
    }
}

TEST(IfcImport, ABrokenBodyCostsOnlyItsFootprint) {
    std::string fixture = FixtureText("small-mm.ifc");
    struct Case {
        std::string from, to;
        const char* note;
    };
    // Each case spoils one instance and names the room it belongs to. The polyline of the third
    // lists three points, but the last repeats the first and two corners remain. The fourth places
    // an instance relative to itself, which has to be noticed on the way up the chain, as
    // following it would not end.
    const Case cases[] = {
        {"#107=IFCEXTRUDEDAREASOLID(#106,$,#13,2600.);", "#107=IFCEXTRUDEDAREASOLID(#106,$,#14,2600.);",
         "space 0.01: no footprint: extruded solid #107 is a slanted profile extruded sideways"},
        {"#106=IFCRECTANGLEPROFILEDEF(.AREA.,$,#105,5000.,4000.);",
         "#106=IFCRECTANGLEPROFILEDEF(.AREA.,$,#105,$,4000.);",
         "space 0.01: no footprint: rectangle profile #106 has no dimensions"},
        {"#210=IFCPOLYLINE((#204,#205,#206,#207,#208,#209,#204));", "#210=IFCPOLYLINE((#204,#205,#204));",
         "space 0.02: no footprint: profile #211 has fewer than three corners"},
        {"#301=IFCLOCALPLACEMENT(#33,#11);", "#301=IFCLOCALPLACEMENT(#301,#11);",
         "space 1.01: its placement cannot be read: placement #301 is placed relative to itself"},
    };
    for (const Case& c : cases) {
        Imported imported = Import(Replaced(fixture, c.from, c.to));
        ASSERT_TRUE(imported.ok) << imported.error;
        EXPECT_TRUE(imported.Noted(c.note)) << c.note << "\n"
                                            << ::testing::PrintToString(imported.report.notes);
        // The spoilt room stays a zone, so the count does not change.
        EXPECT_EQ(imported.project["zones"].size(), 4u);
    }
}

// A GlobalId has 22 characters of 6 bits, 132 bits for the 128 of a GUID, so the first character
// may be 0 to 3 at most. The digit 1 in the last place but one counts 64, which is the 40 at the
// end of the third GUID. A wrong length or a character outside the alphabet gives an empty string,
// as does a first character of 4.
TEST(IfcImport, GlobalIdsAreGuids) {
    EXPECT_EQ(GuidOfGlobalId("0000000000000000000000"), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(GuidOfGlobalId("3$$$$$$$$$$$$$$$$$$$$$"), "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
    EXPECT_EQ(GuidOfGlobalId("0000000000000000000010"), "00000000-0000-0000-0000-000000000040");
    EXPECT_EQ(GuidOfGlobalId("4000000000000000000000"), ""); // more than 128 bits
    EXPECT_EQ(GuidOfGlobalId("short"), "");
    EXPECT_EQ(GuidOfGlobalId("000000000000000000000!"), "");
    // Written and read back: the form BCF components and the export name rooms by.
    for (const char* guid :
         {"00000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
          "11111111-1111-4111-8111-111111111111", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}) {
        // The GUIDs come back in upper case with hyphens, which is why the list above is written
        // that way.
        const std::string id = GlobalIdOfGuid(guid);
        ASSERT_EQ(id.size(), 22u) << guid;
        EXPECT_EQ(GuidOfGlobalId(id), guid);
    }
    // Braces and lower case are accepted on the way in and make no difference to the id.
    EXPECT_EQ(GlobalIdOfGuid("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"),
              GlobalIdOfGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
    EXPECT_EQ(GlobalIdOfGuid("not a guid"), "");
}
