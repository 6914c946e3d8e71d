// MappingIdsTest.cpp - the IDS written from an import's mapping is valid IDS, and a model fails it exactly
// where the import does not find what the mapping asks for.
#include "IdsCheck.hpp"
#include "IdsReader.hpp"
#include "IdsWriter.hpp"
#include "IfcImport.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace Headless;

struct Checked {
    Ids::IdsReport report;
    std::set<std::string> spacesWithoutTop; // by the import's notes
};

// The IDS written from the mapping (with the model to choose among a key's sources, when withModel), the
// model checked against it, and the spaces its import finds no TOP for.
Checked CheckAgainstOwnMapping(const std::string& ifc, const std::string& mappingJson, bool withModel = false) {
    Checked out;
    Ifc::ImportMapping mapping = Ifc::DefaultMapping();
    std::string error;
    if (!mappingJson.empty()) {
        EXPECT_TRUE(Ifc::ParseMappingFile(mappingJson, "mapping.json", &mapping, &error)) << error;
    }
    std::vector<std::string> notes;
    Ifc::StepFile file;
    Ids::ModelIndex model;
    EXPECT_TRUE(Ifc::ReadStepFile(ifc, &file, &error) && model.Build(file, &error)) << error;
    Ids::IdsDocument ids;
    EXPECT_TRUE(Ids::ParseIds(Ids::MappingIds(mapping, &notes, withModel ? &model : nullptr), "written.ids", &ids, &error))
        << error;
    EXPECT_TRUE(Ids::CheckIfcFile(ids, ifc, &out.report, &error)) << error;
    nlohmann::ordered_json project;
    Ifc::ImportReport import;
    EXPECT_TRUE(Ifc::ImportIfcFile(ifc, mapping, &project, &import, &error)) << error;
    for (const std::string& note : import.notes)
        if (auto at = note.find(": no TOP ID"); at != std::string::npos) {
            const std::size_t space = note.rfind(" space ", at);
            out.spacesWithoutTop.insert(note.substr(space + 7, at - space - 7));
        }
    return out;
}

const Ids::SpecificationResult* Spec(const Ids::IdsReport& report, const std::string& name) {
    for (const auto& s : report.specifications)
        if (s.name == name) return &s;
    return nullptr;
}

std::set<std::string> FailingNames(const Ids::SpecificationResult& spec) {
    std::set<std::string> names;
    for (const Ids::IdsFinding& f : spec.failures) names.insert(f.name);
    return names;
}

// The duplex's own mapping: the unit from the Revit zone name, the OmniClass category, the GSA area.
const char* const DuplexMapping = R"json({"top": "PSet_Revit_Other.OccupancyZoneName~^Unit (\\S+)",
    "category": "PSet_Revit_Identity Data.OmniClass Table 13 Category", "area0": "GSA Space Areas.GSA BIM Area",
    "area1": "PSet_Revit_Dimensions.Area", "area2": [], "area3": [], "area4": [], "skip": []})json";

TEST(MappingIds, TheDuplexFailsWhereTheImportFindsNoTop) {
    const Checked c = CheckAgainstOwnMapping(FC_SHARED_DIR "/data/duplex.ifc", DuplexMapping);
    const Ids::SpecificationResult* top = Spec(c.report, "Spaces have a TOP ID");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->status, Ids::SpecificationStatus::Failed);
    EXPECT_EQ(top->applicable, 21u);
    EXPECT_EQ(FailingNames(*top), c.spacesWithoutTop);
    ASSERT_EQ(top->failures.size(), 1u);
    const Ids::IdsFinding& roof = top->failures.front();
    EXPECT_EQ(roof.name, "R301");
    EXPECT_EQ(roof.entity, "IFCSPACE");
    EXPECT_EQ(roof.globalId, "0pNy6pOyf7JPmXRLgxs3sW");
    EXPECT_NE(roof.requirement.find("'Roof OccupancyZoneName'"), std::string::npos) << roof.requirement;
    for (const char* name : {"Spaces have a category", "Spaces have area 0", "Spaces have area 1"}) {
        ASSERT_NE(Spec(c.report, name), nullptr) << name;
        EXPECT_EQ(Spec(c.report, name)->status, Ids::SpecificationStatus::Passed) << name;
    }
}

