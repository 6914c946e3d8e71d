// CompareSessionTest.cpp - the compare action and --compare: the report in the transcript, its files and
// overlay plans under --out, and refusals that change nothing.
#include "Host.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"
#include "Support/HostProcess.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Headless::Host;

const std::string DuplexPath = std::string(FC_SHARED_DIR) + "/data/duplex.ifc";

// A file that cannot be opened reads as an empty string, so it shows up as a failed content check
// or a JSON parse error in the test.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test gets its own folder and runner, but Host is one object for the whole process, so what
// it keeps from an earlier test has to be cleared.
class CompareSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests count the events in the transcript; those of an earlier test would be counted
        // too.
        Host::Get().transcript.Clear();
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("flatcard-compare-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Output and script folder are the same, so the before.json that save writes is the one
        // compare finds under that name.
        Headless::RunnerOptions options;
        options.loadAddOn = false; // a comparison reads the rooms; the add-on plays no part
        options.outDir = dir.string();
        options.scriptDir = dir.string();
        runner = std::make_unique<Headless::SessionRunner>(options);
        // A failure here keeps the test body from running, though TearDown still does.
        ASSERT_TRUE(runner->Start());
    }
    void TearDown() override {
        // The runner finishes while its output folder still exists; the folder goes afterwards.
        runner->Finish();
        std::filesystem::remove_all(dir);
    }
    // Runs the lines; false at the first that fails.
    bool Run(const std::string& script) {
        std::vector<Headless::Action> actions;
        std::vector<std::string> problems;
        // The whole script is parsed before any of it runs. A parse failure leaves its messages in
        // parseProblems, while a failure in running leaves them in the transcript, where Errors()
        // reads them.
        if (!Headless::ParseScript(script, "s.fcs", &actions, &problems)) {
            parseProblems = problems;
            return false;
        }
        return runner->Run(actions);
    }
    // One line for each error event since the transcript was last cleared, and an empty string
    // when there is none.
    std::string Errors() const {
        std::string out;
        for (const Headless::Event& e : Host::Get().transcript.OfKind("error"))
            out += e.text + "\n";
        return out;
    }
    std::filesystem::path dir;
    std::unique_ptr<Headless::SessionRunner> runner;
    // Filled only when Run could not parse its script.
    std::vector<std::string> parseProblems;
};

// The saved file is the older version and the model in the session, with A102 moved from unit A to
// B, is the newer one.
TEST_F(CompareSession, WritesTheReportItsFilesAndAPlanPerStorey) {
    ASSERT_TRUE(Run("import " + DuplexPath +
                    "\nsave before.json\nset A102 top=\"B\"\ncompare before.json into cmp\n"))
        << Errors();
    const std::vector<Headless::Event> shown = Host::Get().transcript.OfKind("show");
    // Fatal, because the lines below index the first event.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("room A102 Living Room (storey 0 Level 1, A): moved from A to B"),
              std::string::npos)
        << shown[0].text;
    // Units A and B both change when a room passes between them; the third unit stays as it was.
    EXPECT_EQ(shown[0].data["summary"]["changed"], 2);
    EXPECT_EQ(shown[0].data["summary"]["unchanged"], 1);

    const nlohmann::json whole = nlohmann::json::parse(Read(dir / "cmp/compare.json"));
    EXPECT_EQ(whole["rooms"][0]["differences"], nlohmann::json::array({"unit"}));
    EXPECT_EQ(whole["units"][0]["before"], "A");
    // Unit A loses the area of A102: 108.0208 - 138.1624 = -30.1416, the same figures as in the
    // CSV row below.
    EXPECT_NEAR(whole["units"][0]["figures"]["area0"]["change"].get<double>(), -30.1416, 1e-3);

    // Each line has to be a JSON value by itself; parse throws on one that is not, which fails the
    // test.
    std::istringstream lines(Read(dir / "cmp/compare.jsonl"));
    std::vector<std::string> records;
    for (std::string line; std::getline(lines, line);)
        records.push_back(nlohmann::json::parse(line)["record"]);
    // The order is part of what is checked: the summary comes first and the whole building last.
    EXPECT_EQ(records.front(), "summary");
    EXPECT_EQ(records.back(), "building");
    EXPECT_EQ(std::count(records.begin(), records.end(), "unit"), 3);
    EXPECT_EQ(std::count(records.begin(), records.end(), "storey"), 4);

    const std::string csv = Read(dir / "cmp/compare.csv");
    // The header is compared whole, so a new, renamed or moved column fails here. Each of the five
    // areas has three columns: before, after and change.
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "Scope,Before,After,Change,Rooms before,Rooms after,area0 before (m²),area0 after (m²),"
              "area0 change (m²),area1 before (m²),area1 after (m²),area1 change (m²),area2 before (m²),"
              "area2 after (m²),area2 change (m²),area3 before (m²),area3 after (m²),area3 change (m²),"
              "area4 before (m²),area4 after (m²),area4 change (m²),What changed");
    // The leading newline ties the match to the start of a row. Ten rooms become nine as A102
    // leaves the unit.
    EXPECT_NE(csv.find("\nunit,A,A,changed,10,9,138.1624,108.0208,-30.1416,"), std::string::npos) << csv;

    // The file name carries the storey's index, which is negative below storey 0, and there is one
    // plan for each of the four storeys.
    for (const char* story : {"-1", "0", "1", "2"})
        EXPECT_TRUE(std::filesystem::exists(dir / ("cmp/plan-" + std::string(story) + ".svg")));
    // A102 lies on storey 0, so its change is looked for in that plan. The searches are on plain
    // text, so the order of the SVG attributes matters.
    const std::string plan = Read(dir / "cmp/plan-0.svg");
    EXPECT_NE(plan.find("<path class=\"compare-changed\" data-id=\"A102\" data-change=\"changed\""),
              std::string::npos);
    EXPECT_NE(plan.find("data-top=\"B\" data-change=\"changed\""), std::string::npos);
    EXPECT_NE(plan.find("compared with " + (dir / "before.json").string()), std::string::npos);
}

