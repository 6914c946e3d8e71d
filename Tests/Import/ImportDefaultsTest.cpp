// ImportDefaultsTest.cpp - the defaults and edge cases real IFC files hit: per-room references as TOPs,
// buildings at national-grid coordinates, net-only areas, ground floors below ±0, files exported before,
// invalid GlobalIds, storeys of several levels, dangling references, tessellations too far out, text in
// Windows-1252, constant TOPs and LongName categories. Each on a small file written for it.
#include "IfcBuildingFile.hpp"
#include "IfcExport.hpp"
#include "IfcImport.hpp"
#include "Support/ImportedIfc.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Headless::Ifc;
using Headless::Ifc::Testing::IfcBuildingFile;
using Json = nlohmann::ordered_json;

namespace {

using Imported = Support::ImportedIfc;

// The settings are applied to the default mapping in the order given. A setting that cannot be
// read is recorded as a failure, and the import still runs. The name t.ifc is what the expected
// notes begin with.
Imported Import(const std::string& text, const std::vector<std::string>& settings = {}) {
    ImportMapping mapping = DefaultMapping();
    std::vector<std::string> seen;
    std::string problem;
    for (const std::string& setting : settings)
        EXPECT_TRUE(ApplySetting(setting, &mapping, &seen, &problem)) << problem;
    return Support::ImportText(text, "t.ifc", mapping);
}

// An empty string stands for a room without a TOP. The key is asked for first because reading a
// missing one from a const Json is undefined.
std::string Top(const Json& zone) {
    return zone["params"].contains("stApartmentId") ? zone["params"]["stApartmentId"].get<std::string>() : "";
}

} // namespace

TEST(ImportDefaults, PerRoomReferencesAreNoTopsAndAMappingThatMakesThemSoIsQuestioned) {
    IfcBuildingFile f;
    int storey = f.Storey("Level 1", 0.0);
    // The references go to the rooms by position and do not match their numbers: A100 gets "Living
    // Room A102" and A103 gets "Unit 7", from which the default pattern takes the 7.
    const char* references[] = {"Living Room A102", "Foyer A101", "Kitchen A103", "Unit 7"};
    for (int i = 0; i < 4; ++i) {
        // Rooms are 4 m wide by default, so steps of 5 m keep them apart.
        int space = f.Space("A10" + std::to_string(i), "Room", storey, 5.0 * i, 0, 0);
        f.Labels(space, "Pset_SpaceCommon", {{"Reference", references[i]}});
    }
    Imported imported = Import(f.Text());
    ASSERT_TRUE(imported.ok) << imported.error;
    // A type reference is no unit; only "Unit ..." names one.
    EXPECT_EQ(Top(imported.Zone("A100")), "");
    EXPECT_EQ(Top(imported.Zone("A103")), "7");
    EXPECT_EQ(imported.report.tops, 1u);
    EXPECT_FALSE(imported.Noted("check the mapping")) << imported.Notes();

    // Without the pattern the whole reference is the TOP, and four different texts make four TOPs
    // of one room each. The import still succeeds; the note asks about it.
    Imported perRoom = Import(f.Text(), {"top=Pset_SpaceCommon.Reference"});
    EXPECT_EQ(perRoom.report.tops, 4u);
    EXPECT_TRUE(perRoom.Noted("t.ifc: storey Level 1: each of its 4 rooms is a TOP of its own (from "
                              "Pset_SpaceCommon.Reference); check the mapping"))
        << perRoom.Notes();
}

