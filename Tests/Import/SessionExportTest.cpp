// SessionExportTest.cpp - export-ifc: the imported file written back byte for byte with a zone per TOP and
// its stamp's areas, read again to the same TOPs and areas; what it refuses.
#include "Host.hpp"
#include "Support/TestFolder.hpp"
#include "IfcExport.hpp"
#include "ProjectBuilder.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"
#include "TextFormat.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

using Headless::Host;

// Tests read this file in place; the one that has to alter its input works on a copy in its own
// folder.
const std::string Fixture = std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/units-2x3.ifc";

// Binary mode keeps line ends as they are, which the byte comparisons below depend on. A file that
// cannot be opened reads as an empty string, not as a failure.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// EXPECT is used since gtest's ASSERT macros need a function returning void. A script that does
// not parse is thus reported, but the caller still gets its vector and goes on.
std::vector<Headless::Action> Script(const std::string& text) {
    std::vector<Headless::Action> actions;
    std::vector<std::string> problems;
    EXPECT_TRUE(Headless::ParseScript(text, "s.fcs", &actions, &problems))
        << ::testing::PrintToString(problems);
    return actions;
}

// Joins the error events since the transcript was last cleared, one per line. A test that provokes
// two refusals must clear in between, or the first message could satisfy the second check.
std::string Errors() {
    std::string out;
    for (const Headless::Event& event : Host::Get().transcript.Events())
        if (event.kind == "error") out += event.text + "\n";
    return out;
}

// number -> TOP ID and the five areas of every zone of the open project.
std::map<std::string, std::pair<std::string, std::array<double, 5>>> Rooms() {
    // Keyed by room number, so two zones of one number would collapse into the later one. A zone
    // without stApartmentId gets an empty TOP ID.
    std::map<std::string, std::pair<std::string, std::array<double, 5>>> rooms;
    const Headless::Model& model = Host::Get().model();
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
        const Headless::Element& zone = *model.Find(guid);
        std::string top;
        for (const Headless::ParamValue& value : zone.params)
            if (value.name == "stApartmentId") top = Headless::ToUtf8(value.text);
        rooms[Headless::ToUtf8(zone.number)] = {top, zone.areas};
    }
    return rooms;
}

class SessionExport : public ::testing::Test {
protected:
    // The host is one object shared by the tests of this process, so what earlier tests left in
    // its transcript and answers goes first. The runner is set before the assertion, so TearDown
    // has one to finish even if Start fails.
    void SetUp() override {
        Host::Get().transcript.Clear();
        Host::Get().answers.Clear();
        dir = Support::TestFolder();
        Headless::RunnerOptions options;
        options.outDir = dir.string();
        runner = std::make_unique<Headless::SessionRunner>(options);
        ASSERT_TRUE(runner->Start());
    }
    void TearDown() override {
        // The runner is finished while its output folder still exists; the folder is removed after
        // that.
        runner->Finish();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<Headless::SessionRunner> runner;
};

} // namespace

TEST_F(SessionExport, ZonesPerTopAppendedAndReadBackToTheSameUnits) {
    // The stamps made by "menu create" supply the units to export. The relative name lands in the
    // runner's outDir, which is why it is read back from dir.
    ASSERT_TRUE(runner->Run(Script("import \"" + Fixture + "\"\nstory 0\nmenu create\nexport-ifc units.ifc")))
        << Errors();
    // Taken now because the import at the end replaces the open project.
    auto before = Rooms();
    std::string original = Read(Fixture), written = Read(dir / "units.ifc");

    // Every original byte stays: the new instances stand between the last instance and the data's end.
    std::size_t begin = written.find("/* Units written by Flatcard");
    // The header section ends with ENDSEC; too, so the search runs from the back to find the one
    // that closes the data.
    std::size_t end = written.rfind("ENDSEC;");
    ASSERT_NE(begin, std::string::npos);
    // Cutting the added stretch out of the written file must leave the original exactly.
    EXPECT_EQ(written.substr(0, begin) + written.substr(end), original);
    std::string added = written.substr(begin, end - begin);
    EXPECT_NE(added.find("=IFCZONE('"), std::string::npos);
    EXPECT_NE(added.find(",#5,'A',$,'Flatcard unit');"), std::string::npos)
        << added; // IFC2X3: five attributes
    EXPECT_NE(added.find("=IFCRELASSIGNSTOGROUP('"), std::string::npos);
    // #100 and #200 are the two rooms grouped, the $ after them the omitted object type, and the
    // last reference the zone.
    EXPECT_NE(added.find(",#5,$,$,(#100,#200),$,#"), std::string::npos) << added;
    EXPECT_NE(added.find("=IFCPROPERTYSINGLEVALUE('Total',$,IFCAREAMEASURE(32.),$);"), std::string::npos)
        << added;
    EXPECT_NE(added.find("=IFCPROPERTYSINGLEVALUE('Living',$,IFCAREAMEASURE(18.),$);"), std::string::npos);
    EXPECT_NE(added.find("'Flatcard_UnitAreas'"), std::string::npos);

    // Exported twice, the file is the same: the new GlobalIds come from the units, not from chance.
    ASSERT_TRUE(runner->Run(Script("export-ifc again.ifc"))) << Errors();
    EXPECT_EQ(Read(dir / "again.ifc"), written);

    // Our own importer reads it to the same TOPs and areas.
    ASSERT_TRUE(runner->Run(Script("import \"" + (dir / "units.ifc").string() + "\""))) << Errors();
    EXPECT_EQ(Rooms(), before);
    EXPECT_EQ(before.at("A.2").first, "A");
    EXPECT_EQ(before.at("B.1").first, "B");
}

