// SessionScriptTest.cpp - reading session scripts: tokens, and refusal of malformed lines before anything
// runs.
#include "SessionScript.hpp"

#include <gtest/gtest.h>

namespace Headless {
namespace {

TEST(SessionScript, TokensKeepQuotedTextWhole) {
    std::vector<Token> tokens;
    std::string problem;
    std::size_t comment = 0;
    // The comment's own quoted word must not count as a token, so four remain: set, Z1, top=...
    // and name=Bath.
    ASSERT_TRUE(
        Tokenize(R"(set Z1 top="TOP \"A\" 1" name=Bath  # a comment "quoted")", &tokens, &problem, &comment));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[2].text, "top=TOP \"A\" 1");
    // An index into the unquoted text: "top=" fills 0 to 3, so the quoted part starts at 4. The =
    // at 3 lies before it and still splits key from value.
    EXPECT_EQ(tokens[2].quotedFrom, 4u);
    EXPECT_FALSE(tokens[3].Quoted());
    std::string key, value;
    EXPECT_TRUE(SplitAssignment(tokens[2], &key, &value));
    EXPECT_EQ(value, "TOP \"A\" 1");
    ASSERT_TRUE(Tokenize(R"("a=b")", &tokens, &problem));
    EXPECT_FALSE(SplitAssignment(tokens[0], &key, &value)) << "a quoted = is text, not an assignment";
    // Names and decimal ids both resolve. A name must match whole: "check", a mere prefix of
    // "check-all", gives 0, the answer for no such command.
    EXPECT_EQ(MenuCommandId("check-all"), 32505);
    EXPECT_EQ(MenuCommandId("32508"), 32508);
    EXPECT_EQ(MenuCommandId("check"), 0);
}

TEST(SessionScript, WellFormedScriptParsesEveryAction) {
    std::vector<Action> actions;
    std::vector<std::string> problems;
    const char* script = R"(# comment
open p.json
select stamps:"TOP 1" Z2
answer dialog select 4 2 resize 30 40 ok
fault ACAPI_Element_Link 2 0x81060131 always
expect stamp:"TOP 1" /params/fc_roomCats count == 3
expect palette /visible exists
move Z1 Z2 by 1 -0.5
copy Z1 as Z9 by 10 0
)";
    // The message is evaluated only when the assertion fails, so front() is not called on the
    // empty list of a good parse.
    ASSERT_TRUE(ParseScript(script, "s.fcs", &actions, &problems)) << problems.front();
    ASSERT_EQ(actions.size(), 8u);
    EXPECT_EQ(actions[1].args[0].text, "stamps:TOP 1");
    EXPECT_EQ(actions[1].line, 3);
    EXPECT_EQ(actions[7].Where(), "s.fcs:9");
}

// The problem is the message without its "bad.fcs:2: " prefix, which the test adds.
struct BadLine {
    const char* line;
    const char* problem;
};

class SessionScriptRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(SessionScriptRefuses, LineWithFileAndProblem) {
    std::vector<Action> actions;
    std::vector<std::string> problems;
    std::string script = std::string("story 0\n") + GetParam().line + "\nmenu create\n";
    EXPECT_FALSE(ParseScript(script, "bad.fcs", &actions, &problems));
    EXPECT_TRUE(actions.empty()) << "nothing of a bad script runs";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], std::string("bad.fcs:2: ") + GetParam().problem);
}

// Messages are compared in full, so rewording one in the parser means changing it here too. A
// missing argument is reported "at the end of the line": "move Z1 1 2" gets that because 1 and 2
// pass as further elements before "by" or "to". The unclosed quote has no action prefix, unlike
// the argument errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionScriptRefuses,
    ::testing::Values(
        BadLine{"frobnicate Z1", "unknown action \"frobnicate\""},
        BadLine{"menu creat", "menu: expected a menu command id (32501 to 32508) or name, not \"creat\""},
        BadLine{"story first", "story: expected a story index, not \"first\""},
        BadLine{"set Z1", "set: expected key=value at the end of the line"},
        BadLine{"set area1=3", "set: expected an element before \"area1=3\""},
        BadLine{"move Z1 1 2", "move: expected \"by\" or \"to\" at the end of the line"},
        BadLine{"place wall", "place: expected \"zone\" or \"label\", not \"wall\""},
        BadLine{"layer Zones fold", "layer: expected hide, show, lock, unlock or flags, not \"fold\""},
        BadLine{"answer alert 31019", "answer: expected a button number at the end of the line"},
        BadLine{"answer dialog pick 2",
                "answer: unknown dialog action \"pick\" (select, resize, click, ok, cancel)"},
        BadLine{"palette resize 10", "palette: expected dv at the end of the line"},
        BadLine{
            "expect palette /visible",
            "expect: expected a comparison (== != < <= > >= contains exists missing) at the end of the line"},
        BadLine{"expect stamps count == 1 2", "expect: unexpected \"2\" after the value"},
        BadLine{"expect palette exists true", "expect: \"exists\" takes no value"},
        BadLine{"undo 2", "undo: unexpected \"2\" after a complete action"},
        BadLine{"echo \"open quote", "the quote opened in \"open quote\" is not closed"}));

} // namespace
} // namespace Headless