TEST(MappingIds, AModelWithoutUnitPropertiesFailsEverySpaceOnItsTop) {
    const Checked c = CheckAgainstOwnMapping(FC_SOURCE_DIR "/Tests/Ids/fixtures/no-unit-properties.ifc", "");
    const Ids::SpecificationResult* top = Spec(c.report, "Spaces have a TOP ID");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(FailingNames(*top), (std::set<std::string>{"0.01", "0.02", "0.03"}));
    EXPECT_EQ(FailingNames(*top), c.spacesWithoutTop);
    EXPECT_EQ(Spec(c.report, "Spaces have a category")->status, Ids::SpecificationStatus::Passed);
}

TEST(MappingIds, WithTheModelAKeyRequiresTheSourceItsSpacesCarry) {
    // The default mapping tries five sources for the TOP; the duplex carries the Revit one, and the import
    // finds a TOP and a category for every space.
    const Checked c = CheckAgainstOwnMapping(FC_SHARED_DIR "/data/duplex.ifc", "", true);
    EXPECT_TRUE(c.spacesWithoutTop.empty());
    EXPECT_TRUE(c.report.Passed());
    for (const auto& s : c.report.specifications) EXPECT_EQ(s.passing, 21u) << s.name;
    // Where no space carries any source, the first property source is required, as without a model.
    const Checked none = CheckAgainstOwnMapping(FC_SOURCE_DIR "/Tests/Ids/fixtures/no-unit-properties.ifc", "", true);
    const Ids::SpecificationResult* top = Spec(none.report, "Spaces have a TOP ID");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(FailingNames(*top), none.spacesWithoutTop);
    ASSERT_FALSE(top->failures.empty());
    EXPECT_NE(top->failures[0].requirement.find("PSet_Revit_Other.OccupancyZoneName"), std::string::npos);
}

TEST(MappingIds, SkippedSpacesAndUnstatableSourcesAreNamed) {
    Ifc::ImportMapping mapping = Ifc::DefaultMapping();
    std::vector<std::string> seen;
    std::string problem;
    ASSERT_TRUE(Ifc::ApplySetting("area4=outline", &mapping, &seen, &problem)) << problem;
    std::vector<std::string> notes;
    const std::string text = Ids::MappingIds(mapping, &notes);
    std::string all;
    for (const std::string& n : notes) all += n + "\n";
    EXPECT_NE(all.find("area4: outline cannot be stated in IDS"), std::string::npos) << all;
    EXPECT_NE(all.find("leaves out spaces with predefinedType~^EXTERNAL$"), std::string::npos) << all;
    EXPECT_EQ(text.find("identifier=\"area4\""), std::string::npos);
}

TEST(MappingIds, SearchPatternsBecomeWholeTextXsdPatterns) {
    const struct {
        const char* re2;
        const char* xsd; // nullptr: no XSD form
    } cases[] = {
        {"^Unit (\\S+)", "Unit (\\S+).*"}, {"TOP", ".*TOP.*"},          {"A|B", ".*(A|B).*"},   {"^A|B$", nullptr},
        {"^[^-]+$", "[^-]+"},              {"(?i)top", nullptr},        {"a\\bb", nullptr},
        {"x.*?y", nullptr},                {"a^b", nullptr},
    };
    for (const auto& c : cases) {
        std::string xsd;
        const bool ok = Ids::XsdPatternOfSearch(c.re2, &xsd);
        EXPECT_EQ(ok, c.xsd != nullptr) << c.re2;
        if (ok && c.xsd) {
            EXPECT_EQ(xsd, c.xsd) << c.re2;
        }
    }
}

} // namespace
