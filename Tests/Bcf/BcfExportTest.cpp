// BcfExportTest.cpp - the check's findings written as BCF topics through flatcard-host, checked with xmllint
// against the BCF 3.0 schemas, and read back onto the same project.
#include "BcfTestSupport.hpp"

#include "BcfRead.hpp"
#include "GlobalId.hpp"

#include <map>

namespace {

using BcfTest::Host;
using BcfTest::ScopedDir;

// The ids of the fixture's rooms that the scripts call Z2 and Z3. Topics carry them in the IFC
// GlobalId form, so the tests convert them with GlobalIdOfGuid before searching.
const char* const Z2Guid = "22222222-2222-4222-8222-222222222222";
const char* const Z3Guid = "33333333-3333-4333-8333-333333333333";

std::string Project() {
    return "--project " + BcfTest::Fixture("checked.json");
}

// Every XML file of the archive checked by xmllint against the schema of its kind; the failures' output.
std::string SchemaFailures(const ScopedDir& dir, const std::string& archive) {
    std::vector<Bcf::ZipEntry> entries;
    std::string problem;
    // An archive that cannot be unzipped returns its problem as the failure text, so a caller
    // comparing with the empty string fails with the reason.
    if (!Bcf::ReadZip(BcfTest::ReadBytes(archive), Bcf::ZipLimits{}, &entries, &problem)) return problem;
    // Keyed by how an entry's name ends, because markup and viewpoint files sit in a folder for
    // each topic: "<guid>/markup.bcf" ends with "markup.bcf" and is checked against markup.xsd.
    // The length test below keeps the subtraction from wrapping round for names shorter than the
    // ending.
    const std::map<std::string, std::string> schemaOf = {{"bcf.version", "version.xsd"},
                                                         {"extensions.xml", "extensions.xsd"},
                                                         {"markup.bcf", "markup.xsd"},
                                                         {".bcfv", "visinfo.xsd"}};
    std::string failures;
    int checked = 0;
    for (const Bcf::ZipEntry& e : entries) {
        std::string schema;
        for (const auto& [end, xsd] : schemaOf)
            if (e.name.size() >= end.size() &&
                e.name.compare(e.name.size() - end.size(), end.size(), end) == 0)
                schema = xsd;
        // Entries with no schema, such as snapshots, are passed over and not counted.
        if (schema.empty()) continue;
        // One file is reused for each entry, so xmllint has to run before the next entry
        // overwrites it.
        const std::string file = dir / "entry.xml";
        BcfTest::WriteBytes(file, e.bytes);
        // xmllint writes its findings to stderr, and 2>&1 brings them into the captured output.
        // The schema's path is quoted for the shell.
        Support::HostRun run = Support::RunCommand(
            "xmllint --noout --schema '" + BcfTest::SharedBcf("schemas/" + schema) + "' " + file + " 2>&1");
        ++checked;
        if (run.status != 0) failures += e.name + ": " + run.output;
    }
    // An archive with no checked entry is a failure in itself. Otherwise the empty string would
    // also mean that nothing was looked at.
    return checked == 0 ? "no XML file checked" : failures;
}

// The PNG's width and height from its header.
std::pair<int, int> PngSize(const std::string& png) {
    // A PNG opens with an 8-byte signature, then the header chunk's length and type at 4 bytes
    // each, then width at 16 and height at 20. That needs 24 bytes, and anything shorter or
    // without the signature gives {0, 0}.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    // PNG numbers are stored with the high byte first. The casts stop bytes from 0x80 up from
    // being sign-extended: 800 is the bytes 00 00 03 20, so 3 * 256 + 32.
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return {word(16), word(20)};
}

// Looks at the first component of the first viewpoint of each topic and returns the first match,
// or null. The emptiness tests come before the indexing they guard. The pointer goes into the
// archive's own topics, so the archive must outlive it.
const Bcf::Topic* TopicOn(const Bcf::Archive& archive, const std::string& ifcGuid) {
    for (const Bcf::Topic& t : archive.topics)
        if (!t.viewpoints.empty() && !t.viewpoints[0].components.empty() &&
            t.viewpoints[0].components[0].ifcGuid == ifcGuid)
            return &t;
    return nullptr;
}

// The whole round: the palette's findings written, every file valid, and read back onto the project with
// every topic found on its elements.
TEST(BcfExport, FindingsBecomeValidTopicsThatReadBackOntoTheirElements) {
    ScopedDir dir;
    // bcf writes into the run's out folder while bcf-in takes its path from the run's own folder,
    // hence "topics.bcf" first and "out/topics.bcf" after. The set command makes area2 31, above
    // the room's area1 of 30, and the palette is opened again after it and before the export. The
    // expect lines then test the topics as read back.
    Support::HostRun run = Host(dir, Project(), R"(
menu check-all
menu create
set Z2 area2=31
menu palette
bcf topics.bcf author="Anna Surveyor"
bcf-in out/topics.bcf
expect bcf /topics count == 3
expect bcf /topics/0/missing count == 0
expect bcf /topics/1/missing count == 0
expect bcf /topics/2/missing count == 0
expect bcf /topics/2/elements/0/ref == "label-1"
)");
    ASSERT_EQ(run.status, 0) << run.output;
    // Two errors and one warning make the three topics that the script expects to read back.
    EXPECT_NE(run.output.find("/out/topics.bcf: 3 topics (2 Error, 1 Warning)"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("/out/topics.bcf: 3 topics, 3 on the project's elements"), std::string::npos);
    const std::string archive = dir / "out/topics.bcf";
    EXPECT_EQ(SchemaFailures(dir, archive), "");

    // The archive is read a second time here in the test, to compare fields that the script's
    // expect lines do not look at.
    Bcf::Archive read;
    std::vector<std::string> notes;
    std::string problem;
    ASSERT_TRUE(Bcf::ReadArchive(BcfTest::ReadBytes(archive), Bcf::ReadOptions{}, &read, &notes, &problem))
        << problem;
    EXPECT_TRUE(notes.empty());
    // The search goes by GlobalId, not by the order of the topics, so the test does not depend on
    // which finding is written first.
    const Bcf::Topic* bathroom = TopicOn(read, Headless::Ifc::GlobalIdOfGuid(Z2Guid));
    ASSERT_NE(bathroom, nullptr);
    EXPECT_EQ(bathroom->title, "Inconsistent room 1.2 Bathroom (TOP 1)");
    EXPECT_EQ(bathroom->type, "Error");
    EXPECT_EQ(bathroom->status, "Open");
    EXPECT_EQ(bathroom->author, "Anna Surveyor");
    // The labels are compared in order: the TOP ID, the storey, then the kind of finding.
    EXPECT_EQ(bathroom->labels, (std::vector<std::string>{"TOP 1", "Ground floor", "Inconsistent rooms"}));
    // The areas and the two steps of the check they break.
    EXPECT_NE(bathroom->description.find("area1 30.00 m² exceeds area0 + area4 = 12.00 m²"),
              std::string::npos)
        << bathroom->description;
    // This second step comes from the script's area2=31. The first one, 30 against 12, needs no
    // edit of area2.
    EXPECT_NE(bathroom->description.find("area2 31.00 m² exceeds area1 30.00 m²"), std::string::npos)
        << bathroom->description;
    // Looking straight down on the ground floor, over the bathroom (5..8 x 0..4), the snapshot its shape.
    const Bcf::Viewpoint& v = bathroom->viewpoints[0];
    // The optional is tested before it is read, and ASSERT stops the test here because the lines
    // below dereference the camera.
    ASSERT_TRUE(v.camera && v.camera->orthogonal);
    // The middle of the room: (5 + 8) / 2 = 6.5 across and (0 + 4) / 2 = 2 along.
    EXPECT_DOUBLE_EQ(v.camera->viewPoint.x, 6.5);
    EXPECT_DOUBLE_EQ(v.camera->viewPoint.y, 2.0);
    // The eye is 10 m above the storey's floor. The ground floor is at 0, which gives 10, and the
    // first floor at 3 m gives the 13 checked further down.
    EXPECT_DOUBLE_EQ(v.camera->viewPoint.z, 10.0);
    EXPECT_DOUBLE_EQ(v.camera->direction.z, -1.0);
    // With the view going straight down z, the up vector has to lie in the plan, and y as up puts
    // the plan's y axis upright in the picture.
    EXPECT_DOUBLE_EQ(v.camera->upVector.y, 1.0);
    EXPECT_DOUBLE_EQ(v.camera->viewToWorldScale, 8.0); // the 4 m of the room and 2 m either side
    // The same proportion as the 800 by 600 snapshot, so camera and picture show the same frame.
    EXPECT_NEAR(v.camera->aspectRatio, 4.0 / 3.0, 1e-12);
    ASSERT_EQ(v.components.size(), 1u);
    // The project's own id travels beside the GlobalId in its original spelling.
    EXPECT_EQ(v.components[0].authoringToolId, Z2Guid);
    std::vector<Bcf::ZipEntry> entries;
    ASSERT_TRUE(Bcf::ReadZip(BcfTest::ReadBytes(archive), Bcf::ZipLimits{}, &entries, &problem));
    std::string png;
    // The viewpoint names its snapshot relative to the topic's folder, and that folder is named by
    // the topic's guid. If no entry matches, png stays empty and PngSize gives {0, 0}, which fails
    // the check.
    for (const Bcf::ZipEntry& e : entries)
        if (e.name == bathroom->guid + "/" + v.snapshot) png = e.bytes;
    EXPECT_EQ(PngSize(png), std::make_pair(800, 600));

    const Bcf::Topic* upstairs = TopicOn(read, Headless::Ifc::GlobalIdOfGuid(Z3Guid));
    ASSERT_NE(upstairs, nullptr);
    EXPECT_DOUBLE_EQ(upstairs->viewpoints[0].camera->viewPoint.z, 13.0); // the first floor is at 3 m
    EXPECT_NE(upstairs->description.find("area3 29.00 m² exceeds area2 28.00 m²"), std::string::npos);
}

// The same export twice gives the same topics: a finding keeps its topic from one export to the next.
TEST(BcfExport, AFindingKeepsItsTopicGuidAcrossExports) {
    ScopedDir dir;
    // Both exports are made in one session with nothing changed in between, so a guid that differs
    // can only come from the export.
    Support::HostRun run = Host(dir, Project(), "menu check-all\nbcf a.bcf\nbcf b.bcf\n");
    ASSERT_EQ(run.status, 0) << run.output;
    Bcf::Archive a, b;
    std::vector<std::string> notes;
    std::string problem;
    ASSERT_TRUE(Bcf::ReadArchive(BcfTest::ReadBytes(dir / "out/a.bcf"), {}, &a, &notes, &problem)) << problem;
    ASSERT_TRUE(Bcf::ReadArchive(BcfTest::ReadBytes(dir / "out/b.bcf"), {}, &b, &notes, &problem)) << problem;
    // ASSERT on both sizes, because the loop below uses one index for both lists.
    ASSERT_EQ(a.topics.size(), 2u);
    ASSERT_EQ(b.topics.size(), 2u);
    for (std::size_t k = 0; k < a.topics.size(); ++k)
        EXPECT_EQ(a.topics[k].guid, b.topics[k].guid);
    // No author was given to the command, so this is the default name.
    EXPECT_EQ(a.topics[0].author, "Flatcard");
}

// What the schemas refuse never reaches the archive: no findings at all, a TOP ID of blanks, a room without
// number or name, markup characters in a name.
TEST(BcfExport, ArchivesAtTheEdgesStayValid) {
    ScopedDir dir;
    // none.bcf is written before check-all has run, so there are no findings yet. The set line
    // then gives Z3 a blank TOP ID, an empty number and a name with markup characters, and the
    // second export gets a blank author.
    Support::HostRun run = Host(dir, Project(), R"(
bcf none.bcf
set Z3 top=" " number="" name="<Attic & \"loft\">"
menu check-all
bcf edges.bcf author=" "
)");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("none.bcf: 0 topics"), std::string::npos) << run.output;
    // An empty result also shows that at least one XML file was there to check, so an archive
    // without topics still holds its fixed files.
    EXPECT_EQ(SchemaFailures(dir, dir / "out/none.bcf"), "");
    EXPECT_EQ(SchemaFailures(dir, dir / "out/edges.bcf"), "");
    Bcf::Archive read;
    std::vector<std::string> notes;
    std::string problem;
    ASSERT_TRUE(Bcf::ReadArchive(BcfTest::ReadBytes(dir / "out/edges.bcf"), {}, &read, &notes, &problem))
        << problem;
    const Bcf::Topic* attic = TopicOn(read, Headless::Ifc::GlobalIdOfGuid(Z3Guid));
    ASSERT_NE(attic, nullptr);
    // The empty number leaves no gap in the title and the blank TOP ID stays as a blank in the
    // brackets. The markup characters come back unchanged, so they were escaped on writing.
    EXPECT_EQ(attic->title, "Inconsistent room <Attic & \"loft\"> ( )");
    // A blank author counts as none given and falls back to the default.
    EXPECT_EQ(attic->author, "Flatcard");
}

// Topics of another model: listed, with what the project does not hold.
TEST(BcfImport, TopicsWhoseComponentsAreNotInTheProjectAreListedAsSuch) {
    ScopedDir dir;
    const std::string example =
        BcfTest::SharedBcf("testcases/Visualization/Component selection/component selection.bcf");
    // The example's path has spaces, so it is quoted in the script. The raw string begins with the
    // closing quote. Three components are expected as missing although the archive's viewpoint
    // holds five: three selected and two hidden.
    Support::HostRun run = Host(dir, Project(), "bcf-in \"" + example + R"("
expect bcf /topics count == 1
expect bcf /topics/0/elements count == 0
expect bcf /topics/0/missing count == 3
expect bcf /topics/0/missing/0 == "0KkZ20so9BsO1d1hFcfLOl"
expect bcf /topics/0/status == "OPEN"
)");
    // Components the project does not hold are reported but are no error, so the run still ends
    // with 0.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(
        run.output.find("topic \"Component Selection\" [OPEN]: on no element of the project; not in the "
                        "project: 0KkZ20so9BsO1d1hFcfLOl, 1XbKhGD91DvhOpYZbhzGTI, 3D9pjHJ0HCnggyepvsht8s"),
        std::string::npos)
        << run.output;
}

// A refused archive names its entry and problem, and the topics read before stay.
TEST(BcfImport, ARefusedArchiveNamesTheEntryAndLeavesTheTopicsReadBefore) {
    ScopedDir dir;
    // Two entries, the second climbing out of the folder. The message counts entries from 1, hence
    // "entry 2" below.
    BcfTest::WriteBytes(dir / "evil.bcf", BcfTest::Zip({{"bcf.version", "<Version VersionId=\"3.0\"/>"},
                                                        {"../../escape.txt", "x"}}));
    const std::string example =
        BcfTest::SharedBcf("testcases/Markup/Minimum information/Minimum information.bcf");
    Support::HostRun run = Host(dir, Project(), "bcf-in \"" + example + "\"\nbcf-in evil.bcf\n");
    // The first archive is read and the second refused, and the refusal sets the exit status to 2.
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("bcf-in: " + (dir / "evil.bcf") +
                              ": entry 2 \"../../escape.txt\": its name leads out of the folder"),
              std::string::npos)
        << run.output;
    // A new run that reads the example alone and then tries to export to a path outside its out
    // folder.
    Support::HostRun after = Host(
        dir, Project(), "bcf-in \"" + example + "\"\nexpect bcf /topics count == 1\nbcf ../outside.bcf\n");
    EXPECT_EQ(after.status, 2) << after.output;
    EXPECT_NE(after.output.find("leaves"), std::string::npos) << after.output; // written inside --out only
    // From the out folder, ../outside.bcf would land directly in the run's folder, so that is the
    // place to look.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "outside.bcf"));
}

