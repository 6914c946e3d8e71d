// StepFileTest.cpp - the STEP reader: values as written, decoded strings, and the problems of malformed and
// truncated files, each with its file and line.
#include "StepFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Headless::Ifc;

namespace {

// Builds the very long inputs of the refusal cases; the room is reserved up front so that the
// string does not regrow on the way.
std::string Repeated(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string Wrap(const std::string& data) {
    return "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n" + data +
           "\nENDSEC;\nEND-ISO-10303-21;\n";
}

// A fixture that cannot be opened gives an empty text, which the reader would refuse with a
// different message than the one expected.
std::string FixtureText(const std::string& name) {
    std::ifstream in(std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace

// What looks like list punctuation in a string or a comment is none: the values are those written.
TEST(StepFile, ListsHoldTheirValuesWhateverStringsAndCommentsHold) {
    StepFile file;
    std::string error;
    ASSERT_TRUE(ParseStep(Wrap("#1=IFCLIST((1,/* (,;) */2),'a,(b;','',(),(('x'),(#1,$)));\n#2=IFCNEXT(3);"),
                          "t.ifc", &file, &error))
        << error;
    const StepEntity& e = *file.Find(1);
    // The five values are the list (1,2), two strings, the empty list and the nested list. Commas,
    // brackets and semicolons in the string or the comment would raise the count if they were
    // taken for punctuation.
    ASSERT_EQ(e.args.size(), 5u);
    // The capacity is checked since a vector grown value by value commonly ends with more room
    // than it uses.
    EXPECT_EQ(e.args.capacity(), 5u); // room made for the values written, counted past the comment
    EXPECT_EQ(e.args[0].items.size(), 2u);
    EXPECT_EQ(e.args[0].items.capacity(), 2u);
    EXPECT_EQ(e.args[1].text, "a,(b;");
    EXPECT_EQ(e.args[2].text, "");
    EXPECT_TRUE(e.args[3].items.empty());
    ASSERT_EQ(e.args[4].items.size(), 2u);
    EXPECT_EQ(e.args[4].items[1].items.size(), 2u);
    // Shows that the semicolon inside the string did not end #1 early and upset what follows.
    EXPECT_EQ(file.Find(2)->args.size(), 1u);
}

TEST(StepFile, ReadsEveryKindOfValue) {
    StepFile file;
    std::string error;
    ASSERT_TRUE(
        ParseStep(Wrap("#7=IFCTHING($,*,-12,1.5E3,'it''s',.T.,#7,(1,(2.,3.)),IFCLABEL('x'),\"0F\",5.);\n"
                       "#8 = ifcother ( ) ; /* spaces and a comment */\n#9=(IFCA(1)IFCB(#8,'x'));"),
                  "t.ifc", &file, &error))
        << error;
    EXPECT_EQ(file.schemas, std::vector<std::string>{"IFC4"});
    ASSERT_EQ(file.Count(), 3u);
    // IdAt, TypeAt and LineAt take a position in the file, from 0, whereas Find takes the instance
    // number.
    EXPECT_EQ(file.IdAt(0), 7u);
    EXPECT_EQ(file.IdAt(2), 9u);
    // The name is written in small letters with blanks around it; types are stored in capitals.
    EXPECT_EQ(file.TypeAt(1), "IFCOTHER");
    EXPECT_EQ(file.TypeAt(2), "");
    EXPECT_EQ(file.LineAt(1), 7);
    const StepEntity& e = *file.Find(7);
    EXPECT_EQ(e.type, "IFCTHING");
    EXPECT_EQ(e.line, 6);
    ASSERT_EQ(e.args.size(), 11u);
    using K = StepValue::Kind;
    EXPECT_EQ(e.args[0].kind, K::Null);
    EXPECT_EQ(e.args[1].kind, K::Derived);
    EXPECT_EQ(e.args[2].kind, K::Integer);
    EXPECT_EQ(e.args[2].number, -12);
    EXPECT_EQ(e.args[3].kind, K::Real);
    EXPECT_EQ(e.args[3].number, 1500);
    EXPECT_EQ(e.args[4].text, "it's");
    EXPECT_EQ(e.args[5].kind, K::Enum);
    // The points around an enumeration value are left out of its text.
    EXPECT_EQ(e.args[5].text, "T");
    // An instance may refer to itself.
    EXPECT_EQ(e.args[6].ref, 7u);
    ASSERT_EQ(e.args[7].items.size(), 2u);
    EXPECT_EQ(e.args[7].items[1].items[1].number, 3.0);
    // A typed value keeps its type name in text and the value it wraps as its one item.
    EXPECT_EQ(e.args[8].kind, K::Typed);
    EXPECT_EQ(e.args[8].text, "IFCLABEL");
    EXPECT_EQ(e.args[8].items[0].text, "x");
    EXPECT_EQ(e.args[9].kind, K::Binary);
    // The point alone makes it a real: "5." is no integer although nothing follows.
    EXPECT_EQ(e.args[10].kind, K::Real);
    EXPECT_EQ(e.args[10].number, 5.0);
    EXPECT_EQ(file.Find(8)->type, "IFCOTHER");
    EXPECT_TRUE(file.Find(8)->args.empty());
    const StepEntity& complex = *file.Find(9); // a complex instance: its parts, each with its values
    EXPECT_EQ(complex.type, "");
    ASSERT_EQ(complex.args.size(), 2u);
    EXPECT_EQ(complex.args[1].kind, K::Part);
    EXPECT_EQ(complex.args[1].text, "IFCB");
    EXPECT_EQ(complex.args[1].items.size(), 2u);
}

TEST(StepFile, ReadsAFileWithByteOrderMarkAndCarriageReturns) {
    StepFile file;
    std::string error;
    ASSERT_TRUE(
        ParseStep("\xEF\xBB\xBFISO-10303-21;\r\nHEADER;\r\nFILE_SCHEMA(('IFC2X3'));\r\nENDSEC;\r\nDATA;\r\n"
                  "#1=IFCA();\r\nENDSEC;\r\nEND-ISO-10303-21;\r\n",
                  "t.ifc", &file, &error))
        << error;
    // A carriage return with its line feed counts as one line end, and the byte order mark does
    // not hide the opening ISO-10303-21;.
    EXPECT_EQ(file.Find(1)->line, 6);
}

TEST(StepFile, DecodesStringDirectives) {
    struct Case {
        const char* written;
        const char* decoded;
    };
    const Case cases[] = {
        {R"(K\X2\00FC\X0\che)", "Küche"},
        {R"(\X\E4)", "ä"},
        {R"(\S\d)", "ä"},
        {R"(a\\b)", "a\\b"},
        {R"(\X2\D83DDE00\X0\)", "\xF0\x9F\x98\x80"},
        {R"(\X4\0001F600\X0\)", "\xF0\x9F\x98\x80"},
        {R"(\PA\x)", "x"},
        {R"(stray\ and \X2\00F\X0\)", R"(stray\ and \X2\00F\X0\)"},
    };
    for (const Case& c : cases) {
        StepFile file;
        std::string error;
        ASSERT_TRUE(
            ParseStep(Wrap(std::string("#1=IFCLABELLED('") + c.written + "');"), "t.ifc", &file, &error))
            << error;
        EXPECT_EQ(file.Find(1)->args[0].text, c.decoded) << c.written;
    }
}

struct BadStep {
    const char* name;
    std::string text;
    // Compared in full, so a change of wording or of line counting in the reader shows up here.
    const char* message; // the whole message, file and line included
};

// gtest calls this to describe a parameter. Printing just the name keeps texts of more than a
// million characters out of the test output.
void PrintTo(const BadStep& bad, std::ostream* out) {
    *out << bad.name;
}

class StepFileRefuses : public ::testing::TestWithParam<BadStep> {};

TEST_P(StepFileRefuses, WithFileLineAndProblem) {
    StepFile file;
    std::string error;
    EXPECT_FALSE(ParseStep(GetParam().text, "bad.ifc", &file, &error));
    EXPECT_EQ(error, GetParam().message);
    // A refused file leaves no instances behind, even where good ones were read before the fault,
    // such as the first #1 of "Twice".
    EXPECT_EQ(file.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, StepFileRefuses,
    ::testing::Values(
        BadStep{"NotStep", "{\"format\": \"flatcard-project\"}",
                "bad.ifc:1: the file does not begin with ISO-10303-21; (not a STEP file)"},
        BadStep{"Empty", "", "bad.ifc:1: the file does not begin with ISO-10303-21; (not a STEP file)"},
        BadStep{"NoData", "ISO-10303-21;\nHEADER;\nENDSEC;\n",
                "bad.ifc:4: the file ends before its DATA section"},
        BadStep{"CutInList", "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=IFCA(1,2",
                "bad.ifc:5: the file ends inside a parameter list (truncated?)"},
        BadStep{"CutInString", "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=IFCA('abc",
                "bad.ifc:5: a string is not closed (truncated?)"},
        BadStep{"CutAfterInstance", "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=IFCA();\n",
                "bad.ifc:6: the file ends inside the DATA section (truncated?)"},
        BadStep{"NoEnd", "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=IFCA();\nENDSEC;\n",
                "bad.ifc:7: expected END-ISO-10303-21; after the last section"},
        BadStep{"MissingComma", Wrap("#1=IFCA(1 2);"),
                "bad.ifc:6: expected ',' or ')' in a parameter list, found \"2);\""},
        BadStep{"NoInstanceNumber", Wrap("#=IFCA();"),
                "bad.ifc:6: expected an instance number after '#', found \"=IFCA();\""},
        BadStep{"Twice", Wrap("#1=IFCA();\n#1=IFCB();"),
                "bad.ifc:7: instance #1 is defined twice (first on line 6)"},
        BadStep{"Dangling", Wrap("#1=IFCA();\n#2=IFCB((#1,#99));"),
                "bad.ifc:7 (#2): refers to #99, which the file does not have"},
        BadStep{"BadEnum", Wrap("#1=IFCA(.T);"), "bad.ifc:6: a malformed enumeration value \".T);\""},
        BadStep{"BadNumber", Wrap("#1=IFCA(-);"), "bad.ifc:6: a malformed number \"-);\""},
        BadStep{"HugeNumber", Wrap("#1=IFCA(1.E999);"), "bad.ifc:6: a number out of range \"1.E999);\""},
        BadStep{"OpenComment", Wrap("/* never closed\n#1=IFCA();"), "bad.ifc:6: a comment is not closed"},
        BadStep{"DeepLists", Wrap("#1=IFCA(" + std::string(100, '(') + std::string(100, ')') + ");"),
                "bad.ifc:6: lists nested more than 64 deep"},
        // Typed values in typed values, deeper than any stack: refused, not followed down.
        BadStep{"DeepTypedValues",
                Wrap("#1=IFCA(" + Repeated("IFCB(", 200000) + "1" + std::string(200000, ')') + ");"),
                "bad.ifc:6: lists nested more than 64 deep"},
        // A string with a line end and a byte beyond ASCII, then a fault the message quotes readably.
        BadStep{"FaultAfterMultiLineString", Wrap("#1=IFCA('two\nlines \xE9');\n#2=IFCA(\x01);"),
                "bad.ifc:8: expected a value, found \"\\x01);\""},
        BadStep{"TruncatedFixture", FixtureText("truncated.ifc"),
                "bad.ifc:13: the file ends inside a parameter list (truncated?)"},
        BadStep{"MalformedFixture", FixtureText("malformed.ifc"),
                "bad.ifc:9: expected a value, found \"<<not a value>>)\""}),
    [](const ::testing::TestParamInfo<BadStep>& info) { return std::string(info.param.name); });
