// ResourcesTest.cpp - reading the resource file: the add-on's own file, and malformed ones refused by line.
#include "Resources.hpp"
#include "ACAPinc.hpp"
#include "Host/DgTestSupport.hpp"
#include "RS.hpp"

#include <gtest/gtest.h>

namespace {

using DgTest::WriteFile;

// Reads the add-on's own resource file, so the ids and values here mirror that file and have to
// change with it. Strings, alerts, dialogs and library parts are each looked up by resource id,
// and at() throws for an id that did not load.
TEST(ResourcesFile, TheAddOnsFileLoadsWithEveryKind) {
    Headless::ResourceFile file;
    std::string error;
    ASSERT_TRUE(file.Load(FC_RESOURCE_PATH, &error)) << error;

    // Asserted rather than expected, because the next line reads index 3. Items count from 1 in
    // the file and from 0 in the vector, so item 4 is [3].
    ASSERT_EQ(file.stringLists.at(32513).size(), 4u);
    EXPECT_EQ(file.stringLists.at(32513)[3], u"TOP ID");

    const Headless::AlertResource& alert = file.alerts.at(31019);
    EXPECT_EQ(alert.buttons.size(), 3u);
    EXPECT_EQ(alert.buttons[2], u"Don't Show Again");

    // Palettes and dialogs share one map, told apart by the palette flag: set for 32512, clear for
    // 32510.
    const Headless::DialogResource& palette = file.dialogs.at(32512);
    EXPECT_TRUE(palette.palette);
    EXPECT_EQ(palette.items.size(), 9u);
    // The index is the position in the block, not the item's id: the third item carries id 4.
    const Headless::DialogItemResource& list = palette.items[2];
    EXPECT_EQ(list.kind, "listbox");
    EXPECT_EQ(list.id, 4);
    EXPECT_EQ(list.width, 291);
    EXPECT_FALSE(file.dialogs.at(32510).palette);

    const Headless::LibPartResource& part = file.libParts.at(31990);
    EXPECT_EQ(part.guid, "013BD535-32AB-49CE-AAD9-580F3229FDAC");
    ASSERT_EQ(part.params.size(), 13u);
    // An array parameter states its dimensions and holds dim1 * dim2 values, here 1 * 4 = 4 reals.
    const Headless::ParamValue& areasInTop = part.params[6];
    EXPECT_EQ(areasInTop.name, "fc_roomAreasInTop");
    EXPECT_EQ(areasInTop.typeMod, API_ParArray);
    EXPECT_EQ(areasInTop.dim1, 1);
    EXPECT_EQ(areasInTop.dim2, 4);
    EXPECT_EQ(areasInTop.reals.size(), 4u);
    // texts is a vector even where a parameter has a single text.
    EXPECT_EQ(part.params[2].texts, std::vector<std::u16string>{u"Area"});
    EXPECT_EQ(part.params[10].type, APIParT_Integer);
    EXPECT_EQ(part.params[11].type, APIParT_Boolean);
    EXPECT_EQ(part.params[12].type, APIParT_Length);
    // A length keeps its value in real, as a plain number.
    EXPECT_DOUBLE_EQ(part.params[12].real, 0.25);
}

TEST(ResourcesFile, QuotedTextsKeepBlanksEscapesAndHashes) {
    Headless::ResourceFile file;
    std::string error;
    // The compiler takes one layer of backslashes away first, so the file holds a \"b\" #
    // c\\d\n\te between its quotes. The loader then resolves the second layer. A hash outside
    // quotes starts a comment, both after the block's opening and after an item, while the one
    // inside the quotes stays.
    ASSERT_TRUE(file.Load(WriteFile("t.rsrc", "strings 1 # a comment\n"
                                              "  1 \"a \\\"b\\\" # c\\\\d\\n\\te\"   # comment\n"
                                              "  2 \"\xC3\xA9\"\n"
                                              "end\n"),
                          &error))
        << error;
    EXPECT_EQ(file.stringLists.at(1)[0], u"a \"b\" # c\\d\n\te");
    // The two UTF-8 bytes C3 A9 become one UTF-16 unit.
    EXPECT_EQ(file.stringLists.at(1)[1], u"\u00E9");
}

TEST(ResourcesFile, MalformedFilesAreRefusedWithFileLineAndProblem) {
    struct Case {
        const char* text;
        int line;
        const char* problem; // a part of the message
    };
    // Each text breaks one rule, and the line and message part tell which rule refused it. A wrong
    // value in an item or parameter is reported at its own line, while an alert that lacks its
    // large text or a button is reported at its end line.
    const Case cases[] = {
        {"strings 1\n  1 \"open\nend\n", 2, "not closed"},
        {"strings 1\n  1 \"bad \\q\"\nend\n", 2, "unknown escape"},
        {"strings 1\n  1 \"a\"\n", 1, "not closed with end"},
        {"strings 1\n  1 \"a\"\nalert 2\n", 3, "lacks end"},
        {"end\n", 1, "end without a block"},
        {"menu 5\nend\n", 1, "unknown block 'menu'"},
        {"strings x\nend\n", 1, "whole number"},
        {"strings 1\nend\nstrings 1\nend\n", 3, "defined twice"},
        {"strings 1\n  1 \"a\"\n  1 \"b\"\nend\n", 3, "given twice"},
        {"strings 1\n  1 \"a\"\n  3 \"c\"\nend\n", 4, "has no item 2"},
        {"strings 1\n  0 \"a\"\nend\n", 2, "out of range"},
        {"strings 1\n  1 a\nend\n", 2, "quoted text"},
        {"alert 1\n  small \"s\"\n  button \"OK\"\nend\n", 4, "no large text"},
        {"alert 1\n  large \"l\"\nend\n", 3, "no button"},
        {"alert 1\n  large \"l\"\n  button \"1\"\n  button \"2\"\n  button \"3\"\n  button \"4\"\nend\n", 6,
         "at most three"},
        {"alert 1\n  title \"t\"\nend\n", 2, "unknown alert line"},
        {"alert 99999\n", 1, "out of range"},
        {"dialog 5 \"T\" 100\nend\n", 1, "expected dialog"},
        {"palette 5 \"T\" 100 100\n  slider 1 0 0 10 10\nend\n", 2, "unknown item kind 'slider'"},
        {"palette 5 \"T\" 100 100\n  button 1 0 0 10\nend\n", 2, "expected <kind>"},
        {"palette 5 \"T\" 100 100\n  button 1 0 0 10 10\n  lefttext 1 0 0 10 10\nend\n", 3, "used twice"},
        {"palette 5 \"T\" 100 100\nend\ndialog 5 \"U\" 100 100\nend\n", 3, "defined twice"},
        {"libpart 1 \"not-a-guid\" \"P\"\nend\n", 1, "malformed GUID"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a colour 1\nend\n", 2,
         "unknown parameter type"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a realarray 2 2 1 2 3\nend\n", 2,
         "needs 4 values, got 3"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a stringarray 1 2 \"x\" "
         "\"y\"\nend\n",
         2, "one column"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a boolean 2\nend\n", 2, "0 or 1"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a integer 1.5\nend\n", 2,
         "whole number"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a real x\nend\n", 2,
         "must be a number"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a string 1\nend\n", 2,
         "quoted text"},
        {"libpart 1 \"013BD535-32AB-49CE-AAD9-580F3229FDAC\" \"P\"\n  param a real 1\n  param a real "
         "2\nend\n",
         3, "declared twice"},
    };
    // Gives each case a file of its own (bad0.rsrc, bad1.rsrc and so on), so the path in a message
    // also tells which case it came from.
    int n = 0;
    for (const Case& c : cases) {
        std::string path = WriteFile("bad" + std::to_string(n++) + ".rsrc", c.text);
        Headless::ResourceFile file;
        // An id that no case defines, put in beforehand to show that a failed Load leaves earlier
        // content in place.
        file.stringLists[7] = {u"kept"};
        std::string error;
        EXPECT_FALSE(file.Load(path, &error)) << c.text;
        std::string where = path + ":" + std::to_string(c.line) + ": ";
        // rfind from position 0 can match only at the very start, so the message has to begin with
        // path, line and colon, not merely contain them.
        EXPECT_EQ(error.rfind(where, 0), 0u) << "got: " << error << "\nfor: " << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << "got: " << error << "\nfor: " << c.text;
        EXPECT_EQ(file.stringLists.count(7), 1u) << "a refused file changed what was loaded";
    }
}

TEST(ResourcesFile, AMissingFileIsRefused) {
    Headless::ResourceFile file;
    std::string error;
    EXPECT_FALSE(file.Load("/nonexistent/Flatcard.rsrc", &error));
    EXPECT_EQ(error, "/nonexistent/Flatcard.rsrc:0: the resource file won't open");
}

TEST(ResourcesStrings, RSGetIndStringReadsTheLoadedListsOfTheOwnModule) {
    Headless::Host& host = Headless::Host::Get();
    std::string error;
    // RSGetIndString takes no ResourceFile, so the lists have to be loaded into the shared host
    // and not into a local object as in the tests above.
    ASSERT_TRUE(host.resources.Load(WriteFile("s.rsrc", DgTest::SmallResources), &error)) << error;
    // Starts with a text so that a call which leaves its output untouched is noticed.
    GS::UniString text("stale");
    EXPECT_TRUE(RSGetIndString(&text, 400, 2, ACAPI_GetOwnResModule()));
    EXPECT_EQ(text, GS::UniString("second"));
    // In turn: an index below the first item, one past the last, a list that does not exist, and
    // an existing list asked of another module. The first entry spells out std::tuple because
    // nested braces alone give the loop no type to deduce.
    for (auto [resId, index, module] : {std::tuple{400, 0, 1}, {400, 3, 1}, {401, 1, 1}, {400, 1, 2}}) {
        text = GS::UniString("stale");
        EXPECT_FALSE(RSGetIndString(&text, resId, index, module)) << resId << " " << index << " " << module;
        // A failed read has to clear the text as well as return false, or a caller that ignores
        // the result would show the old one.
        EXPECT_TRUE(text.IsEmpty());
    }
}

} // namespace