TEST_F(SessionExport, RefusesWithoutItsImportedFile) {
    // A copy, because the test appends to it below.
    std::filesystem::copy_file(Fixture, dir / "copy.ifc");
    // Nothing has been imported yet in this session, so there is no source file to write back.
    EXPECT_FALSE(runner->RunAction(Script("export-ifc out.ifc")[0]));
    EXPECT_NE(Errors().find("export-ifc: the project was not imported from an IFC file"), std::string::npos)
        << Errors();
    ASSERT_TRUE(runner->RunAction(Script("import \"" + (dir / "copy.ifc").string() + "\"")[0])) << Errors();
    // Even a comment after the end of the file counts as a change. The unnamed stream closes at
    // the end of the statement, so the export sees the new bytes.
    std::ofstream(dir / "copy.ifc", std::ios::app) << "/* changed */\n";
    Host::Get().transcript.Clear();
    EXPECT_FALSE(runner->RunAction(Script("export-ifc out.ifc")[0]));
    EXPECT_NE(Errors().find("copy.ifc is gone or changed since it was imported"), std::string::npos)
        << Errors();
    // Neither refusal may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ifc"));
}

TEST(IfcExport, TextsAreWrittenAsStepStringsAndIdsAreIfcGlobalIds) {
    std::string text = Read(Fixture), out, error;
    std::vector<std::string> notes;
    Headless::Ifc::UnitResult unit;
    // The literal is split because a hex escape takes in every hex digit that follows: the c of
    // "che" would become part of \xBC.
    unit.top = "K\xC3\xBC"
               "che's \\ 1";
    // No space of the file has this guid. That is no error: the export succeeds, writes no zone
    // and leaves a note.
    unit.spaceGuids = {"unknown"};
    ASSERT_TRUE(Headless::Ifc::ExportIfcText(text, "u.ifc", {unit}, &out, &notes, &error)) << error;
    EXPECT_EQ(notes,
              std::vector<std::string>{"u.ifc: TOP K\xC3\xBC"
                                       "che's \\ 1: none of its rooms is a space of the file; no zone"});
    EXPECT_EQ(out.find("IFCZONE"), std::string::npos);
    Headless::Ifc::UnitResult named = unit;
    named.spaceGuids = {Headless::Ifc::GuidOfGlobalId("1Fc00000000000000SA100")};
    named.stamped = true;
    // The name holds an en dash, U+2013, and a character beyond 16 bits, U+1F3E0, so that both
    // wide string directives are needed. They are spelled here as UTF-8 bytes.
    named.lines = {{"Wohnen \xE2\x80\x93 \xF0\x9F\x8F\xA0", 0.5}};
    ASSERT_TRUE(Headless::Ifc::ExportIfcText(text, "u.ifc", {named}, &out, &notes, &error)) << error;
    // In the file itself the umlaut is \X2\00FC\X0\, the apostrophe is doubled and the backslash
    // is doubled; the C++ literal doubles each backslash once more.
    EXPECT_NE(out.find(",#5,'K\\X2\\00FC\\X0\\che''s \\\\ 1',$,'Flatcard unit');"), std::string::npos) << out;
    EXPECT_NE(out.find("IFCPROPERTYSINGLEVALUE('Wohnen \\X2\\2013\\X0\\ "
                       "\\X4\\0001F3E0\\X0\\',$,IFCAREAMEASURE(0.5),$);"),
              std::string::npos);
    std::string id = Headless::Ifc::GlobalIdOf("x");
    EXPECT_EQ(id.size(), 22u);
    // 22 characters of 6 bits make 132 bits for a 128-bit id, so the first character carries 2
    // bits and lies between 0 and 3.
    EXPECT_LE(id[0], '3');
    EXPECT_NE(id, Headless::Ifc::GlobalIdOf("y"));
}
