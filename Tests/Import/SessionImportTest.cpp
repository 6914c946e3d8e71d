// SessionImportTest.cpp - the import action and --import: a bad file changes nothing; the duplex model
// imported end to end, its stamps created by the add-on from one storey, and every storey's plan drawn.
#include "Host.hpp"
#include "Support/TestFolder.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"
#include "TextFormat.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using Headless::Element;
using Headless::Host;

const std::string FixtureDir = std::string(FC_SOURCE_DIR) + "/Tests/Import/fixtures/";
// This model may be absent from a checkout; the tests that read it skip themselves then.
const std::string DuplexPath = std::string(FC_SHARED_DIR) + "/data/duplex.ifc";
// Identifies the stamp's library part, by which the duplex test tells stamps from other labels.
constexpr const char* StampPartUnId = "{013BD535-32AB-49CE-AAD9-580F3229FDAC}";

std::filesystem::path TestDir() {
    return Support::EmptyTestFolder();
}

// Runs flatcard-host with these arguments; expects it to exit with 0 and answers what it printed.
std::string RunHost(const std::string& arguments) {
    // The command runs through the shell, so arguments with characters special to it must come
    // quoted. Error output is merged into the pipe so that a failure shows what the host
    // complained of.
    FILE* pipe = popen((std::string(FC_HOST_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    // Read to the end before pclose, so that the host can write all its output without being cut
    // off. A count of 0 ends the loop.
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose answers a wait status, not an exit code: a host killed by a signal fails the first
    // half, a nonzero exit the second. The run goes on either way, and callers check the output or
    // files too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
}

// A parse problem is reported as a test failure here, with the parser's own messages, and does not
// stop the caller.
std::vector<Headless::Action> Script(const std::string& text) {
    std::vector<Headless::Action> actions;
    std::vector<std::string> problems;
    EXPECT_TRUE(Headless::ParseScript(text, "s.fcs", &actions, &problems))
        << ::testing::PrintToString(problems);
    return actions;
}

// Covers the events since the last Clear of the shared transcript; tests that expect several
// refusals clear before each.
std::string Errors() {
    std::string out;
    for (const Headless::Event& event : Host::Get().transcript.Events())
        if (event.kind == "error") out += event.text + "\n";
    return out;
}

// The marker "(none)" keeps a missing parameter apart from one whose text is empty.
std::string ParamText(const Element& element, const std::string& name) {
    for (const Headless::ParamValue& value : element.params)
        if (value.name == name) return Headless::ToUtf8(value.text);
    return "(none)";
}

// Hands over the whole value, for parameters that hold more than text, such as the number array in
// reals.
std::optional<Headless::ParamValue> Param(const Element& element, const std::string& name) {
    return element.params.Find(name);
}

// What duplex.ifc says of each space, read with a few regular expressions and nothing of the importer:
// number -> its "GSA BIM Area" and its OmniClass category.
struct SpaceFigures {
    // Stays 0 if no matching quantity set is tied to the space, just as category stays empty
    // without its property.
    double area_m2 = 0.0;
    std::string category;
};
// Works in three steps: index the lines by instance id, pick out spaces, quantity sets and
// property sets, then follow the relations that tie the sets to the spaces. Indexing comes first
// because an instance may refer to one that stands later in the file. It relies on each instance
// filling one line, with no blank after the equals sign, since the patterns are anchored at the
// entity name.
std::map<std::string, SpaceFigures> DuplexFigures() {
    std::ifstream in(DuplexPath);
    std::map<std::string, std::string> lines; // "#id" -> the rest of the line
    std::string line;
    while (std::getline(in, line)) {
        std::size_t eq = line.find('=');
        if (line.rfind("#", 0) == 0 && eq != std::string::npos)
            lines[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::map<std::string, std::string> numberOf; // space id -> number
    std::map<std::string, double> areaOf;        // quantity set id -> area
    std::map<std::string, std::string> categoryOf;
    // Captures the third attribute, the space's name, which is its room number.
    const std::regex space(R"(^IFCSPACE\('[^']*',#\d+,'([^']*)')");
    // Matches a set with exactly one quantity, whose reference is captured; a longer list does not
    // match.
    const std::regex quantitySet(
        R"(^IFCELEMENTQUANTITY\('[^']*',#\d+,'GSA Space Areas',\$,'[^']*',\((#\d+)\)\);)");
    const std::regex area(R"(^IFCQUANTITYAREA\('GSA BIM Area',\$,\$,([0-9.Ee+-]+)\);)");
    const std::regex omniclass(
        R"(^IFCPROPERTYSINGLEVALUE\('OmniClass Table 13 Category',\$,IFCLABEL\('([^']*)'\))");
    // Captures the whole reference list, such as "#12,#15", which is taken apart below.
    const std::regex propertySet(
        R"(^IFCPROPERTYSET\('[^']*',#\d+,'PSet_Revit_Identity Data',\$,\(([#0-9,]*)\)\);)");
    std::smatch m;
    for (const auto& [id, rest] : lines) {
        // clang 14 cannot capture a structured binding by [&]; an init-capture can.
        auto is = [&text = rest](const char* entity) { return text.rfind(entity, 0) == 0; };
        // The plain prefix test comes first, so that the slower expression runs on candidate lines
        // and not on the whole file.
        if (is("IFCSPACE(") && std::regex_search(rest, m, space)) numberOf[id] = m[1];
        if (is("IFCELEMENTQUANTITY(") && std::regex_search(rest, m, quantitySet)) {
            std::smatch a;
            // Indexing adds an empty entry if the id is unknown. That is harmless during the loop,
            // since inserting into a std::map leaves iterators and references valid, and an empty
            // text matches nothing.
            const std::string& q = lines[m[1]];
            if (std::regex_search(q, a, area)) areaOf[id] = std::stod(a[1]);
        }
        if (is("IFCPROPERTYSET(") && std::regex_search(rest, m, propertySet)) {
            // Held in a named string because the regex iterator keeps pointers into it; a
            // temporary would be gone by the first step. The expression ref has to outlive the
            // iterator for the same reason.
            std::string list = m[1];
            std::regex ref(R"(#\d+)");
            for (auto it = std::sregex_iterator(list.begin(), list.end(), ref); it != std::sregex_iterator();
                 ++it) {
                // A match of its own, so that the inner search does not overwrite m.
                std::smatch c;
                const std::string& p = lines[it->str()];
                if (std::regex_search(p, c, omniclass)) categoryOf[id] = c[1];
            }
        }
    }
    std::map<std::string, SpaceFigures> figures;
    // Matches a relation with a single related object: group 1 is that object, group 2 the set
    // defining it.
    const std::regex rel(R"(^IFCRELDEFINESBYPROPERTIES\('[^']*',#\d+,\$,\$,\((#\d+)\),(#\d+)\);)");
    for (const auto& [id, rest] : lines)
        if (rest.rfind("IFCRELDEFINESBYPROPERTIES(", 0) == 0 && std::regex_search(rest, m, rel) &&
            numberOf.count(m[1])) {
            // Area and category come through different relations, so each relation fills in its
            // part of one shared entry. The entry is created at the first relation, so a space
            // without one would be missing from the result.
            SpaceFigures& f = figures[numberOf[m[1]]];
            if (areaOf.count(m[2])) f.area_m2 = areaOf[m[2]];
            if (categoryOf.count(m[2])) f.category = categoryOf[m[2]];
        }
    return figures;
}

class SessionImport : public ::testing::Test {
protected:
    // Leaves the runner unstarted: each test calls Start itself, choosing whether the add-on is
    // loaded.
    void SetUp() override {
        Host::Get().transcript.Clear();
        Host::Get().answers.Clear();
    }
    void TearDown() override {
        // A test that skips before Start has no runner to finish.
        if (runner) runner->Finish();
    }
    void Start(bool withAddOn) {
        Headless::RunnerOptions options;
        options.loadAddOn = withAddOn;
        options.outDir = TestDir().string();
        runner = std::make_unique<Headless::SessionRunner>(options);
        ASSERT_TRUE(runner->Start());
    }
    std::unique_ptr<Headless::SessionRunner> runner;
};

} // namespace

TEST(SessionImportLine, NeedsAFileAndThenSettings) {
    // An empty second member means the line must parse. The first word after the file may be a
    // mapping file without an equals sign; a second such word, n.json, is refused. An empty source
    // as in "area0=" is allowed.
    const std::pair<const char*, const char*> cases[] = {
        {"import", "s.fcs:1: import: expected an IFC file name at the end of the line"},
        {"import b.ifc m.json n.json", "s.fcs:1: import: expected key=value, not \"n.json\""},
        {"import b.ifc m.json top=number area0=", ""},
        {"import b.ifc top=number", ""},
    };
    for (const auto& [line, expected] : cases) {
        Headless::Action action;
        bool isAction = false;
        std::string problem;
        bool ok = Headless::ParseLine(line, "s.fcs", 1, &action, &isAction, &problem);
        // Success is expected exactly where no message is.
        EXPECT_EQ(ok, *expected == '\0') << line;
        EXPECT_EQ(problem, expected) << line;
    }
}

TEST_F(SessionImport, ABadFileLeavesTheOpenProject) {
    Start(false);
    ASSERT_TRUE(
        runner->Run(Script("open \"" + std::string(FC_SOURCE_DIR) + "/Tests/Session/fixtures/small.json\"")))
        << Errors();
    // The address is kept as well as the zone count: a model that was replaced by another with as
    // many zones would pass the count alone.
    const Headless::Model* before = &Host::Get().model();
    std::size_t zones = before->ElementsOfType(API_ZoneID).size();
    for (const char* file : {"truncated.ifc", "malformed.ifc", "missing.ifc"}) {
        // Cleared per file, so that the message checked belongs to this import. It must begin with
        // the path and a colon.
        Host::Get().transcript.Clear();
        EXPECT_FALSE(runner->RunAction(Script("import \"" + FixtureDir + file + "\"")[0]));
        EXPECT_NE(Errors().find(FixtureDir + file + ":"), std::string::npos) << Errors();
        EXPECT_EQ(&Host::Get().model(), before);
        EXPECT_EQ(Host::Get().model().ElementsOfType(API_ZoneID).size(), zones);
    }
    Host::Get().transcript.Clear();
    // The next test imports this same file successfully, so the refusal here is due to the
    // setting: "unit" is no key a mapping takes.
    EXPECT_FALSE(runner->RunAction(Script("import \"" + FixtureDir + "small-mm.ifc\" unit=A.b")[0]));
    EXPECT_NE(Errors().find("import: \"unit=A.b\": expected KEY=SOURCE"), std::string::npos) << Errors();
    EXPECT_EQ(&Host::Get().model(), before);
}

TEST_F(SessionImport, MappingFileAndSettingsOfTheAction) {
    Start(false);
    auto dir = TestDir();
    // JSON turns each doubled backslash into one, leaving the pattern ^(-?\d+)\. whose group is
    // the whole number before the first point. A room numbered "-1.2" would thus get TOP "-1".
    std::ofstream(dir / "m.json") << R"({"top": "number~^(-?\\d+)\\."})";
    // The mapping file supplies the TOP rule and the trailing setting the category rule, so both
    // have to take effect together.
    ASSERT_TRUE(runner->Run(Script("import \"" + FixtureDir + "small-mm.ifc\" \"" +
                                   (dir / "m.json").string() + "\" category=name")))
        << Errors();
    const Headless::Model& model = Host::Get().model();
    std::set<std::string> tops;
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID))
        tops.insert(ParamText(*model.Find(guid), "stApartmentId"));
    // The minus sign is part of the captured group, so "-1" and "1" stay two TOPs.
    EXPECT_EQ(tops, (std::set<std::string>{"-1", "0", "1"}));
    EXPECT_EQ(model.zoneCategories.size(), 4u);
}

TEST_F(SessionImport, DuplexStampsFromOneStoreyAndPlans) {
    if (!std::filesystem::exists(DuplexPath)) GTEST_SKIP() << DuplexPath << " is not here";
    const std::map<std::string, SpaceFigures> figures = DuplexFigures();
    // Checks the regular expressions themselves: if they found nothing, the loops over figures
    // below would pass without comparing anything.
    ASSERT_EQ(figures.size(), 21u);
    Start(true);
    auto plans = TestDir() / "plans";
    // Stamps are created with story 0 current, yet must also cover the units' rooms on the storey
    // above. Rendering comes last so that the plans show the finished project.
    ASSERT_TRUE(runner->Run(
        Script("import \"" + DuplexPath + "\"\nstory 0\nmenu create\nrender \"" + plans.string() + "\"\n")))
        << Errors();
    const Headless::Model& model = Host::Get().model();

    // Storeys by elevation, story 0 at ground level.
    std::vector<std::string> stories;
    for (const Headless::Story& story : model.stories)
        stories.push_back(std::to_string(story.index) + " " + Headless::ToUtf8(story.name));
    EXPECT_EQ(stories, (std::vector<std::string>{"-1 T/FDN", "0 Level 1", "1 Level 2", "2 Roof"}));

    // Every space is a zone with the file's area and category; the units' rooms share a TOP ID.
    std::map<std::string, const Element*> zones;
    // The pointers lead into the open model. They stay usable because no further action runs after
    // this point.
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID))
        zones[Headless::ToUtf8(model.Find(guid)->number)] = model.Find(guid);
    // Together with the lookup of each number below, equal sizes rule out both missing and extra
    // zones.
    ASSERT_EQ(zones.size(), figures.size());
    std::set<std::string> categories;
    std::map<char, std::set<std::string>> topsOfUnit;
    for (const auto& [number, f] : figures) {
        ASSERT_TRUE(zones.count(number)) << number;
        const Element& zone = *zones[number];
        // The first four areas all carry the file's one figure, while the fifth stays zero.
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(zone.areas[i], f.area_m2) << number << " area" << i;
        EXPECT_EQ(zone.areas[4], 0.0);
        const Headless::ZoneCategory& category = model.zoneCategories.at(zone.category);
        // The file has code and name in one text; joining the two with ": " must give that text
        // back.
        EXPECT_EQ(Headless::ToUtf8(category.code) + ": " + category.name, f.category) << number;
        categories.insert(f.category);
        // The first letter of a room number stands for its unit, so the TOP IDs are gathered per
        // letter.
        topsOfUnit[number[0]].insert(ParamText(zone, "stApartmentId"));
    }
    // Rooms of the same category share one entry, and no entry is left without a room.
    EXPECT_EQ(model.zoneCategories.size(), categories.size());
    // A set of one means that the rooms of the unit agree on their TOP ID; the comparison after it
    // makes the two units differ.
    ASSERT_EQ(topsOfUnit['A'].size(), 1u);
    ASSERT_EQ(topsOfUnit['B'].size(), 1u);
    EXPECT_NE(*topsOfUnit['A'].begin(), *topsOfUnit['B'].begin());

    // One stamp per unit of the storey, linked to its rooms on every storey, its areas the rooms' sum.
    Int32 stampPart = const_cast<Headless::Model&>(model).FindLibPart(StampPartUnId)->index;
    std::vector<const Element*> stamps;
    for (const API_Guid& guid : model.ElementsOfType(API_LabelID))
        if (model.FindAlive(guid) && model.Find(guid)->libInd == stampPart)
            stamps.push_back(model.Find(guid));
    ASSERT_EQ(stamps.size(), 2u);
    std::set<char> units;
    for (const Element* stamp : stamps) {
        std::string top = ParamText(*stamp, "fc_apartmentId");
        // A stamp that matches neither unit becomes '?'. No room number begins so, hence its
        // expected set stays empty and the final check of units fails as well.
        char unit = top == *topsOfUnit['A'].begin() ? 'A' : top == *topsOfUnit['B'].begin() ? 'B' : '?';
        units.insert(unit);
        std::set<std::string> linked, expected;
        std::set<short> linkedStories;
        for (const Headless::Link& link : stamp->links) {
            const Element* room = model.Find(link.to);
            linked.insert(Headless::ToUtf8(room->number));
            // Gathers the storeys of the linked rooms; below they must be both 0 and 1, though the
            // stamps were made on story 0.
            linkedStories.insert(room->floor);
        }
        double expectedSum = 0.0;
        for (const auto& [number, f] : figures)
            if (number[0] == unit) {
                expected.insert(number);
                expectedSum += f.area_m2;
            }
        EXPECT_EQ(linked, expected) << top;
        EXPECT_EQ(linkedStories, (std::set<short>{0, 1})) << top;
        const std::optional<Headless::ParamValue> areas = Param(*stamp, "fc_roomAreasInTop");
        ASSERT_TRUE(areas);
        // The array is flat, four columns to a room, row after row: row 2, column 1 is at 2 * 4 +
        // 1 = 9.
        ASSERT_EQ(areas->reals.size(), expected.size() * 4);
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (std::size_t row = 0; row < expected.size(); ++row)
                sum += areas->reals[row * 4 + column];
            // Each column has to reach the same sum because the four areas of a room are equal. A
            // tolerance is needed since the rooms may be added in another order than in
            // expectedSum, and rounding depends on order.
            EXPECT_NEAR(sum, expectedSum, 1e-9) << top << " column " << column;
        }
    }
    // Two stamps could both belong to one unit; this makes sure each unit has its own.
    EXPECT_EQ(units, (std::set<char>{'A', 'B'}));

    // Each storey's plan names its rooms.
    for (const Headless::Story& story : model.stories) {
        // A storey without rooms needs its plan as well: the file is opened before the zones are
        // looked at.
        std::ifstream in(plans / ("plan-" + std::to_string(story.index) + ".svg"));
        ASSERT_TRUE(in) << story.index;
        std::stringstream svg;
        svg << in.rdbuf();
        for (const auto& [number, zone] : zones) {
            if (zone->floor != story.index) continue;
            // The angle brackets make the number the whole text of an element, so that "A10" is
            // not found inside "A101".
            EXPECT_NE(svg.str().find(">" + number + "<"), std::string::npos) << number;
        }
    }
}