TEST(ImportDefaults, ConstantTopAndLongNameCategories) {
    IfcBuildingFile f;
    int storey = f.Storey("EG", 0.0);
    f.Space("1", "Wohnen", storey, 0, 0, 0);
    f.Space("2", "Küche", storey, 5, 0, 0);
    f.Space("3", "Wohnen", storey, 10, 0, 0);
    // A constant is the same for each room, so three rooms make one TOP and the question about
    // rooms that are TOPs of their own does not come up.
    Imported imported = Import(f.Text(), {"top=const:Haus"});
    ASSERT_TRUE(imported.ok) << imported.error;
    for (const char* number : {"1", "2", "3"})
        EXPECT_EQ(Top(imported.Zone(number)), "Haus");
    EXPECT_EQ(imported.report.tops, 1u);
    EXPECT_FALSE(imported.Noted("check the mapping"));
    // Without category properties, the room kinds are the LongNames.
    EXPECT_EQ(imported.report.categories, 2u);
    EXPECT_EQ(imported.Zone("1")["category"], imported.Zone("3")["category"]);
    std::string problem;
    ValueSource source;
    // A constant needs a text after the colon.
    EXPECT_FALSE(ParseSource("const:", &source, &problem));
}

// A building at UTM coordinates (500 km east, 5,500 km north) keeps its outlines, areas and stamp points to
// the millimetre; so does one on a national grid (155/463 km), and through a footprint of faces.
TEST(ImportDefaults, BuildingsAtRealCoordinatesKeepTheirCentroids) {
    // Products of such coordinates reach about 2.75e12, where neighbouring doubles lie some 0.0005
    // apart. Areas and centroids summed from them directly could miss the 1e-6 asked for below, so
    // a change to that arithmetic has to keep the numbers small, for instance by working from a
    // corner of the room.
    const std::pair<double, double> places[] = {{500000.25, 5500000.75}, {155000.5, 463000.5}, {1e5, 0}};
    for (const auto& [east, north] : places) {
        IfcBuildingFile f;
        int storey = f.Storey("Level 1", 0.0);
        f.Space("R1", "Room", storey, east, north, 0, 7.3, 4.1);
        Imported imported = Import(f.Text());
        ASSERT_TRUE(imported.ok) << imported.error;
        const Json& zone = imported.Zone("R1");
        // The corner plus half the room: 7.3 / 2 = 3.65 and 4.1 / 2 = 2.05.
        EXPECT_NEAR(zone["position"][0].get<double>(), east + 3.65, 1e-6) << east;
        EXPECT_NEAR(zone["position"][1].get<double>(), north + 2.05, 1e-6) << north;
        EXPECT_NEAR(zone["areas"][0].get<double>(), 7.3 * 4.1, 1e-6);
    }
    // Faces seen from above, united on the polygon library's grid, far out too.
    IfcBuildingFile f;
    int storey = f.Storey("Level 1", 0.0);
    // This room is a placeholder at the origin. Its line is rewritten below to use the faces and
    // the world's placement.
    int space = f.Space("F1", "Faces", storey, 0, 0, 0);
    std::string text = f.Text();
    const std::string e = "500000.", n = "5500000.";
    // Two triangles that share a diagonal cover 4 x 5 m; the point indices start at 1. The numbers
    // from #900 on lie far above those the builder has given out.
    std::string faces = "#900=IFCCARTESIANPOINTLIST3D(((" + e + "," + n + ",0.),(500004.," + n +
                        ",0.),(500004.," + "5500005.,0.),(" + e +
                        ",5500005.,0.)));\n"
                        "#901=IFCTRIANGULATEDFACESET(#900,$,$,((1,2,3),(1,3,4)),$);\n"
                        "#902=IFCSHAPEREPRESENTATION($,'Body','Tessellation',(#901));\n"
                        "#903=IFCPRODUCTDEFINITIONSHAPE($,$,(#902));\n";
    // The header closes with ENDSEC too, so the longer pattern is needed to find the end of the
    // data. The space refers to these lines although they come after it.
    text.insert(text.find("ENDSEC;\nEND-ISO"), faces);
    std::string spaceLine = "#" + std::to_string(space) + "=IFCSPACE(";
    std::size_t at = text.find(spaceLine);
    ASSERT_NE(at, std::string::npos);
    // In a space's line the first ",#" leads to the placement and the second to the shape. The + 2
    // steps past the first so that the inner result is not found again.
    std::size_t shape = text.find(",#", text.find(",#", at) + 2); // the Representation after the placement
    // The shape is replaced before the placement, because its offset was measured in the text as
    // it is now and a shorter placement number would shift it.
    text.replace(shape + 2, text.find(',', shape + 2) - shape - 2, "903");
    // The space's placement is the world's: the points are where they stand.
    text.replace(text.find(",#", at) + 2, text.find(',', text.find(",#", at) + 2) - text.find(",#", at) - 2,
                 "8");
    Imported imported = Import(text);
    ASSERT_TRUE(imported.ok) << imported.error;
    const Json& zone = imported.Zone("F1");
    // The middle of the united faces: 500000 + 4 / 2 and 5500000 + 5 / 2. The area of 20 m2 means
    // that both triangles were counted, and neither twice.
    EXPECT_NEAR(zone["position"][0].get<double>(), 500002.0, 1e-6) << zone.dump();
    EXPECT_NEAR(zone["position"][1].get<double>(), 5500002.5, 1e-6);
    EXPECT_NEAR(zone["areas"][0].get<double>(), 20.0, 1e-6);
}

