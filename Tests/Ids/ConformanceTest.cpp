// ConformanceTest.cpp - every IDS conformance case gives its expected outcome: pass- cases pass, fail-
// cases fail, invalid- IDS files are refused with the file and the line.
#include "IdsCheck.hpp"
#include "IdsReader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace Headless::Ids;

// One conformance case: an IDS file and the model beside it. The beginning of name, pass-, fail-
// or invalid-, decides what the test expects.
struct Case {
    std::string facet, name; // folder and file name without extension
    fs::path ids, ifc;
};

std::vector<Case> Cases() {
    std::vector<Case> out;
    const fs::path root = fs::path(FC_SHARED_DIR) / "data/ids/testcases";
    // gtest asks for the list while it registers tests, so a missing folder gives no cases here
    // instead of an exception; TheCasesAreThere then reports it.
    if (!fs::is_directory(root)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".ids")
            out.push_back({entry.path().parent_path().filename().string(), entry.path().stem().string(), entry.path(),
                           fs::path(entry.path()).replace_extension(".ifc")});
    // Directory iteration has no fixed order; sorting by path keeps the order of the tests the
    // same from run to run.
    std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) { return a.ids < b.ids; });
    return out;
}

// gtest finds this by argument-dependent lookup and shows folder/name instead of the raw bytes of
// the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.facet << "/" << c.name; }

class ConformanceCase : public testing::TestWithParam<Case> {};

TEST_P(ConformanceCase, GivesItsExpectedOutcome) {
    const Case& c = GetParam();
    IdsDocument ids;
    std::string error;
    const bool read = ReadIdsFile(c.ids.string(), &ids, &error);
    // rfind from position 0 can only match at the start, so this asks whether the name begins with
    // the prefix. An invalid- case ends in this branch and its model is never opened.
    if (c.name.rfind("invalid-", 0) == 0) {
        EXPECT_FALSE(read) << c.ids << " was read, but is invalid";
        // The problem names the file and a line in it.
        EXPECT_EQ(error.rfind(c.ids.string() + ":", 0), 0u) << error;
        EXPECT_TRUE(ids.specifications.empty());
        return;
    }
    ASSERT_TRUE(read) << error;
    IdsReport report;
    ASSERT_TRUE(CheckIfcFile(ids, c.ifc.string(), &report, &error)) << error;
    // Gathered before the verdict, so that a pass- case that fails shows each specification with
    // its findings.
    std::string failures;
    for (const SpecificationResult& s : report.specifications) {
        failures += s.name + ": " + s.problem;
        for (const IdsFinding& f : s.failures) failures += "\n  " + f.entity + " " + f.globalId + " " + f.requirement;
        failures += "\n";
    }
    if (c.name.rfind("pass-", 0) == 0)
        EXPECT_TRUE(report.Passed()) << failures;
    else
        EXPECT_FALSE(report.Passed()) << "every specification passed";
}

// gtest accepts only letters, digits and underscores in a test name: folder ids and file pass-a_b
// become ids_pass_a_b. Two cases whose names become equal this way would be rejected as
// duplicates.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.facet + "_" + info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ids, ConformanceCase, testing::ValuesIn(Cases()), CaseName);
// Without this, an empty case list would add a failing test of gtest's own; the count below
// reports that state with a clearer message.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConformanceCase);

TEST(Conformance, TheCasesAreThere) {
    EXPECT_GE(Cases().size(), 250u) << "the conformance cases are missing from " FC_SHARED_DIR;
}

} // namespace
