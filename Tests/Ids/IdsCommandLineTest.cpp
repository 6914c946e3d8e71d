// IdsCommandLineTest.cpp - flatcard-host --ids, --write-ids and the script action ids as a coordinator
// runs them: the outcome in the exit status, the transcript, ids.json and ids.html.
#include "Support/HostProcess.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Support::HostRun;

// A folder of the test's own, removed when the test ends.
class IdsCommandLine : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("flatcard-ids-" + std::to_string(getpid()) + "-" + info->name());
        // Process ids come round again, so a folder left by a run that was cut short could still
        // be here.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the host with its output folder set to dir/out. Error output is merged into the
    // standard output, so a test finds messages from both in run.output. The runs of one test
    // share the folder: a later run can read what an earlier one wrote, and also still sees its
    // old reports.
    HostRun Host(const std::string& args) {
        return Support::RunCommand(std::string(FC_HOST_EXE) + " " + args + " --out " + (dir / "out").string() +
                                   " 2>&1");
    }
    // A file that cannot be opened gives an empty text, so the caller's search or JSON parse fails
    // rather than this function.
    std::string Read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir;
};

const std::string Duplex = FC_SHARED_DIR "/data/duplex.ifc";
const std::string Cases = FC_SHARED_DIR "/data/ids/testcases/";

// Each row runs the host once. Status 0 means that the specification passed and 1 that it failed;
// 2 stands for a check that could not be made, here because of an invalid IDS, a truncated model
// or a folder given as the IDS.
TEST_F(IdsCommandLine, TheExitStatusSaysHowTheCheckWent) {
    const struct {
        std::string args;
        int status;
        const char* says;
    } runs[] = {
        {"--ids " + Cases + "ids/pass-a_minimal_ids_can_check_a_minimal_ifc_2_2.ids --ifc " + Cases +
             "ids/pass-a_minimal_ids_can_check_a_minimal_ifc_2_2.ifc",
         0, "1 of 1 specification passed"},
        {"--ids " + Cases + "ids/fail-a_minimal_ids_can_check_a_minimal_ifc_1_2.ids --ifc " + Cases +
             "ids/fail-a_minimal_ids_can_check_a_minimal_ifc_1_2.ifc",
         1, "0 of 1 specification passed"},
        {"--ids " + Cases + "entity/invalid-invalid_entities_always_fail.ids --ifc " + Duplex, 2,
         "invalid-invalid_entities_always_fail.ids:18: the entity 'IFCRABBIT' is no entity of IFC2X3"},
        {"--ids " + Cases + "ids/pass-a_minimal_ids_can_check_a_minimal_ifc_2_2.ids --ifc " FC_SOURCE_DIR
         "/Tests/Import/fixtures/truncated.ifc",
         2, "truncated.ifc"},
        {"--ids " FC_SOURCE_DIR "/Tests/Ids/fixtures --ifc " + Duplex, 2, "fixtures: is a folder, not a file"},
    };
    for (const auto& r : runs) {
        const HostRun run = Host(r.args);
        EXPECT_EQ(run.status, r.status) << r.args << "\n" << run.output;
        EXPECT_NE(run.output.find(r.says), std::string::npos) << run.output;
    }
}