TEST(ImportDefaults, ANetAreaAloneIsTheGrossToo) {
    IfcBuildingFile f;
    int storey = f.Storey("Level 1", 0.0);
    // The drawn area differs slightly from the 53.24 stated below, so the result shows which of
    // the two was taken.
    int space = f.Space("R1", "Room", storey, 0, 0, 0, 7.3, 7.29296); // 53.23861 m2 drawn
    f.Areas(space, {{"NetFloorArea", 53.24}});
    Imported imported = Import(f.Text());
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.Zone("R1")["areas"], Json::array({53.24, 53.24, 53.24, 53.24, 0.0}));
    EXPECT_TRUE(
        imported.Noted("space R1: area0 is its net area (Qto_SpaceBaseQuantities.NetFloorArea): the file "
                       "gives no gross area"))
        << imported.Notes();
    // The parameter is absent because no area was measured from the outline, although the room has
    // one.
    EXPECT_FALSE(imported.Zone("R1")["params"].contains("stAreasFromOutline"));
    // The report names the net quantity as the source of area0 as well, so the substitution can be
    // traced there too.
    EXPECT_EQ(imported.report.areaSources[0].sources[0], "Qto_SpaceBaseQuantities.NetFloorArea");
}

TEST(ImportDefaults, TheStoreyNearestZeroIsTheGroundFloor) {
    struct Case {
        // The two lists go together by position and need not be sorted: 1.2, 4.2 and -2.8 give 0,
        // 1 and -1, as 1.2 is nearer to zero than -2.8. With -6 and -3 the upper one is the ground
        // floor, though nothing stands at or above zero.
        std::vector<double> elevations;
        std::vector<int> stories;
    };
    const Case cases[] = {
        {{-3.0, -0.2, 2.8}, {-1, 0, 1}}, {{-0.2}, {0}},
        {{-6.0, -3.0}, {-1, 0}},         {{1.2, 4.2, -2.8}, {0, 1, -1}},
        {{0.0, 3.0, -2.8}, {0, 1, -1}},
    };
    for (const Case& c : cases) {
        IfcBuildingFile f;
        std::vector<int> storeys;
        for (std::size_t i = 0; i < c.elevations.size(); ++i) {
            storeys.push_back(f.Storey("S" + std::to_string(i), c.elevations[i]));
            // The room stands at its storey's height. Left at 0 it could count as a level of its
            // own and move the numbers, as a later test shows.
            f.Space("R" + std::to_string(i), "Room", storeys.back(), 0, 0, c.elevations[i]);
        }
        Imported imported = Import(f.Text());
        ASSERT_TRUE(imported.ok) << imported.error;
        for (std::size_t i = 0; i < c.elevations.size(); ++i)
            EXPECT_EQ(imported.Zone("R" + std::to_string(i))["story"], c.stories[i]) << c.elevations[i];
    }
    // A storey the file calls its entrance level is the ground floor, above a souterrain at ±0.
    IfcBuildingFile f;
    // By distance from zero the souterrain would be story 0, so the result below depends on the
    // property alone.
    const int souterrain = f.Storey("Souterrain", 0.0), entrance = f.Storey("Hochparterre", 1.4);
    f.Space("S", "Room", souterrain, 0, 0, 0);
    f.Space("H", "Room", entrance, 0, 0, 1.4);
    // Written by hand because Labels writes its values as IFCLABEL and attaches them to spaces,
    // while this is a boolean on a storey. The letter E in the ids is none of the builder's own
    // kinds, so they cannot collide.
    const int value = f.Add("IFCPROPERTYSINGLEVALUE('EntranceLevel',$,IFCBOOLEAN(.T.),$)");
    const int set = f.Add("IFCPROPERTYSET('0000000000000000000E01',$,'Pset_BuildingStoreyCommon',$,(#" +
                          std::to_string(value) + "))");
    f.Add("IFCRELDEFINESBYPROPERTIES('0000000000000000000E02',$,$,$,(#" + std::to_string(entrance) + "),#" +
          std::to_string(set) + ")");
    Imported imported = Import(f.Text());
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.Zone("S")["story"], -1);
    EXPECT_EQ(imported.Zone("H")["story"], 0);
}

