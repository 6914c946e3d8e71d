// AreaProfileTest.cpp - a profile file is read whole or refused with its file, place and problem.
#include "AreaProfile.hpp"

#include <gtest/gtest.h>

namespace Headless {
namespace {

const std::string Good = R"({
  "format": "flatcard-area-profile", "version": 1, "name": "mine", "title": "Mine", "edition": "ours, 2026",
  "total": "Area", "area": "area1",
  "rounding": {"decimals": 2, "mode": "half-away-from-zero", "applies": "room"},
  "figures": [{"key": "in", "title": "In", "listing": "counted"}, {"key": "out", "title": "Out", "listing": "apart"}],
  "settings": [{"key": "w", "title": "W", "default": 0.25, "min": 0.25, "max": 0.5}],
  "classes": [
    {"key": "room", "title": "Rooms", "categories": ["LIV"], "listing": "counted", "figure": "in", "weight": 1,
     "bands": [{"below": 1.0, "factor": 0}, {"below": 2.0, "factor": 0.5}], "rule": "r"},
    {"key": "bal", "title": "Balconies", "categories": ["BAL"], "listing": "apart", "figure": "out", "weight": "w", "rule": "r"},
    {"key": "rest", "title": "Rest", "categories": ["*"], "listing": "not-counted", "rule": "r"}
  ]
})";

// Copies Good and swaps the first occurrence of from. If from is absent, the check records it and
// replace at npos then throws std::out_of_range, so a case whose fragment no longer occurs in Good
// cannot pass unnoticed.
std::string Replaced(const std::string& from, const std::string& to) {
    std::string text = Good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(AreaProfile, AGoodFileIsReadWhole) {
    AreaProfile p;
    std::string problem;
    ASSERT_TRUE(ReadAreaProfile(Good, "mine.json", &p, &problem)) << problem;
    EXPECT_EQ(p.name, "mine");
    ASSERT_EQ(p.classes.size(), 3u);
    EXPECT_EQ(p.classes[0].bands.size(), 2u);
    // ClassOf returns a pointer into p.classes, so addresses are compared, and the result is good
    // only as long as p and its vector stay as they are.
    EXPECT_EQ(p.ClassOf("bal", ""), &p.classes[1]); // letter case ignored
    // XYZ matches neither LIV nor BAL and falls through to the last class, whose pattern is *.
    EXPECT_EQ(p.ClassOf("XYZ", "whatever"), &p.classes[2]);
    // The balcony class gives its weight as the key w, which resolves to that setting's default,
    // 0.25.
    EXPECT_DOUBLE_EQ(p.WeightOf(p.classes[1]), 0.25);
    // 0.5 is the setting's max, so the upper bound itself is accepted, while 0.75 below is
    // refused. WeightOf then gives the new value without the profile being read again.
    ASSERT_TRUE(ApplyAreaSetting(&p, "w", 0.5, &problem));
    EXPECT_DOUBLE_EQ(p.WeightOf(p.classes[1]), 0.5);
    EXPECT_FALSE(ApplyAreaSetting(&p, "w", 0.75, &problem));
    EXPECT_EQ(problem, "area profile mine: setting w must be from 0.25 to 0.5");
}

TEST(AreaProfile, ABadFileIsRefusedWithItsPlace) {
    struct Bad {
        const char* from;
        const char* to;
        const char* problem;
    };
    const Bad cases[] = {
        {"\"version\": 1", "\"version\": 2", "mine.json:/version: this host reads version 1"},
        {"\"total\": \"Area\",", "", "mine.json:/total: missing"},
        {"\"area\": \"area1\"", "\"area\": \"gross\"", "mine.json:/area: must be one of area0, area1, area2, area3, area4"},
        {"\"decimals\": 2", "\"decimals\": 9", "mine.json:/rounding/decimals: must be from 0 to 4"},
        {"\"applies\": \"room\"", "\"applies\": \"storey\"", "mine.json:/rounding/applies: must be one of room, sum"},
        {"\"mode\": \"half-away-from-zero\"", "\"mode\": \"half-even\"", "mine.json:/rounding/mode: must be one of half-away-from-zero, down"},
        {"\"listing\": \"apart\"}", "\"listing\": \"never\"}", "mine.json:/figures/1/listing: must be one of counted, apart, not-counted"},
        {"\"default\": 0.25", "\"default\": 0.75", "mine.json:/settings/0/default: must be from 0.25 to 0.5"},
        {"\"weight\": 1,", "\"weight\": 1.5,", "mine.json:/classes/0/weight: must be from 0 to 1"},
        {"\"weight\": \"w\"", "\"weight\": \"v\"", "mine.json:/classes/1/weight: names no setting of the profile"},
        {"\"figure\": \"out\"", "\"figure\": \"in\"", "mine.json:/classes/1/figure: is a figure of another listing"},
        {"\"figure\": \"in\"", "\"figure\": \"up\"", "mine.json:/classes/0/figure: names no figure of the profile"},
        {"{\"below\": 2.0", "{\"below\": 0.5", "mine.json:/classes/0/bands/1/below: must be higher than the band before it"},
        {"\"categories\": [\"LIV\"]", "\"categories\": []", "mine.json:/classes/0/categories: must be a list of patterns"},
        {"\"key\": \"bal\"", "\"key\": \"room\"", "mine.json:/classes/1/key: the key room is used twice"},
        {"\"listing\": \"not-counted\",", "\"listing\": \"not-counted\", \"weight\": 1,", "mine.json:/classes/2/weight: a class that does not count has none"},
        {"\"rule\": \"r\"}", "\"rule\": \"r\", \"colour\": 1}", "mine.json:/classes/0/colour: unknown key"},
        {"\"edition\": \"ours, 2026\",", "\"edition\": \"ours, 2026\"", "mine.json:line 3, column 9: not JSON"},
    };
    for (const Bad& c : cases) {
        AreaProfile p;
        // A marker set beforehand: a refused read must leave the caller's profile as it was, not
        // half filled.
        p.name = "untouched";
        std::string problem;
        EXPECT_FALSE(ReadAreaProfile(Replaced(c.from, c.to), "mine.json", &p, &problem)) << c.problem;
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(p.name, "untouched");
    }
}

TEST(AreaProfile, ShippedProfilesLoadByNameAndUnknownNamesAreRefused) {
    for (const std::string& name : ShippedProfileNames()) {
        AreaProfile p;
        std::string problem;
        EXPECT_TRUE(LoadAreaProfile(name, &p, &problem)) << problem;
        EXPECT_EQ(p.name, name);
    }
    AreaProfile p;
    std::string problem;
    // The argument is tried as a shipped name and as a file. The expected text spells out the
    // shipped names, so it has to match that list, order included.
    EXPECT_FALSE(LoadAreaProfile("gif", &p, &problem));
    EXPECT_EQ(problem, "area profile gif: no shipped profile of that name (woflv, din277, oenorm-b1800) and no "
                       "file there");
}

} // namespace
} // namespace Headless
