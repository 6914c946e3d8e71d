// ImportMappingTest.cpp - mapping files and KEY=SOURCE settings, and the problems they are refused with.
#include "ImportMapping.hpp"

#include <gtest/gtest.h>

using namespace Headless::Ifc;

namespace {

// Builds mappings from JSON text and from KEY=SOURCE settings, starting from DefaultMapping, and
// checks the resulting source lists. Texts reduces a list to its strings in order, so that whole
// lists can be compared at once. Two tests cover accepted input, what it replaces and what it
// leaves alone; the last runs a table of refused input through both parsers and compares the full
// message.
std::vector<std::string> Texts(const Sources& sources) {
    std::vector<std::string> out;
    for (const ValueSource& source : sources)
        out.push_back(source.Text());
    return out;
}

} // namespace

TEST(ImportMapping, FileReplacesTheListsItNames) {
    ImportMapping mapping = DefaultMapping();
    std::string error;
    // A key takes a lone string or an array, and both give a list. The raw literal hands JSON a
    // doubled backslash, which it reads as one, so the pattern arrives as \d.
    ASSERT_TRUE(
        ParseMappingFile(R"({"top": "Pset_Apartment.Id~^TOP (\\d+)$", "area4": ["*.Balcony", "outline"],
                                     "category": null})",
                         "m.json", &mapping, &error))
        << error;
    EXPECT_EQ(Texts(mapping.top), std::vector<std::string>{"Pset_Apartment.Id~^TOP (\\d+)$"});
    // The first ~ parts the value's name from its pattern; the source's text keeps both.
    EXPECT_EQ(mapping.top[0].from, "Pset_Apartment.Id");
    EXPECT_EQ(mapping.top[0].pattern, "^TOP (\\d+)$");
    EXPECT_EQ(Texts(mapping.areas[4]), (std::vector<std::string>{"*.Balcony", "outline"}));
    EXPECT_TRUE(mapping.category.empty());
    EXPECT_EQ(Texts(mapping.areas[0]), Texts(DefaultMapping().areas[0])); // not named: kept
}

TEST(ImportMapping, SettingsReplaceThenAppend) {
    ImportMapping mapping = DefaultMapping();
    // Carried through the whole loop together with the mapping: the first area1 setting drops the
    // default list, the second adds to it, giving A.x, outline.
    std::vector<std::string> seen;
    std::string problem;
    for (const char* setting : {"area1=A.x", "area1=outline", "category="})
        ASSERT_TRUE(ApplySetting(setting, &mapping, &seen, &problem)) << problem;
    EXPECT_EQ(Texts(mapping.areas[1]), (std::vector<std::string>{"A.x", "outline"}));
    // A key with nothing after the = leaves its list empty.
    EXPECT_TRUE(mapping.category.empty());
    EXPECT_EQ(Texts(mapping.top), Texts(DefaultMapping().top));
}

TEST(ImportMapping, RefusesWhatNamesNothing) {
    struct Case {
        const char* file; // a mapping file, or nullptr for the setting
        const char* setting;
        const char* problem;
    };
    // File problems start with the file name and the path to the value: /top/0 inside an array,
    // plain /top for a lone string. Setting problems quote the text instead.
    const Case cases[] = {
        {R"({"top": ["Pset"]})", nullptr,
         "m.json:/top/0: \"Pset\" names no value (zone, unitZone, number, name, objectType, predefinedType, "
         "outline, "
         "const:TEXT or "
         "Set.Property)"},
        {R"({"areas": []})", nullptr,
         "m.json:/areas: unknown key (known: top, category, area0, area1, area2, area3, area4, skip)"},
        {R"({"top": [1]})", nullptr, "m.json:/top/0: a source is a text"},
        {R"({"top": "number~(["})", nullptr,
         "m.json:/top: \"([\" is not a regular expression (missing ]: [)"},
        {"[1, 2]", nullptr, "m.json: a mapping file is one JSON object"},
        {"{\"top\": ", nullptr, "m.json: a mapping file is one JSON object"},
        {nullptr, "unit=A.b",
         "\"unit=A.b\": expected KEY=SOURCE with KEY one of top, category, area0, area1, "
         "area2, area3, area4, skip"},
        {nullptr, "top",
         "\"top\": expected KEY=SOURCE with KEY one of top, category, area0, area1, area2, area3, "
         "area4, skip"},
        {nullptr, "area0=.x",
         "\".x\" names no value (zone, unitZone, number, name, objectType, predefinedType, outline, "
         "const:TEXT "
         "or Set.Property)"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an earlier case can't affect a later one.
        ImportMapping mapping = DefaultMapping();
        std::string problem;
        std::vector<std::string> seen;
        bool ok = c.file != nullptr ? ParseMappingFile(c.file, "m.json", &mapping, &problem)
                                    : ApplySetting(c.setting, &mapping, &seen, &problem);
        EXPECT_FALSE(ok);
        EXPECT_EQ(problem, c.problem);
        // The first case names top itself, yet top must still hold its defaults after the refusal.
        if (c.file != nullptr) { // nothing changed
            EXPECT_EQ(Texts(mapping.top), Texts(DefaultMapping().top));
        }
    }
}