// The command line's --bcf and --bcf-in, after the session; components of an imported building are its
// spaces' GlobalIds.
TEST(BcfCommandLine, AnImportedBuildingsTopicsNameItsSpacesGlobalIds) {
    ScopedDir dir;
    const std::string ifc = std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/units-2x3.ifc";
    // Setting area1 to 999 gives the check something to find. --bcf is handled after the script,
    // so it writes the findings that check-all has left.
    Support::HostRun run = Host(dir, "--import " + ifc, "story 0\nset rooms area1=999\nmenu check-all\n",
                                "--bcf units.bcf --bcf-author coordinator@example.com");
    ASSERT_EQ(run.status, 0) << run.output;
    Bcf::Archive read;
    std::vector<std::string> notes;
    std::string problem;
    ASSERT_TRUE(Bcf::ReadArchive(BcfTest::ReadBytes(dir / "out/units.bcf"), {}, &read, &notes, &problem))
        << problem;
    // Without this the loop below could pass over an empty list and prove nothing.
    ASSERT_FALSE(read.topics.empty()) << run.output;
    EXPECT_EQ(SchemaFailures(dir, dir / "out/units.bcf"), "");
    const std::string text = BcfTest::ReadBytes(ifc);
    for (const Bcf::Topic& t : read.topics) {
        EXPECT_EQ(t.author, "coordinator@example.com");
        // The topic names the model by its file name alone, without the folder it was imported
        // from.
        EXPECT_EQ(t.ifcFile, "units-2x3.ifc");
        // at() throws on a topic without viewpoint or component, which fails the test instead of
        // reading past the end.
        const std::string& globalId = t.viewpoints.at(0).components.at(0).ifcGuid;
        // GlobalId is the first attribute of an IFC entity, so searching the raw file for
        // IFCSPACE(' and the id proves that the id belongs to a space, not just to some element.
        EXPECT_NE(text.find("IFCSPACE('" + globalId + "'"), std::string::npos) << globalId;
    }
    // The building is imported afresh without the edit, so the topics have to find their spaces by
    // ids that stay the same from one import to the next.
    Support::HostRun back = Host(dir, "--import " + ifc, "story 0\n", "--bcf-in " + (dir / "out/units.bcf"));
    EXPECT_EQ(back.status, 0) << back.output;
    // The same number twice: as many topics lie on elements of the project as were read.
    EXPECT_NE(back.output.find(std::to_string(read.topics.size()) + " topics, " +
                               std::to_string(read.topics.size()) + " on the project's elements"),
              std::string::npos)
        << back.output;
}

} // namespace
