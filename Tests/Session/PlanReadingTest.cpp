// PlanReadingTest.cpp - plans read back as written: labels clear of stamps, neighbouring units told apart,
// drawn to scale; on the sample building, the imported duplex and a dense generated storey.
#include <gtest/gtest.h>

#include "PlanReading.hpp"
#include "RenderTestModel.hpp"

#include <cstdio>

using namespace RenderTest;

namespace {

// Runs flatcard-host; the exit status, its output in *output.
int RunHost(const std::string& arguments, std::string* output) {
    FILE* pipe = popen((std::string(FC_HOST_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output->append(buffer, n);
    return pclose(pipe);
}

// Every plan written into dir, read back and inspected.
void ExpectReadablePlans(const std::filesystem::path& dir, std::size_t plans, std::size_t* rooms) {
    std::size_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".svg" || entry.path().filename().string().rfind("plan-", 0) != 0)
            continue;
        ++found;
        SCOPED_TRACE(entry.path().string());
        const std::string svg = ReadFile(entry.path());
        const PlanReading::Plan plan = PlanReading::Read(svg);
        std::size_t failing = 0; // rooms that fail the area check say so on a fourth line
        for (std::size_t at = svg.find("class=\"room-check\""); at != std::string::npos;
             at = svg.find("class=\"room-check\"", at + 1))
            ++failing;
        const PlanReading::Findings f = PlanReading::Inspect(plan);
        EXPECT_EQ(f.underStamp, 0u) << testing::PrintToString(f.faults);
        EXPECT_EQ(f.closeColours, 0u) << testing::PrintToString(f.faults);
        PlanReading::ExpectDrawnToScale(plan);
        EXPECT_EQ(f.labels, 3 * plan.rooms.size() + failing) << "number, name and TOP ID of every room";
        *rooms += plan.rooms.size();
    }
    EXPECT_EQ(found, plans);
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

} // namespace

TEST(PlanReading, TheSampleBuildingAfterTheMainJob) {
    const ScratchDir scratch("sample");
    std::string output;
    ASSERT_EQ(RunHost(std::string("--project ") + FC_SOURCE_DIR + "/Examples/residential.json --script " +
                          FC_SOURCE_DIR + "/Examples/main-job.fcs --out " + scratch.path.string() +
                          " --render plans --prefs " + (scratch.path / "prefs.json").string(),
                      &output),
              0)
        << output;
    std::size_t rooms = 0;
    ExpectReadablePlans(scratch.path / "plans", 4, &rooms);
    EXPECT_EQ(rooms, 118u);
}

TEST(PlanReading, TheImportedDuplex) {
    const std::string duplex = std::string(FC_SHARED_DIR) + "/data/duplex.ifc";
    if (!std::filesystem::exists(duplex)) GTEST_SKIP() << duplex << " is not here";
    const ScratchDir scratch("duplex");
    std::string output;
    ASSERT_EQ(RunHost("--import " + duplex + " --script " + FC_SOURCE_DIR + "/Examples/duplex.fcs --out " +
                          scratch.path.string() + " --prefs " + (scratch.path / "prefs.json").string(),
                      &output),
              0)
        << output;
    std::size_t rooms = 0;
    ExpectReadablePlans(scratch.path / "plans", 4, &rooms);
    EXPECT_EQ(rooms, 21u);
}

// Sixteen units in two rows of eight along a corridor, six rooms each; the add-on places each stamp over
// the unit's first rooms, where the labels were.
TEST(PlanReading, ADenseStoreyOfSixteenUnits) {
    const ScratchDir scratch("dense");
    WriteText(scratch.path / "stamp.fcs", "open\nanswer alert 31019 1\nstory 0\nmenu create\n"
                                          "expect stamps count == 16\nrender plans\n");
    std::string output;
    ASSERT_EQ(RunHost(std::string("--project ") + FC_SOURCE_DIR +
                          "/Tests/Session/fixtures/dense-storey.json" + " --script " +
                          (scratch.path / "stamp.fcs").string() + " --out " + scratch.path.string() +
                          " --prefs " + (scratch.path / "prefs.json").string(),
                      &output),
              0)
        << output;
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
    std::size_t rooms = 0;
    ExpectReadablePlans(scratch.path / "plans", 1, &rooms);
    EXPECT_EQ(rooms, 97u);
}

// The scale as a script's render line and the command line state it, and refused where it is no scale.
TEST(PlanReading, TheScaleFromTheScriptAndTheCommandLine) {
    const ScratchDir scratch("scale");
    WriteText(scratch.path / "s.fcs", "render at50 scale=1:50\nrender at500 links scale=1:500\n");
    std::string output;
    ASSERT_EQ(RunHost(std::string("--project ") + FC_SOURCE_DIR +
                          "/Tests/Session/fixtures/small.json --script " + (scratch.path / "s.fcs").string() +
                          " --out " + scratch.path.string() + " --render at20 --render-scale 1:20 --prefs " +
                          (scratch.path / "prefs.json").string(),
                      &output),
              0)
        << output;
    for (const auto& [dir, scale] : {std::pair{"at50", 50}, {"at500", 500}, {"at20", 20}}) {
        const PlanReading::Plan plan = PlanReading::Read(ReadFile(scratch.path / dir / "plan-0.svg"));
        EXPECT_EQ(plan.scale, scale) << dir;
        PlanReading::ExpectDrawnToScale(plan);
    }
    WriteText(scratch.path / "bad.fcs", "render plans scale=1:0\n");
    output.clear();
    EXPECT_NE(RunHost("--no-addon --script " + (scratch.path / "bad.fcs").string(), &output), 0);
    EXPECT_NE(output.find("bad.fcs:1: render: scale \"1:0\""), std::string::npos) << output;
    output.clear();
    EXPECT_NE(RunHost("--no-addon --render-scale 100", &output), 0);
    EXPECT_NE(output.find("--render-scale"), std::string::npos) << output;
}