// A file with zones of its own (fire compartments) exported twice and imported again: one set of unit
// zones, the file's zones untouched, the units as stamped.
TEST(ImportDefaults, ExportReplacesItsOwnZonesAndLeavesTheFilesAlone) {
    IfcBuildingFile f;
    int storey = f.Storey("Level 1", 0.0);
    int a = f.Space("A1", "Room", storey, 0, 0, 0), b = f.Space("B1", "Room", storey, 5, 0, 0);
    f.Zone("Fire compartment 1", {a, b});
    const std::string original = f.Text();
    Imported first = Import(original, {"top=number~^([AB])"});
    ASSERT_TRUE(first.ok) << first.error;
    // A unit of one room, named by the GUID it has in the import that is passed. The second export
    // takes them from the re-imported file, so the GUIDs must have survived the first.
    auto unit = [&](const Imported& imported, const std::string& number, const std::string& top) {
        UnitResult result;
        result.top = top;
        result.spaceGuids = {imported.Zone(number)["guid"].get<std::string>()};
        result.stamped = true;
        result.lines = {{"Room", 20.0}};
        return result;
    };
    std::string once, twice, error;
    std::vector<std::string> notes;
    std::size_t zones = 0;
    ASSERT_TRUE(ExportIfcText(original, "t.ifc", {unit(first, "A1", "A"), unit(first, "B1", "B")}, &once,
                              &notes, &error, &zones))
        << error;
    // Here zones counts the units written, and the file's fire compartment is not among them.
    EXPECT_EQ(zones, 2u);
    Imported again = Import(once);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(Top(again.Zone("A1")), "A"); // the unit zone, not the fire compartment
    EXPECT_EQ(Top(again.Zone("B1")), "B");
    // Both rooms now lie in two zones, but the unit's zone is tried first as a source of its own,
    // so there is nothing ambiguous to note.
    EXPECT_FALSE(again.Noted("zones; the first is its TOP")) << again.Notes();
    // Asked to, the re-import ignores its own zones.
    EXPECT_EQ(Top(Import(once, {"top=zone"}).Zone("A1")), "Fire compartment 1");

    // Exported again with other units: the earlier ones are replaced, the file's own stay byte for byte.
    ASSERT_TRUE(ExportIfcText(once, "t.ifc", {unit(again, "A1", "TOP 1")}, &twice, &notes, &error, &zones))
        << error;
    // The search moves on by one character after a hit, so overlapping occurrences would count
    // too.
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // The first export wrote two units and the second one, so a count of 3 would mean that the
    // earlier ones had been left standing.
    EXPECT_EQ(count(twice, "'Flatcard unit'"), 1u);
    EXPECT_EQ(count(twice, "Flatcard_UnitAreas"), 1u);
    EXPECT_EQ(count(twice, "/* Units written by Flatcard"), 1u);
    EXPECT_EQ(count(twice, "'Fire compartment 1'"), 1u);
    // From the start of the file to the end of its data. The comparison below asks for this very
    // beginning, so the exporter may add its lines after it but must not renumber or reformat what
    // is there, header included.
    const std::string data = original.substr(0, original.find("ENDSEC;\nEND-ISO"));
    EXPECT_EQ(twice.compare(0, data.size(), data), 0); // every original instance as it was
    Imported third = Import(twice);
    ASSERT_TRUE(third.ok) << third.error;
    EXPECT_EQ(Top(third.Zone("A1")), "TOP 1");
    // Its unit B is gone with the first export's zones, and the room falls back to the zone the
    // file itself gives it.
    EXPECT_EQ(Top(third.Zone("B1")), "Fire compartment 1");
}

