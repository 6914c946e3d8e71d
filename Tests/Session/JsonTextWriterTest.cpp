// JsonTextWriterTest.cpp - the project writer's texts spelled as the JSON library spells them.
#include "JsonTextWriter.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Saved files stay byte-identical to the library's own: every escape, and the runs between them.
TEST(JsonTextWriter, TextsAsTheJsonLibrarySpellsThem) {
    const std::string texts[] = {"",
                                 "plain",
                                 "\"",
                                 "\\",
                                 "a\"b\\c",
                                 "line\nnext\r\ttab\b\f",
                                 std::string("nul\0inside", 10),
                                 "\x01\x1f\x7f end",
                                 "Küche 12 m² – Wohnung",
                                 "ends with escape\n",
                                 "\nstarts with escape"};
    for (const std::string& text : texts) {
        std::string written;
        {
            Headless::JsonTextWriter writer(&written);
            writer.String(text);
        }
        EXPECT_EQ(written, nlohmann::json(text).dump()) << text;
        std::string key;
        {
            Headless::JsonTextWriter writer(&key);
            writer.BeginObject();
            writer.Key(text);
            writer.Int(1);
            writer.EndObject();
        }
        EXPECT_NE(key.find(nlohmann::json(text).dump() + ": 1"), std::string::npos) << key;
    }
}

} // namespace