// Goes the whole way round: the host writes an IDS from the mapping, xmllint validates it against
// the schema, and a second run checks the same model with it. The one failing space must then
// appear alike in ids.json, ids.html and the transcript.
TEST_F(IdsCommandLine, WrittenIdsChecksTheDuplexAndNamesTheFailingSpace) {
    const HostRun written = Host("--write-ids duplex.ids --mapping " FC_SOURCE_DIR
                                 "/Tests/Ids/fixtures/duplex-mapping.json --import " + Duplex + " --no-addon");
    // The later steps read out/duplex.ids, so the test ends here if it was not written.
    ASSERT_EQ(written.status, 0) << written.output;
    // The IDS the import needs is valid against the schema for any IDS reader.
    const HostRun lint = Support::RunCommand("XML_CATALOG_FILES=" FC_SOURCE_DIR "/HeadlessHost/Ids/schema/catalog.xml "
                                             "xmllint --noout --nonet --schema " FC_SOURCE_DIR
                                             "/HeadlessHost/Ids/schema/ids.xsd " + (dir / "out/duplex.ids").string() +
                                             " 2>&1");
    // xmllint says "validates" on success and "fails to validate" otherwise, so the final s tells
    // them apart. It reports this on the error stream, which is why the command redirects it. With
    // --nonet nothing is fetched, so schemas that the XSD imports have to come through the local
    // catalog.
    EXPECT_NE(lint.output.find("validates"), std::string::npos) << lint.output;

    // Status 1 is the right outcome here: the check itself ran, and one space has no TOP ID.
    const HostRun run = Host("--json --ids " + (dir / "out/duplex.ids").string() + " --ifc " + Duplex);
    EXPECT_EQ(run.status, 1) << run.output;
    const auto json = nlohmann::json::parse(Read(dir / "out/ids.json"));
    ASSERT_EQ(json["specifications"].size(), 4u);
    const auto& top = json["specifications"][0];
    EXPECT_EQ(top["specification"], "Spaces have a TOP ID");
    EXPECT_EQ(top["status"], "failed");
    // Stops before the element access below, since indexing a constant JSON array beyond its end
    // is undefined.
    ASSERT_EQ(top["failures"].size(), 1u);
    EXPECT_EQ(top["failures"][0]["globalId"], "0pNy6pOyf7JPmXRLgxs3sW");
    EXPECT_EQ(top["failures"][0]["name"], "R301");
    const std::string html = Read(dir / "out/ids.html");
    EXPECT_NE(html.find("<td>0pNy6pOyf7JPmXRLgxs3sW</td><td>IFCSPACE</td><td>R301</td>"), std::string::npos);
    // The transcript's JSON lines carry the same findings.
    EXPECT_NE(run.output.find("\"globalId\":\"0pNy6pOyf7JPmXRLgxs3sW\""), std::string::npos) << run.output;
}

TEST_F(IdsCommandLine, TheScriptActionChecksTheImportedFileBesideThePlans) {
    const HostRun written = Host("--write-ids duplex.ids --mapping " FC_SOURCE_DIR
                                 "/Tests/Ids/fixtures/duplex-mapping.json --import " + Duplex + " --no-addon");
    ASSERT_EQ(written.status, 0) << written.output;
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the host opens it. The last word of the ids action, plans, is the folder under the
    // output folder where the reports go.
    std::ofstream(dir / "s.fcs") << "render plans\nids " << (dir / "out/duplex.ids").string() << " plans\n";
    const HostRun run = Host("--import " + Duplex + " --mapping " FC_SOURCE_DIR
                             "/Tests/Ids/fixtures/duplex-mapping.json --script " + (dir / "s.fcs").string());
    // A failed specification in a script action reaches the exit status just as with --ids.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("specification 'Spaces have a TOP ID' (required): failed, 1 of 21 elements"),
              std::string::npos)
        << run.output;
    // The reports have to lie in the same folder as the rendered plan.
    EXPECT_TRUE(fs::exists(dir / "out/plans/ids.json"));
    EXPECT_TRUE(fs::exists(dir / "out/plans/ids.html"));
    EXPECT_TRUE(fs::exists(dir / "out/plans/plan-0.svg"));
}

TEST_F(IdsCommandLine, IdsWithImportChecksAfterTheSessionAndARefusedIdsChangesNothing) {
    // No --ifc is given: the IDS is checked against the imported file.
    const HostRun passing =
        Host("--import " + Duplex + " --no-addon --ids " FC_SOURCE_DIR "/Tests/Ids/fixtures/spaces-named.ids");
    EXPECT_EQ(passing.status, 0) << passing.output;
    EXPECT_TRUE(fs::exists(dir / "out/ids.json"));
    // Both runs share the output folder. Without this removal, the report of the passing run would
    // still be there and the last expectation could not tell whether the refused run wrote one.
    fs::remove(dir / "out/ids.json");
    const HostRun refused = Host("--ids " + Cases + "attribute/invalid-inverse_attributes_cannot_be_checked_and_always_fail.ids"
                                 " --ifc " + Duplex);
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("EngagedIn"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(dir / "out/ids.json"));
}

} // namespace
