// Ifc43Test.cpp - IFC 4.3 (IFC4X3_ADD2) read as IFC4 is: storeys, spaces, zones, quantities and property
// sets of a house written as current tools write it, with a map conversion; its export stays 4.3; the
// drafts of 4.3 are refused with the reason.
#include "IfcExport.hpp"
#include "IfcImport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Headless::Ifc;
using Json = nlohmann::ordered_json;

namespace {

// The binary mode hands the fixture's bytes to the importer as they stand in the file. A file that
// cannot be opened gives an empty text here and no error, so the failure shows up later, in the
// import.
std::string House() {
    std::ifstream in(std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/house-4x3.ifc", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace

TEST(Ifc43, AHouseImportsWithItsStoreysSpacesZonesAndAreas) {
    Json project;
    ImportReport report;
    std::string error;
    ASSERT_TRUE(ImportIfcText(House(), "house-4x3.ifc", DefaultMapping(), &project, &report, &error))
        << error;
    // An ordered_json compares its keys in the order they were put in, so index, name and level
    // must be written in this order, with no further key beside them.
    EXPECT_EQ(project["stories"], Json::parse(R"([{"index": 0, "name": "Erdgeschoss", "level": 0.0},
                                                  {"index": 1, "name": "Obergeschoss", "level": 2.95}])"));
    struct Expected {
        const char* number;
        int story;
        const char* top;
        double gross, net, x, y;
    };
    const Expected rooms[] = {{"0.01", 0, "W1", 30.0, 29.4, 3.0, 2.5},
                              {"0.02", 0, "W1", 7.5, 7.2, 7.5, 1.25},
                              {"1.01", 1, "W2", 18.0, 17.55, 2.0, 2.25},
                              {"1.02", 1, "W2", 12.0, 11.7, 6.0, 1.5}};
    ASSERT_EQ(project["zones"].size(), 4u);
    // The rooms are looked up by number, so the order of the zones is free. With the count of four
    // above, finding these four also means that there is no other.
    for (const Expected& room : rooms) {
        const Json* zone = nullptr;
        for (const Json& z : project["zones"])
            if (z["number"] == room.number) zone = &z;
        // This has to be an ASSERT, as the lines below dereference the pointer.
        ASSERT_NE(zone, nullptr) << room.number;
        EXPECT_EQ((*zone)["story"], room.story) << room.number;
        EXPECT_EQ((*zone)["params"]["stApartmentId"], room.top) << room.number;
        // Gross goes to area0, net to area1 to area3 and nothing to area4: room 0.01 gives [30.0,
        // 29.4, 29.4, 29.4, 0.0]. The values must match exactly, while the position has a
        // tolerance.
        EXPECT_EQ((*zone)["areas"], Json::array({room.gross, room.net, room.net, room.net, 0.0}))
            << room.number;
        EXPECT_NEAR((*zone)["position"][0].get<double>(), room.x, 1e-9) << room.number;
        EXPECT_NEAR((*zone)["position"][1].get<double>(), room.y, 1e-9) << room.number;
        EXPECT_TRUE((*zone).contains("polygon")) << room.number;
    }
    EXPECT_EQ(report.categories, 2u);
    EXPECT_TRUE(report.notes.empty()) << ::testing::PrintToString(report.notes);
}

TEST(Ifc43, TheExportIsWrittenInTheFilesOwnSchema) {
    const std::string text = House();
    Json project;
    ImportReport report;
    std::string error, out;
    ASSERT_TRUE(ImportIfcText(text, "house-4x3.ifc", DefaultMapping(), &project, &report, &error)) << error;
    UnitResult unit;
    unit.top = "W1";
    // The exporter is told the rooms of a unit by the GUIDs the import gave them: for W1 those of
    // 0.01 and 0.02.
    for (const Json& zone : project["zones"])
        if (zone["params"]["stApartmentId"] == "W1") unit.spaceGuids.push_back(zone["guid"]);
    std::vector<std::string> notes;
    ASSERT_TRUE(ExportIfcText(text, "house-4x3.ifc", {unit}, &out, &notes, &error)) << error;
    EXPECT_NE(out.find("FILE_SCHEMA(('IFC4X3_ADD2'));"), std::string::npos);
    EXPECT_NE(out.find(",$,'W1',$,'Flatcard unit',$);"), std::string::npos); // six attributes, as in IFC4
    // The two W1 rooms appear in the group assignment under the instance numbers they have in the
    // source text.
    EXPECT_NE(out.find(",$,$,$,(#100,#110),$,#"), std::string::npos);
}

TEST(Ifc43, DraftsAreRefusedWithTheReason) {
    for (const char* draft : {"IFC4X3_RC1", "IFC4X3_RC4"}) {
        std::string text = House();
        // The 11 is the length of "IFC4X3_ADD2". If the fixture lost that name, find would give
        // npos and replace would throw, so the test cannot pass on an unchanged text.
        text.replace(text.find("IFC4X3_ADD2"), 11, draft);
        Json project;
        ImportReport report;
        std::string error;
        EXPECT_FALSE(ImportIfcText(text, "house-4x3.ifc", DefaultMapping(), &project, &report, &error));
        EXPECT_EQ(error,
                  std::string("house-4x3.ifc: schema ") + draft +
                      " is not read (a draft of IFC 4.3, whose attributes moved before it was released; "
                      "IFC2X3, IFC4 and IFC4X3 are, with their corrigenda and addenda)");
    }
    // The body is the same as for the drafts, so the schema name alone decides between reading and
    // refusing.
    for (const char* released : {"IFC4X3", "IFC4X3_ADD1"}) {
        std::string text = House();
        text.replace(text.find("IFC4X3_ADD2"), 11, released);
        Json project;
        ImportReport report;
        std::string error;
        EXPECT_TRUE(ImportIfcText(text, "house-4x3.ifc", DefaultMapping(), &project, &report, &error))
            << error;
    }
}
