// BcfReadTest.cpp - the archive reader on the BCF 3.0 examples, on a 2.1 archive, and on hostile archives.
#include "BcfTestSupport.hpp"

#include "BcfRead.hpp"
#include "BcfXml.hpp"
#include "Uuid.hpp"

#include <map>

namespace {

using BcfTest::Zip;

// What one call of the reader gives back. A problem comes with a refusal, while notes record what
// was odd in an archive that was read all the same, as the labels example below shows.
struct Read {
    bool ok = false;
    Bcf::Archive archive;
    std::vector<std::string> notes;
    std::string problem;
};

// Takes the bytes of an archive, unlike BcfTest::ReadBytes, which takes a path and returns the
// file's bytes. The calls below nest the two, so the qualifier matters. Limits left out mean the
// reader's defaults.
Read ReadBytes(const std::string& bytes, const Bcf::ZipLimits& limits = {}) {
    Read r;
    Bcf::ReadOptions options;
    options.limits = limits;
    r.ok = Bcf::ReadArchive(bytes, options, &r.archive, &r.notes, &r.problem);
    return r;
}

// Counts over every viewpoint of every topic, so a component listed in two viewpoints counts
// twice.
std::size_t ComponentCount(const Bcf::Archive& archive) {
    std::size_t n = 0;
    for (const Bcf::Topic& t : archive.topics)
        for (const Bcf::Viewpoint& v : t.viewpoints)
            n += v.components.size();
    return n;
}

// Every example archive of BCF-XML 3.0: its topics counted and their components listed, as an independent
// reader (bcf-js) counts them.
TEST(BcfExamples, EveryArchiveIsReadWithItsTopicsAndComponents) {
    struct Case {
        const char* file;
        std::size_t topics, components, comments;
    };
    // Paths are relative to the testcases folder, with the exact spelling and letter case found on
    // disk. Neighbouring string literals are joined by the compiler, so a long path split over two
    // lines is still one file.
    const Case cases[] = {
        {"Markup/Document Reference External/document reference external.bcf", 1, 2, 1},
        {"Markup/Document reference internal/Document reference internal.bcf", 1, 2, 1},
        {"Markup/Due Date/DueDate.bcf", 1, 0, 0},
        {"Markup/Labels/Labels.bcf", 1, 2, 1},
        {"Markup/Milestone/Milestone.bcf", 1, 2, 1},
        {"Markup/Minimum information/Minimum information.bcf", 1, 0, 0},
        {"Markup/Related topics with both topics in the same file/Related topics with both topics in the "
         "same file.bcf",
         2, 0, 1},
        {"Markup/User assignment/User assignment.bcf", 1, 2, 1},
        {"Visualization/All parts of curtain wall visible/all parts of curtain walls visible.bcf", 1, 1, 0},
        {"Visualization/All parts of decomposed object except one visible/all parts except one visible.bcf",
         1, 36, 0},
        {"Visualization/Component selection/component selection.bcf", 1, 5, 0},
        {"Visualization/One part of decomposed object visible/one part of decomposed object visible.bcf", 1,
         1, 0},
        {"Visualization/Orthogonal camera/orthogonal camera.bcf", 1, 0, 0},
        {"Visualization/Perspective camera/perspective camera.bcf", 1, 2, 0},
        {"Visualization/Single invisible wall/single invisible wall.bcf", 1, 1, 1},
        {"Visualization/Single visible space/single visible space.bcf", 1, 1, 0},
        {"Visualization/Single visible wall/single visible wall.bcf", 1, 1, 0},
        {"Visualization/Topics with different models visible/Topics with different models visible.bcf", 2, 2,
         2},
        {"Visualization/all components and spaces visible/all components and spaces visible.bcf", 1, 0, 0},
    };
    std::size_t seen = 0;
    // Walks the folder itself and adds one for each .bcf file, so that an example added to the
    // folder but not to the table shows up as a different count.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BcfTest::SharedBcf("testcases")))
        seen += entry.path().extension() == ".bcf";
    EXPECT_EQ(seen, std::size(cases)) << "an example archive is not in the table";
    for (const Case& c : cases) {
        // Adds the file's name to each failure in this round of the loop, since the checks
        // themselves do not print it.
        SCOPED_TRACE(c.file);
        Read r = ReadBytes(BcfTest::ReadBytes(BcfTest::SharedBcf(std::string("testcases/") + c.file)));
        // ASSERT leaves the whole test, so after an archive that cannot be read the rest of the
        // table is not tried.
        ASSERT_TRUE(r.ok) << r.problem;
        EXPECT_EQ(r.archive.version, "3.0");
        EXPECT_EQ(r.archive.topics.size(), c.topics);
        EXPECT_EQ(ComponentCount(r.archive), c.components);
        std::size_t comments = 0;
        for (const Bcf::Topic& t : r.archive.topics) {
            EXPECT_FALSE(t.title.empty());
            EXPECT_FALSE(t.guid.empty());
            comments += t.comments.size();
            for (const Bcf::Viewpoint& v : t.viewpoints) {
                EXPECT_TRUE(v.camera.has_value()) << v.file;
                // An IFC GlobalId is a 128-bit id written in 22 characters, so another length
                // means that something else was read as the id.
                for (const Bcf::Component& component : v.components)
                    EXPECT_EQ(component.ifcGuid.size(), 22u) << component.ifcGuid;
            }
        }
        EXPECT_EQ(comments, c.comments);
    }
}

TEST(BcfExamples, CamerasComponentsAndWhatIsOnlyNoted) {
    Read ortho = ReadBytes(BcfTest::ReadBytes(
        BcfTest::SharedBcf("testcases/Visualization/Orthogonal camera/orthogonal camera.bcf")));
    ASSERT_TRUE(ortho.ok) << ortho.problem;
    // A reference into ortho, which lives to the end of the test.
    const Bcf::Camera& camera = *ortho.archive.topics[0].viewpoints[0].camera;
    EXPECT_TRUE(camera.orthogonal);
    EXPECT_DOUBLE_EQ(camera.direction.z, -1.0);
    // The expected scale is given to four decimals, hence the tolerance of 1e-4 in place of an
    // exact comparison.
    EXPECT_NEAR(camera.viewToWorldScale, 12.0796, 1e-4);
    // The status keeps the archive's own spelling in capitals and is not brought to the "Open"
    // that the host writes.
    EXPECT_EQ(ortho.archive.topics[0].status, "OPEN");

    Read selection = ReadBytes(BcfTest::ReadBytes(
        BcfTest::SharedBcf("testcases/Visualization/Component selection/component selection.bcf")));
    ASSERT_TRUE(selection.ok) << selection.problem;
    // A role not met before starts at 0 in the map, so ++ needs no setup. The 3 selected and 2
    // hidden make up the 5 components of this file in the table above.
    std::map<Bcf::Component::Role, int> roles;
    for (const Bcf::Component& c : selection.archive.topics[0].viewpoints[0].components)
        ++roles[c.role];
    EXPECT_EQ(roles[Bcf::Component::Role::Selected], 3);
    EXPECT_EQ(roles[Bcf::Component::Role::Hidden], 2); // exceptions to everything shown

    // The labels example's extensions.xml has its lists out of the schema's order: noted, the topic read.
    Read labels = ReadBytes(BcfTest::ReadBytes(BcfTest::SharedBcf("testcases/Markup/Labels/Labels.bcf")));
    ASSERT_TRUE(labels.ok) << labels.problem;
    // ASSERT, because the next line reads the first note. Exactly one is expected, so a further
    // oddity noted in this archive would fail here.
    ASSERT_EQ(labels.notes.size(), 1u);
    EXPECT_NE(labels.notes[0].find("extensions.xml: does not follow extensions.xsd"), std::string::npos);
    // A fault in extensions.xml does not cost the topic its labels, which come from its markup.
    EXPECT_FALSE(labels.archive.topics[0].labels.empty());
}

// The smallest version file used for 3.0 here. The refusal cases put it first so that the reader
// gets past the version and reaches the fault being tested.
const char* const Version3 = "<?xml version=\"1.0\"?><Version VersionId=\"3.0\"/>";
// Serves both as the folder's name in the archive and as the topic's Guid in the markup, which
// belong together in BCF.
const char* const TopicFolder = "0b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f";

// A topic with one viewpoint, whose file name is put in as given, without escaping. That lets a
// case name a file outside the folder while the rest of the markup stays the same.
std::string Markup(const std::string& viewpointFile) {
    return std::string("<?xml version=\"1.0\"?><Markup><Topic Guid=\"") + TopicFolder +
           "\" TopicType=\"Error\" TopicStatus=\"Open\"><Title>T</Title><CreationDate>2026-01-01T00:00:00Z"
           "</CreationDate><CreationAuthor>a</CreationAuthor><Viewpoints><ViewPoint "
           "Guid=\"1b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f\"><Viewpoint>" +
           viewpointFile + "</Viewpoint></ViewPoint></Viewpoints></Topic></Markup>";
}

// Archives that must be refused, each with the entry and the problem the refusal names; nothing is read.
TEST(BcfHostile, RefusedArchivesNameTheEntryAndTheProblem) {
    const std::string folder = TopicFolder;
    Bcf::ZipLimits small;
    // 1000 bytes against the 2000 of big, so a small archive can go past the limit. The other
    // cases pass {} and get the defaults.
    small.maxEntryBytes = 1000;
    const std::string big(2000, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
        Bcf::ZipLimits limits;
    };
    // Each case holds one fault, and the expected text names the entry or the problem. The markup
    // outside the schema has no Title, so the validator complains at CreationDate, the element it
    // meets instead. The entity case is refused for having a document type declaration at all, so
    // its entities need not be expanded. The broken XML is a start tag that is never closed.
    const Case cases[] = {
        {"not a zip", "PK but no archive", "not a zip archive", {}},
        {"an entry that climbs out",
         Zip({{"bcf.version", Version3}, {"../evil/markup.bcf", Markup("v.bcfv")}}),
         "\"../evil/markup.bcf\": its name leads out of the folder",
         {}},
        {"an absolute entry",
         Zip({{"bcf.version", Version3}, {"/etc/markup.bcf", "x"}}),
         "an absolute path",
         {}},
        {"a backslash", Zip({{"bcf.version", Version3}, {"a\\..\\..\\b", "x"}}), "backslash", {}},
        {"a viewpoint named outside its folder",
         Zip({{"bcf.version", Version3}, {folder + "/markup.bcf", Markup("../../etc/passwd")}}),
         folder + "/markup.bcf: the file \"../../etc/passwd\" it names is refused",
         {}},
        {"no version", Zip({{folder + "/markup.bcf", Markup("v.bcfv")}}), "bcf.version: missing", {}},
        {"another version",
         Zip({{"bcf.version", "<Version VersionId=\"1.0\"/>"}}),
         "states version \"1.0\"",
         {}},
        {"a markup outside the schema",
         Zip({{"bcf.version", Version3},
              {folder + "/markup.bcf",
               "<Markup><Topic Guid=\"" + folder +
                   "\" TopicType=\"E\" TopicStatus=\"O\"><CreationDate>x</CreationDate>"
                   "</Topic></Markup>"}}),
         folder + "/markup.bcf: does not follow markup.xsd (line 1: Element 'CreationDate'",
         {}},
        {"an entity bomb",
         Zip({{"bcf.version", "<!DOCTYPE v [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><Version "
                              "VersionId=\"&b;\"/>"}}),
         "bcf.version: has a document type declaration",
         {}},
        {"broken XML",
         Zip({{"bcf.version", "<Version VersionId=\"3.0\">"}}),
         "bcf.version: not well-formed XML",
         {}},
        {"an entry past the size limit", Zip({{"bcf.version", Version3}, {"big.png", big}}),
         "big.png: larger than 1000 bytes", small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read r = ReadBytes(c.bytes, c.limits);
        EXPECT_FALSE(r.ok);
        // A search for a part of the text, because the full message may hold more, such as the
        // entry's number or the validator's own words.
        EXPECT_NE(r.problem.find(c.expected), std::string::npos) << r.problem;
        // A refusal must not leave topics behind, even where a fault comes after entries that are
        // in order.
        EXPECT_TRUE(r.archive.topics.empty());
    }
}

TEST(BcfHostile, EntryNamesThatStayInTheirFolder) {
    std::string why;
    // Subfolders, blanks and a trailing slash, which marks a folder entry, are accepted.
    for (const char* good : {"bcf.version", "a/markup.bcf", "a/b/c.png", "a/", "Snapshot 1.png"})
        EXPECT_TRUE(Bcf::SafeEntryName(good, &why)) << good << ": " << why;
    // Refused are the empty name, parts that are "..", "." or empty, a leading slash, a drive
    // letter, a backslash and a control character. In "a/../../b" the climb comes after a normal
    // folder, so looking at the start of a name is not enough.
    for (const char* bad : {"", "..", "../a", "a/../../b", "/a", "C:evil", "a\\b", "a//b", "./a", "a\nb"})
        EXPECT_FALSE(Bcf::SafeEntryName(bad, &why)) << bad;
}

// A BCF 2.1 archive: comments and viewpoints beside the topic, labels one element each, no aspect ratio.
TEST(BcfVersions, A21ArchiveIsReadWithItsCommentsAndViewpoint) {
    const std::string folder = TopicFolder;
    // The 2.1 layout differs from Markup above: Comment and Viewpoints stand beside Topic, not
    // inside it, and Labels is repeated once for each label. The comment and the viewpoint entry
    // share one Guid, which ties them together.
    const std::string markup =
        "<?xml version=\"1.0\"?><Markup><Topic Guid=\"" + folder +
        "\" TopicType=\"Issue\" TopicStatus=\"Active\"><Title>Door too narrow</Title><Labels>Architecture"
        "</Labels><Labels>Doors</Labels><CreationDate>2018-05-01T10:00:00Z</CreationDate><CreationAuthor>bob"
        "</CreationAuthor></Topic><Comment "
        "Guid=\"2b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f\"><Date>2018-05-02T10:00:00Z"
        "</Date><Author>ann</Author><Comment>Widened in rev B</Comment><Viewpoint "
        "Guid=\"1b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f\"/></Comment><Viewpoints "
        "Guid=\"1b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f\"><Viewpoint>viewpoint.bcfv</"
        "Viewpoint><Snapshot>snapshot.png"
        "</Snapshot></Viewpoints></Markup>";
    // The orthogonal camera has ViewToWorldScale but no AspectRatio, so the reader has to supply
    // the ratio itself. The selection holds one component.
    const std::string visinfo =
        "<?xml version=\"1.0\"?><VisualizationInfo Guid=\"1b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f\"><Components>"
        "<ViewSetupHints SpacesVisible=\"true\"/><Selection><Component IfcGuid=\"0KkZ20so9BsO1d1hFcfLOl\"/>"
        "</Selection></Components><OrthogonalCamera><CameraViewPoint><X>1</X><Y>2</Y><Z>10</Z></"
        "CameraViewPoint>"
        "<CameraDirection><X>0</X><Y>0</Y><Z>-1</Z></CameraDirection><CameraUpVector><X>0</X><Y>1</Y><Z>0</Z>"
        "</CameraUpVector><ViewToWorldScale>7.5</ViewToWorldScale></OrthogonalCamera></VisualizationInfo>";
    // The topic's folder is also an entry of its own, with a trailing slash and no bytes, and must
    // not be taken for a topic or a fault. The snapshot named in the markup is not in the archive,
    // and the archive is still read.
    Read r = ReadBytes(
        Zip({{"bcf.version", "<?xml version=\"1.0\"?><Version VersionId=\"2.1\"><DetailedVersion>2.1"
                             "</DetailedVersion></Version>"},
             {folder + "/", ""},
             {folder + "/markup.bcf", markup},
             {folder + "/viewpoint.bcfv", visinfo}}));
    ASSERT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(r.archive.version, "2.1");
    ASSERT_EQ(r.archive.topics.size(), 1u);
    const Bcf::Topic& t = r.archive.topics[0];
    EXPECT_EQ(t.title, "Door too narrow");
    // One label for each Labels element, in the order of the file.
    EXPECT_EQ(t.labels, (std::vector<std::string>{"Architecture", "Doors"}));
    ASSERT_EQ(t.comments.size(), 1u);
    EXPECT_EQ(t.comments[0].text, "Widened in rev B");
    EXPECT_EQ(t.comments[0].author, "ann");
    ASSERT_EQ(t.viewpoints.size(), 1u);
    const Bcf::Viewpoint& v = t.viewpoints[0];
    ASSERT_TRUE(v.camera.has_value());
    EXPECT_DOUBLE_EQ(v.camera->viewToWorldScale, 7.5);
    EXPECT_DOUBLE_EQ(v.camera->aspectRatio, 1.0); // assumed for archives before 3.0
    // Comes from the SpacesVisible attribute of ViewSetupHints, which 2.1 places inside
    // Components.
    EXPECT_TRUE(v.spacesVisible);
    ASSERT_EQ(v.components.size(), 1u);
    EXPECT_EQ(v.components[0].ifcGuid, "0KkZ20so9BsO1d1hFcfLOl");
}

// Topics made from the same finding are the same topic.
TEST(BcfUuid, TheSameTextGivesTheSameUuid) {
    // The id depends on the text alone, with no clock or random part. That is what lets a finding
    // have the same topic guid in two exports.
    EXPECT_EQ(Bcf::UuidOf("a"), Bcf::UuidOf("a"));
    EXPECT_NE(Bcf::UuidOf("a"), Bcf::UuidOf("b"));
}

// The schemas the host validates with are the BCF-XML 3.0 ones, unchanged.
TEST(BcfSchemas, TheHostsCopiesAreTheSharedSchemas) {
    // The files are compared byte for byte, so even a changed line ending in one of the host's
    // copies fails. The schema's name is printed with the failure.
    for (const char* name : {"markup.xsd", "visinfo.xsd", "version.xsd", "extensions.xsd", "project.xsd",
                             "documents.xsd", "shared-types.xsd"})
        EXPECT_EQ(BcfTest::ReadBytes(Bcf::DefaultSchemaFolder() + "/" + name),
                  BcfTest::ReadBytes(BcfTest::SharedBcf(std::string("schemas/") + name)))
            << name;
}

} // namespace
