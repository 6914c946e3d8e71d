// ActionTableTest.cpp - the action table: every script line goes through it, and the docs list it as it is.
#include "ActionTable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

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

// The words of a usage line, brackets, bars and ellipses taken off ("[to FILE]" gives "to", "FILE").
std::vector<std::string> UsageWords(const std::string& usage) {
    std::vector<std::string> words;
    std::string word;
    for (char c : usage + " ") {
        if (c == ' ' || c == '[' || c == ']' || c == '|') {
            if (word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0) word.resize(word.size() - 3);
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return words;
}

// A row says what its usage shows: a row whose line names a FILE or DIR is flagged as reading or writing one
// (the workspace refuses it from the page by the flag alone), and every lower-case word of its usage is one
// of its keywords (the page quotes a name that is a keyword by the same list).
TEST(ActionTable, EachRowsFlagsAndKeywordsAgreeWithItsUsage) {
    for (const ActionRow& row : ActionTable()) {
        const std::vector<std::string> words = UsageWords(row.usage);
        for (std::size_t k = 1; k < words.size(); ++k) {
            const std::string& w = words[k];
            if (w == "FILE" || w == "DIR") {
                const bool afterTo = words[k - 1] == "to";
                EXPECT_TRUE(afterTo ? row.Has(WritesFileAfterTo) : row.Has(ReadsFile) || row.Has(WritesFile))
                    << row.name << " names " << w << " but has no flag for it";
            }
            const bool lower =
                std::all_of(w.begin(), w.end(), [](char c) { return std::islower(c) || c == '-'; });
            if (lower && w != row.name) {
                EXPECT_NE(std::find(row.keywords.begin(), row.keywords.end(), w), row.keywords.end())
                    << row.name << ": \"" << w << "\" is a keyword of its usage but not of its row";
            }
        }
        for (const std::string& keyword : row.keywords)
            EXPECT_TRUE(row.usage.find(keyword) != std::string::npos ||
                        row.help.find(keyword) != std::string::npos)
                << row.name << ": keyword \"" << keyword << "\" is neither in its usage nor in its help";
    }
    const std::vector<std::string>& all = GrammarKeywords();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const char* word : {"as", "by", "to", "none", "add", "from", "count"})
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), std::string(word))) << word;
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
