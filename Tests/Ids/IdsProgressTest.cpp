// IdsProgressTest.cpp - an IDS check of a large file tells how far it is, stage by stage, and stops.
#include "IdsCheck.hpp"
#include "IdsReader.hpp"
#include "Import/IfcBuildingFile.hpp"
#include "Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Headless;

// Every report heard; asks for a stop once the stage named stopAt begins.
struct Heard : Progress::Listener {
    std::vector<Progress::Report> reports;
    std::string stopAt;
    Heard() { Progress::SetListener(this); }
    ~Heard() override { Progress::SetListener(nullptr); }
    void Update(const Progress::Report& report) override {
        reports.push_back(report);
        if (!stopAt.empty() && report.stage == stopAt) Progress::RequestStop();
    }
};

struct Checked {
    bool read = false;
    std::string error;
    Ids::IdsReport report;
};

Checked CheckBuilding(const std::string& stopAt, Heard* heard) {
    Ifc::Testing::IfcBuildingFile f;
    int storey = f.Storey("Level 0", 0.0);
    for (int k = 0; k < 200; ++k)
        f.Space("R" + std::to_string(k), "Room", storey, 5.0 * k, 0.0, 0.0);
    const std::string ifc = (Support::EmptyTestFolder() / "big.ifc").string();
    std::ofstream(ifc, std::ios::binary) << f.Text();
    Ids::IdsDocument ids;
    Checked out;
    EXPECT_TRUE(Ids::ReadIdsFile(FC_SOURCE_DIR "/Tests/Ids/fixtures/spaces-named.ids", &ids, &out.error))
        << out.error;
    heard->stopAt = stopAt;
    {
        Progress::Work work("check");
        out.read = Ids::CheckIfcFile(ids, ifc, &out.report, &out.error, &work);
    }
    return out;
}

TEST(IdsProgress, TheCheckTellsItsStagesAndEndsDone) {
    Heard heard;
    const Checked checked = CheckBuilding("", &heard);
    ASSERT_TRUE(checked.read) << checked.error;
    ASSERT_EQ(checked.report.specifications.size(), 1u);
    EXPECT_EQ(checked.report.specifications[0].applicable, 200u);
    std::vector<std::string> stages;
    for (const Progress::Report& r : heard.reports)
        if (stages.empty() || stages.back() != r.stage) stages.push_back(r.stage);
    // The bytes are told every so many instances, more than this file has; references and the check at once.
    EXPECT_EQ(stages, (std::vector<std::string>{"references", "checking"}));
    const Progress::Report& last = heard.reports.back();
    EXPECT_EQ(last.work, "check");
    EXPECT_TRUE(last.finished);
    EXPECT_FALSE(last.stopped);
    EXPECT_EQ(last.unit, "instances");
    EXPECT_GT(last.total, 200u * 5); // every instance of the file once per specification
    EXPECT_EQ(last.done, last.total);
}

TEST(IdsProgress, AStopAskedForEndsTheCheckWithoutAReport) {
    for (const char* stage : {"references", "checking"}) {
        Heard heard;
        const Checked checked = CheckBuilding(stage, &heard);
        EXPECT_FALSE(checked.read) << stage;
        EXPECT_NE(checked.error.find("big.ifc: the check was stopped"), std::string::npos) << checked.error;
        EXPECT_TRUE(checked.report.specifications.empty()) << stage;
        EXPECT_TRUE(heard.reports.back().stopped) << stage;
    }
}

} // namespace