TEST(ImportDefaults, InvalidGlobalIdsAreReportedAndMatchedByInstance) {
    IfcBuildingFile f;
    int storey = f.Storey("Level 1", 0.0);
    f.Space("R1", "Room", storey, 0, 0, 0, 4, 5, "Z0000000000000000000S1"); // 'Z' is above '3'
    f.Space("R2", "Room", storey, 5, 0, 0, 4, 5, "0000000000000000000S02");
    f.Space("R3", "Room", storey, 10, 0, 0, 4, 5, "0000000000000000000S02"); // another's
    const std::string text = f.Text();
    Imported imported = Import(text);
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_TRUE(imported.Noted("space R1: its GlobalId \"Z0000000000000000000S1\" is none"))
        << imported.Notes();
    EXPECT_TRUE(imported.Noted("space R3: its GlobalId 0000000000000000000S02 is another space's too"));
    // A room whose id is invalid or taken still needs a GUID to be named by. It gets one of the
    // usual 36 characters, and for R3 one that differs from R2's.
    std::string guid1 = imported.Zone("R1")["guid"], guid3 = imported.Zone("R3")["guid"];
    EXPECT_EQ(guid1.size(), 36u);
    EXPECT_NE(guid3, imported.Zone("R2")["guid"].get<std::string>());
    // The same text must give the same GUID again. The export below receives the text and these
    // GUIDs and has to find the rooms by them; a random GUID would match none.
    EXPECT_EQ(Import(text).Zone("R1")["guid"], guid1); // the same at every reading
    UnitResult unit;
    unit.top = "1";
    unit.spaceGuids = {guid1, guid3};
    std::string out, error;
    std::vector<std::string> notes;
    std::size_t zones = 0;
    ASSERT_TRUE(ExportIfcText(text, "t.ifc", {unit}, &out, &notes, &error, &zones)) << error;
    // Two rooms in one unit make one zone.
    EXPECT_EQ(zones, 1u);
    // No notes means that both rooms were found, although the GUIDs are not what the file has
    // written.
    EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(notes);
    EXPECT_EQ(Top(Import(out).Zone("R3")), "1");
    // A unit none of whose rooms is a space writes nothing and is not counted.
    unit.spaceGuids = {"00000000-0000-0000-0000-000000000000"};
    // The export succeeds even so, and the count from the call before is overwritten with 0.
    ASSERT_TRUE(ExportIfcText(text, "t.ifc", {unit}, &out, &notes, &error, &zones)) << error;
    EXPECT_EQ(zones, 0u);
}