TEST(ImportCommandLine, ImportsFirstAndSaves) {
    auto dir = TestDir();
    std::ofstream(dir / "s.fcs") << "save imported.json\n";
    // With top=number each room is a TOP of its own, hence 4 zones and 4 TOPs. The empty source in
    // "category=" switches categories off, hence 0.
    std::string command = "--no-addon --import " + FixtureDir +
                          "small-mm.ifc --map top=number --map category= --script " +
                          (dir / "s.fcs").string() + " --out " + dir.string();
    const std::string output = RunHost(command);
    EXPECT_NE(
        output.find("imported " + FixtureDir + "small-mm.ifc: 3 stories, 4 zones, 4 TOPs, 0 categories"),
        std::string::npos)
        << output;
    std::ifstream saved(dir / "imported.json");
    nlohmann::json project = nlohmann::json::parse(saved);
    EXPECT_EQ(project["zones"].size(), 4u);
    // The key may be missing or hold an empty list; both mean no categories. It is looked for
    // first because indexing a missing key would insert it.
    EXPECT_FALSE(project.contains("zoneCategories") && !project["zoneCategories"].empty());
}

TEST(ImportCommandLine, SkipTakesSourcesAsTheMappingDoes) {
    auto dir = TestDir();
    std::ofstream(dir / "s.fcs") << "save imported.json\n";
    // The single quotes are for the shell, which would otherwise trip over the parentheses. (?i)
    // makes the pattern ignore case.
    const std::string output = RunHost("--no-addon --import " + FixtureDir +
                                       "representations.ifc --skip 'name~(?i)^brep' --script " +
                                       (dir / "s.fcs").string() + " --out " + dir.string());
    // A first --skip replaces the default rule: the external spaces come in, the brep room does not.
    EXPECT_NE(output.find("storey Level 1: 1 space left out by the skip rule: R4 (name~(?i)^brep)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(": 1 stories, 7 zones,"), std::string::npos) << output;
}

// A model of tessellated and brep rooms: each drawn where it stands, those with areas of their outlines
// marked, and the mark explained.
TEST(ImportCommandLine, PlanMarksRoomsWithAreasOfTheirOutlines) {
    auto dir = TestDir();
    // /dev/null serves as a script with no actions, so the plan shows the model just as imported.
    // The folder given to --render is relative to --out.
    RunHost("--no-addon --import " + FixtureDir + "representations.ifc --script /dev/null --out " +
            dir.string() + " --render plans");
    std::ifstream in(dir / "plans" / "plan-0.svg");
    std::stringstream svg;
    svg << in.rdbuf();
    std::size_t marks = 0;
    // Each search starts one past the last hit, so the loop counts the occurrences of the class
    // name and ends at npos. svg.str() returns a fresh copy each time, which is fine as positions
    // are kept and not iterators.
    for (std::size_t at = svg.str().find("room-outline-areas"); at != std::string::npos;
         at = svg.str().find("room-outline-areas", at + 1))
        ++marks;
    EXPECT_EQ(marks, 5u); // R1 to R5; R8 has the file's own areas
    EXPECT_NE(svg.str().find("number: its areas are its outline"), std::string::npos);
}

// The schedule names, per stamp, the rooms whose areas are their outlines' (here area1, by the mapping).
TEST(ImportCommandLine, ScheduleListsRoomsWithAreasOfTheirOutlines) {
    auto dir = TestDir();
    std::ofstream(dir / "s.fcs") << "story 0\nmenu create\n";
    // The add-on stays loaded here, because the schedule has a row per stamp and "menu create"
    // makes the stamps.
    RunHost("--import " + FixtureDir + "units-2x3.ifc --map area1=outline --script " +
            (dir / "s.fcs").string() + " --out " + dir.string() + " --render plans");
    std::ifstream in(dir / "plans" / "schedule.csv");
    std::stringstream csv;
    csv << in.rdbuf();
    EXPECT_NE(csv.str().find(",Rooms with outline areas\n"), std::string::npos) << csv.str();
    // The room list contains a comma, so the cell is quoted. The line end in the pattern shows
    // that it is the last column, as in the header.
    EXPECT_NE(csv.str().find(",no,\"A.1, A.2\"\n"), std::string::npos) << csv.str();
    EXPECT_NE(csv.str().find(",no,\"B.1, B.2\"\n"), std::string::npos) << csv.str();
}

// The README's example: the sample model imported and stamped by the example script, with its plans.
TEST(ImportCommandLine, ReadmeExampleStampsTheSampleModel) {
    if (!std::filesystem::exists(DuplexPath)) GTEST_SKIP() << DuplexPath << " is not here";
    auto dir = TestDir();
    // The output folder and the preferences file both lie in the test's folder. RunHost checks the
    // exit status; its output is not needed.
    RunHost("--strict --import " + DuplexPath + " --script " + FC_SOURCE_DIR + "/Examples/duplex.fcs --out " +
            dir.string() + " --prefs " + (dir / "prefs.json").string());
    // These paths are relative to --out: the example script itself asks for the plans, the
    // schedule and the saved project.
    for (const char* file : {"plans/plan-0.svg", "plans/plan-1.svg", "schedule.csv", "duplex-stamped.json"})
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
}
