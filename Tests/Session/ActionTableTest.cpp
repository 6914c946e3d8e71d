// ActionTableTest.cpp - the action table: every script line goes through it, and the docs list it as it is.
#include "ActionTable.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using namespace Headless;

TEST(ActionTable, NamesAreUniqueAndEveryRowIsComplete) {
    std::set<std::string> names;
    for (const ActionRow& row : ActionTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(row.usage.rfind(row.name, 0), 0u) << row.name << ": the usage starts with the name";
        EXPECT_FALSE(row.help.empty()) << row.name;
        EXPECT_TRUE(row.handlers.parse && row.handlers.run) << row.name;
        EXPECT_EQ(FindAction(row.name), &row);
    }
    EXPECT_EQ(FindAction("no-such-action"), nullptr);
}

// A parsed line keeps its row and its typed arguments; the runner needs nothing else.
TEST(ActionTable, AParsedLineCarriesItsRowAndArguments) {
    Action action;
    bool isAction = false;
    std::string problem;
    ASSERT_TRUE(ParseLine("copy Z1 as Z9 by 2 3", "t.fcs", 1, &action, &isAction, &problem)) << problem;
    ASSERT_TRUE(isAction);
    EXPECT_EQ(action.row, FindAction("copy"));
    EXPECT_NE(action.parsed, nullptr);
    EXPECT_FALSE(ParseLine("copy Z1 by 2", "t.fcs", 7, &action, &isAction, &problem));
    EXPECT_EQ(problem, "t.fcs:7: copy: expected dy at the end of the line");
}

// docs/script-language.md shows the table as it is; when an action changes, paste the table printed here.
TEST(ActionTable, TheScriptLanguageDocListsEveryAction) {
    std::ifstream in(std::string(FC_SOURCE_DIR) + "/docs/script-language.md");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    std::string table = ActionMarkdownTable();
    EXPECT_NE(doc.find("\n\n" + table + "\n"), std::string::npos)
        << "the doc's table under \"## Actions\" should read:\n"
        << table;
}

} // namespace