TEST(ImportDefaults, SpacesOfSeveralLevelsOnOneStoreyAreStoriesOfTheirOwn) {
    IfcBuildingFile f;
    int eg = f.Storey("Erdgeschoss", 0.0);
    // The four rooms of this storey form three levels: -2.8 alone, 0.0 with 0.4, and 3.0 alone.
    // The level at the storey's own elevation keeps the plain name, and the others get their
    // height added to it.
    f.Space("K1", "Keller", eg, 0, 0, -2.8);
    f.Space("E1", "Wohnen", eg, 0, 0, 0.0);
    f.Space("E2", "Flur", eg, 5, 0, 0.4); // a split level stays on its floor
    f.Space("O1", "Schlafen", eg, 0, 0, 3.0);
    int og = f.Storey("Obergeschoss", 6.0);
    f.Space("D1", "Dach", og, 0, 0, 6.0);
    Imported imported = Import(f.Text());
    ASSERT_TRUE(imported.ok) << imported.error;
    const Json& stories = imported.project["stories"];
    // Two storeys in the file become four stories, listed from the lowest up.
    ASSERT_EQ(stories.size(), 4u) << stories.dump();
    EXPECT_EQ(stories[0]["name"], "Erdgeschoss at -2.80 m");
    EXPECT_EQ(stories[1]["name"], "Erdgeschoss");
    EXPECT_EQ(stories[2]["name"], "Erdgeschoss at +3.00 m");
    EXPECT_EQ(stories[3]["name"], "Obergeschoss");
    EXPECT_EQ(imported.Zone("K1")["story"], -1);
    EXPECT_EQ(imported.Zone("E1")["story"], 0);
    EXPECT_EQ(imported.Zone("E2")["story"], 0);
    EXPECT_EQ(imported.Zone("O1")["story"], 1);
    // The extra level at +3.00 takes index 1, so the file's second storey moves up to 2.
    EXPECT_EQ(imported.Zone("D1")["story"], 2);
    EXPECT_TRUE(
        imported.Noted("t.ifc: storey Erdgeschoss: its spaces stand at 3 levels apart; those at -2.80 m "
                       "(1 spaces), +3.00 m (1 spaces) are stories of their own"))
        << imported.Notes();
}

TEST(ImportDefaults, ADanglingReferenceRefusesOnlyWhereTheBuildingNeedsIt) {
    IfcBuildingFile f;
    int storey = f.Storey("Level 1", 0.0);
    f.Space("R1", "Room", storey, 0, 0, 0);
    // The window style refers to #999 and the relation below to #998, neither of which exists.
    // That makes the two instances the note counts, while it quotes the first one it met.
    int style = f.Add(
        "IFCWINDOWSTYLE('0000000000000000000W01',$,'W',$,$,(#999),$,$,.NOTDEFINED.,.NOTDEFINED.,.F.,.F.)");
    f.Add("IFCRELDEFINESBYTYPE('0000000000000000000T01',$,$,$,(#998),#" + std::to_string(style) + ")");
    Imported imported = Import(f.Text());
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_TRUE(
        imported.Noted("(#" + std::to_string(style) +
                       "): refers to #999, which the file does not have (2 instances refer to what is "
                       "missing; none of it is what the storeys and spaces need)"))
        << imported.Notes();
    // The room is read as if the gap were not there.
    EXPECT_EQ(imported.report.spaces, 1u);
    // A space's property set naming a property the file lacks is what the building needs.
    IfcBuildingFile g;
    int s2 = g.Space("R1", "Room", g.Storey("Level 1", 0.0), 0, 0, 0);
    // The same kind of gap, but in a property set that is attached to a space. What it held might
    // be an area or a TOP, and now the whole file is refused with the instance and the missing
    // number.
    int set = g.Add("IFCPROPERTYSET('0000000000000000000P09',$,'Pset_SpaceCommon',$,(#997))");
    g.Add("IFCRELDEFINESBYPROPERTIES('0000000000000000000R09',$,$,$,(#" + std::to_string(s2) + "),#" +
          std::to_string(set) + ")");
    Imported refused = Import(g.Text());
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(
        refused.error.find("(#" + std::to_string(set) + "): refers to #997, which the file does not have"),
        std::string::npos)
        << refused.error;
}

