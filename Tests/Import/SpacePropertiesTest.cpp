// SpacePropertiesTest.cpp - the properties a space keeps: only those its mapping names, found without regard
// to letter case, sets in the order of their names.
#include "IfcImport.hpp"
#include "Import/IfcBuildingFile.hpp"

#include <gtest/gtest.h>

namespace {

using namespace Headless::Ifc;

// One space with the same property in three sets, two of them one name in different case.
std::string OneSpaceFile() {
    Testing::IfcBuildingFile f;
    const int storey = f.Storey("Level 0", 0.0);
    const int space = f.Space("R1", "Room", storey, 0.0, 0.0, 0.0);
    f.Labels(space, "Pset_Apartment", {{"Unit", "TOP 1"}, {"Colour", "red"}});
    f.Labels(space, "pset_apartment", {{"unit", "TOP 9"}});
    f.Labels(space, "Other", {{"Unit", "X"}});
    return f.Text();
}

// An empty expectedCategory means the zone must have none. That is the third case: "Other" exists
// but has no Colour, and the source does not fall back to another set.
TEST(SpaceProperties, SourcesFindTheirValuesWhateverTheLetterCase) {
    const struct {
        const char* top;
        const char* category;
        const char* expectedTop;
        const char* expectedCategory;
    } cases[] = {
        {"Pset_APARTMENT.UNIT", "*.colour", "TOP 1", "red"}, // of two sets so named, the first by name
        {"*.Unit", "PSET_apartment.Colour", "X", "red"},     // any set: Other comes first
        {"pset_apartment.unit", "Other.Colour", "TOP 1", ""},
    };
    for (const auto& c : cases) {
        // Each case starts from the default mapping, so that settings of the case before do not
        // linger.
        ImportMapping mapping = DefaultMapping();
        std::vector<std::string> seen;
        std::string error;
        ASSERT_TRUE(ApplySetting(std::string("top=") + c.top, &mapping, &seen, &error)) << error;
        ASSERT_TRUE(ApplySetting(std::string("category=") + c.category, &mapping, &seen, &error)) << error;
        nlohmann::ordered_json project;
        ImportReport report;
        ASSERT_TRUE(ImportIfcText(OneSpaceFile(), "p.ifc", mapping, &project, &report, &error)) << error;
        const auto& zone = project["zones"][0];
        // A missing parameter reads as an empty text and so fails the comparison instead of
        // throwing.
        EXPECT_EQ(zone["params"].value("stApartmentId", ""), c.expectedTop) << c.top;
        // Without a value the key must be absent altogether, not present and empty.
        if (*c.expectedCategory == '\0')
            EXPECT_FALSE(zone.contains("category")) << c.category;
        else
            EXPECT_EQ(project["zoneCategories"][0]["name"], c.expectedCategory) << c.category;
    }
}

TEST(SpaceProperties, ASpaceKeepsOnlyWhatIsNamed) {
    StepFile file;
    std::string error;
    ASSERT_TRUE(ParseStep(OneSpaceFile(), "p.ifc", &file, &error, DanglingRefs::Keep)) << error;
    IfcBuilding all, named;
    ASSERT_TRUE(ReadIfcBuilding(file, &all, &error)) << error;
    PropertyChoice choice;
    choice.all = false;
    // Spelled unlike either set in the file, so matching must ignore case for set and property
    // alike.
    choice.named = {{"PSET_APARTMENT", "unit"}};
    ASSERT_TRUE(ReadIfcBuilding(file, &named, &error, {}, choice)) << error;
    // A property holds indexes into the names of its own building, so they are resolved against
    // the building passed in.
    auto texts = [](const IfcBuilding& b) {
        std::vector<std::string> out;
        for (const SpaceProperty& p : b.spaces.at(0).properties)
            out.push_back(b.names[p.set] + "." + b.names[p.name] + "=" + p.value.text);
        return out;
    };
    // Properties within a set are sorted too: Colour stands before Unit though the file has them
    // the other way round.
    EXPECT_EQ(texts(all),
              (std::vector<std::string>{"Other.Unit=X", "Pset_Apartment.Colour=red",
                                        "Pset_Apartment.Unit=TOP 1", "pset_apartment.unit=TOP 9"}));
    // Both spellings survive the choice; Colour and the set "Other" are dropped.
    EXPECT_EQ(texts(named),
              (std::vector<std::string>{"Pset_Apartment.Unit=TOP 1", "pset_apartment.unit=TOP 9"}));
}

} // namespace