// With newer, the named file counts as the later version and the session's model as the earlier.
// The edit went from A to B, so the report reads from B to A.
TEST_F(CompareSession, NewerTurnsTheComparisonAround) {
    ASSERT_TRUE(
        Run("import " + DuplexPath + "\nsave before.json\nset A102 top=\"B\"\ncompare before.json newer\n"))
        << Errors();
    const std::vector<Headless::Event> shown = Host::Get().transcript.OfKind("show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("moved from B to A"), std::string::npos) << shown[0].text;
    // Without into, the files go to the folder compare.
    EXPECT_TRUE(std::filesystem::exists(dir / "compare/compare.csv"));
}

TEST_F(CompareSession, RefusesWhatItCannotCompareAndChangesNothing) {
    ASSERT_TRUE(Run("import " + DuplexPath + "\nsave before.json\n")) << Errors();
    // Counted before the refusals, so that each one can be shown to leave the model's rooms alone.
    const std::size_t zones = Host::Get().model().ElementsOfType(API_ZoneID).size();
    struct Refusal {
        const char* line;
        const char* problem;
    };
    const Refusal refusals[] = {
        {"compare missing.json", "missing.json: cannot read the file"},
        {"compare before.json top=Pset.Unit", "compare: a mapping is for an IFC file; "},
        {"compare before.json into ../outside", "outside"},
    };
    for (const Refusal& r : refusals) {
        // Cleared for each line, so that Errors() holds only the messages of this refusal.
        Host::Get().transcript.Clear();
        std::vector<Headless::Action> actions;
        std::vector<std::string> problems;
        // These lines are well formed and must parse; it is running them that has to fail.
        ASSERT_TRUE(Headless::ParseScript(r.line, "s.fcs", &actions, &problems)) << r.line;
        EXPECT_FALSE(runner->RunAction(actions[0])) << r.line;
        EXPECT_NE(Errors().find(r.problem), std::string::npos) << r.line << ": " << Errors();
        EXPECT_EQ(Host::Get().model().ElementsOfType(API_ZoneID).size(), zones);
    }
    // No refusal may leave the default output folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "compare"));
    // A compare without a file is already turned down by the parser, so its message is in
    // parseProblems and not in the transcript.
    EXPECT_FALSE(Run("compare"));
    ASSERT_EQ(parseProblems.size(), 1u);
    EXPECT_NE(parseProblems[0].find("the file of the other version"), std::string::npos) << parseProblems[0];
}

TEST(CompareCommandLine, ComparesTwoFilesGivenOnIt) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("flatcard-compare-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string host = std::string(FC_HOST_EXE) + " --no-addon --prefs " + (dir / "prefs").string();
    // A first run of the host makes both versions. The script comes in through a here-document,
    // whose quoted 'EOF' keeps the shell from expanding anything in it; the redirection has to
    // stand before the script's first line.
    Support::HostRun save =
        Support::RunCommand(host + " --import " + DuplexPath + " --out " + dir.string() +
                            " --script /dev/stdin <<'EOF' 2>&1\nsave before.json\nset A104 "
                            "category=1\nsave after.json\nEOF");
    ASSERT_EQ(save.status, 0) << save.output;
    Support::HostRun run = Support::RunCommand(host + " --compare " + (dir / "before.json").string() + " " +
                                               (dir / "after.json").string() + " --out " +
                                               (dir / "out").string() + " --json 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("room A104 Bathroom 1 (storey 0 Level 1, A): category "), std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "out/compare/plan-0.svg"));
    // One file alone is not enough for --compare outside a session, and the host exits with status
    // 2.
    Support::HostRun wrong = Support::RunCommand(host + " --compare " + (dir / "before.json").string() +
                                                 " --out " + (dir / "out").string() + " 2>&1");
    EXPECT_EQ(wrong.status, 2) << wrong.output;
    std::filesystem::remove_all(dir);
}

TEST(CompareCommandLine, TwoIfcFilesAreImportedWithTheSameMapping) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("flatcard-compare-map-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A TOP ID source neither file has: if the older file were imported with the default mapping instead, its
    // units would all be removed.
    Support::HostRun run = Support::RunCommand(
        std::string(FC_HOST_EXE) + " --no-addon --prefs " + (dir / "prefs").string() + " --compare " +
        DuplexPath + " " + DuplexPath + " --map top=Nothing.There --out " + (dir / "out").string() + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    // With a mapping that finds nothing, the rooms of both versions fall into one and the same
    // unit, so the report has one unchanged unit and no room changes.
    EXPECT_NE(run.output.find("(after): 1 unit: 1 unchanged; 0 room changes"), std::string::npos)
        << run.output;
    std::filesystem::remove_all(dir);
}

} // namespace