TEST(ImportDefaults, ATessellationTooFarOutSaysSo) {
    IfcBuildingFile f;
    int space = f.Space("R1", "Room", f.Storey("Level 1", 0.0), 0, 0, 0);
    std::string text = f.Text();
    // The points lie at 2E7, twenty thousand kilometres out, where the 5,500 km of the earlier
    // test are still read. The shape also has a bounding box beside its body, to show which of the
    // two the note talks about.
    const std::string faces = "#900=IFCCARTESIANPOINTLIST3D(((2E7,0.,0.),(2.00001E7,0.,0.),(2E7,5.,0.)));\n"
                              "#901=IFCTRIANGULATEDFACESET(#900,$,$,((1,2,3)),$);\n"
                              "#902=IFCSHAPEREPRESENTATION($,'Body','Tessellation',(#901));\n"
                              "#903=IFCCARTESIANPOINT((0.,0.,0.));\n"
                              "#904=IFCBOUNDINGBOX(#903,1.,1.,1.);\n"
                              "#905=IFCSHAPEREPRESENTATION($,'Box','BoundingBox',(#904));\n"
                              "#906=IFCPRODUCTDEFINITIONSHAPE($,$,(#902,#905));\n";
    text.insert(text.find("ENDSEC;\nEND-ISO"), faces);
    std::size_t at = text.find("#" + std::to_string(space) + "=IFCSPACE(");
    // The same step past the placement as in the test of the real coordinates. The placement
    // itself can stay here, since the room stands at the origin.
    std::size_t shape = text.find(",#", text.find(",#", at) + 2);
    text.replace(shape + 2, text.find(',', shape + 2) - shape - 2, "906");
    Imported imported = Import(text);
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_TRUE(imported.Noted("space R1: no footprint: the faces of #901")) << imported.Notes();
    // The faces are the reason for the missing outline, and a remark on the box would hide that.
    EXPECT_FALSE(imported.Noted("IFCBOUNDINGBOX")) << imported.Notes();
}

TEST(ImportDefaults, Windows1252TextAndReadableErrors) {
    IfcBuildingFile f;
    // The bytes are not valid UTF-8, which is what sets off the reading as Windows-1252: \x80 is
    // the euro sign, \x96 a dash, \x84 and \x93 quotation marks and \xE9 an accented e. A hex
    // escape in C++ swallows the hex digits that follow it, so the character after each must not
    // be one.
    f.Space("R1", "Preis \x80 \x96 \x84gut\x93 Caf\xE9", f.Storey("Level 1", 0.0), 0, 0, 0);
    Imported imported = Import(f.Text());
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(imported.Zone("R1")["name"],
              "Preis \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Egut\xE2\x80\x9C Caf\xC3\xA9");
    EXPECT_TRUE(imported.Noted("they are read as Windows-1252")) << imported.Notes();
    // A control byte in what a message quotes is shown, not sent to the terminal.
    std::string broken = f.Text();
    // The 3 is the length of "#1=", so the bytes land where the type name of the first instance
    // should begin. They are the sequence that clears a terminal.
    broken.insert(broken.find("#1=") + 3, "\x1B[2J");
    Imported refused = Import(broken);
    ASSERT_FALSE(refused.ok);
    // The message holds the escape as four readable characters, backslash, x, 1 and B, and the
    // line below makes sure that the raw byte is not in it as well.
    EXPECT_NE(refused.error.find("\\x1B[2J"), std::string::npos) << refused.error;
    EXPECT_EQ(refused.error.find('\x1B'), std::string::npos);
}
