// ProjectFileTest.cpp - project files: the round trip, and refusal of malformed or contradictory files.
#include "ProjectFile.hpp"
#include "Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Headless {
namespace {

// Copies the whole file through its stream buffer. A name that cannot be opened yields an empty
// string and no error here, so a mistyped fixture name shows up only where the text is parsed.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(FC_SOURCE_DIR) + "/Tests/Session/fixtures/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Stands in for the part that the add-on brings itself, which a project file does not carry. A
// test whose files use this part must hand it to ParseProject; with an empty list the same GUID is
// refused, as the UnknownPart case expects. The order of the parameters matters, since the round
// trip reaches them by index.
LibraryPart StampPart() {
    LibraryPart part;
    part.unId = "{013BD535-32AB-49CE-AAD9-580F3229FDAC}";
    part.name = u"Flatcard Stamp";
    part.builtInResId = 31990;
    ParamValue top;
    top.name = "fc_apartmentId";
    top.type = APIParT_CString;
    ParamValue lines;
    lines.name = "fc_lines";
    lines.typeMod = API_ParArray;
    lines.dim1 = 1;
    lines.dim2 = 1;
    // One value for one row by one column; the count of values has to agree with dim1 x dim2.
    lines.reals = {-2};
    part.params = {top, lines};
    return part;
}

// Compares field by field, so that a failure names the field, while the trace adds the element's
// id. A new field of Element goes unchecked here until a line is added for it, though the round
// trip's final text comparison still sees it if the writer writes it.
void ExpectSameElement(const Element& a, const Element& b) {
    SCOPED_TRACE(a.id);
    EXPECT_EQ(a.guid, b.guid);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.floor, b.floor);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.holder, b.holder);
    EXPECT_EQ(a.observed, b.observed);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.pos.x, b.pos.x);
    EXPECT_EQ(a.pos.y, b.pos.y);
    // Guards the indexing below. A failed ASSERT returns from this helper only: the remaining
    // fields are skipped, but the calling test goes on to its next element.
    ASSERT_EQ(a.polygon.size(), b.polygon.size());
    for (std::size_t i = 0; i < a.polygon.size(); ++i) {
        EXPECT_EQ(a.polygon[i].x, b.polygon[i].x);
        EXPECT_EQ(a.polygon[i].y, b.polygon[i].y);
    }
    EXPECT_EQ(a.areas, b.areas);
    EXPECT_EQ(a.areasGiven, b.areasGiven);
    EXPECT_EQ(a.labelClass, b.labelClass);
    EXPECT_EQ(a.libInd, b.libInd);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_EQ(a.parentType, b.parentType);
    EXPECT_EQ(a.begC.x, b.begC.x);
    EXPECT_EQ(a.endC.y, b.endC.y);
    EXPECT_EQ(a.wallBeg.x, b.wallBeg.x);
    EXPECT_EQ(a.wallEnd.y, b.wallEnd.y);
    EXPECT_EQ(a.thickness, b.thickness);
    EXPECT_EQ(a.params, b.params);
    EXPECT_EQ(a.links, b.links);
}

// Loads the fixture, adds a stamp, writes the model and reads it back, then compares the two
// models piece by piece. At the end the second model is written again and must give the same text,
// which also covers fields that no line here names.
TEST(ProjectFile, SavedProjectReadsBackAsTheSameModel) {
    std::string error;
    LoadedProject first = ParseProject(Fixture("small.json"), "small.json", {StampPart()}, &error);
    ASSERT_TRUE(first.model) << error;
    Model& model = *first.model;
    // What the add-on writes must survive too: a stamp with arrays of every shape, NaN included, observed
    // and linked both ways.
    Element stamp;
    stamp.id = "S1";
    stamp.type = API_LabelID;
    stamp.libInd = model.FindLibPart("{013BD535-32AB-49CE-AAD9-580F3229FDAC}")->index;
    stamp.observed = true;
    // Starts from the part's own parameters, so index 0 is fc_apartmentId and 1 is fc_lines; the
    // three pushed below become 2, 3 and 4. The NaN comparison further down relies on areas being
    // at 2.
    stamp.params = model.FindLibPart("{013BD535-32AB-49CE-AAD9-580F3229FDAC}")->params;
    stamp.params.SetText(0, u"TOP 1");
    ParamValue areas;
    areas.name = "fc_roomAreasInTop";
    areas.typeMod = API_ParArray;
    areas.dim1 = 2;
    areas.dim2 = 4;
    // Two rows of four columns make eight values, so the NaN sits at index 7, in the last cell.
    areas.reals = {1, 2, 3, 4, 5, 6, 7, std::nan("")};
    ParamValue codes;
    codes.name = "fc_ZoneCatCodes";
    codes.type = APIParT_CString;
    codes.typeMod = API_ParArray;
    // No rows by one column: an empty text array, whose shape must survive although there is no
    // value to show it.
    codes.dim1 = 0;
    codes.dim2 = 1;
    ParamValue odd; // an integer with rows set: only the explicit form keeps it
    odd.name = "fc_areaColumn";
    odd.type = APIParT_Integer;
    odd.real = 1;
    odd.dim1 = 1;
    stamp.params.push_back(areas);
    stamp.params.push_back(codes);
    stamp.params.push_back(odd);
    // Takes a copy of the GUID and not a pointer to the element, so nothing here points into the
    // model while the stamp is being added.
    API_Guid z1 = model.FindById("Z1")->guid;
    stamp.links.push_back({z1, 0});
    // The stamp's GUID is known only once Add has returned, so the link from the zone back to the
    // stamp has to be made afterwards.
    API_Guid s1 = model.Add(stamp).guid;
    model.Edit(z1).links.push_back({s1, 0});

    // Kept for both writings: the first text and the last one can match only if they are given the
    // same preferences.
    PreferencesRecord prefs = *first.preferences;
    std::string text = ProjectToJson(model, &prefs).dump(2);
    // The add-on's part is handed in again, because the written text leaves it out and the stamp
    // refers to it.
    LoadedProject second = ParseProject(text, "saved.json", {StampPart()}, &error);
    ASSERT_TRUE(second.model) << error;
    const Model& again = *second.model;

    for (API_ElemTypeID type : {API_ZoneID, API_LabelID, API_WallID}) {
        // Elements are paired by their position in each type's list, so the lists must be equally
        // long, and the check also demands that their order survives the round trip.
        ASSERT_EQ(model.ElementsOfType(type).size(), again.ElementsOfType(type).size());
        for (std::size_t i = 0; i < model.ElementsOfType(type).size(); ++i) {
            const Element* a = model.Find(model.ElementsOfType(type)[i]);
            const Element* b = again.Find(again.ElementsOfType(type)[i]);
            // NaN is never equal to itself: compare that one value apart.
            if (a->id == "S1") {
                EXPECT_TRUE(std::isnan(b->params[2].reals[7]));
                // One NaN makes the comparison of the whole parameter lists fail, so it is
                // replaced by 0 on both sides. This is done on copies, since the second model is
                // written once more below and must still give the NaN.
                Element a2 = *a, b2 = *b;
                for (Element* e : {&a2, &b2})
                    e->params.Modify([](ParamList& params) { params[2].reals[7] = 0; });
                ExpectSameElement(a2, b2);
            } else {
                ExpectSameElement(*a, *b);
            }
        }
    }
    EXPECT_EQ(again.team.shared, true);
    EXPECT_EQ(again.team.members, model.team.members);
    EXPECT_EQ(again.currentStory, model.currentStory);
    EXPECT_EQ(again.zoneCategoryCount, 3);
    // A deleted category keeps its index and its mark through the round trip. The DeletedCategory
    // case below depends on this same entry: a zone that uses category 3 is refused.
    EXPECT_TRUE(again.zoneCategories.at(3).deleted);
    EXPECT_EQ(again.layers.at(3).flags, 16);
    ASSERT_EQ(again.layerCombinations.at(1).layerFlags.size(), 1u);
    EXPECT_EQ(again.layerCombinations.at(1).layerFlags[0].second, APILay_Hidden);
    EXPECT_EQ(again.selection, model.selection);
    EXPECT_EQ(again.zoneDefault.params, model.zoneDefault.params);
    EXPECT_EQ(again.labelDefault.layer, 2);
    ASSERT_TRUE(second.preferences);
    // Eight bytes, the count against which the PrefsSize case states a contradictory size of 4.
    EXPECT_EQ(second.preferences->bytes, (std::vector<unsigned char>{1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(second.preferences->platformSign, 0x6D6D);
    // The add-on's own part is not written: it comes back from the add-on.
    EXPECT_EQ(ProjectToJson(again, nullptr)["library"].size(), 1u);
    // The text must be a fixed point: writing what was read from it reproduces it exactly,
    // including order and number format.
    EXPECT_EQ(ProjectToJson(again, &prefs).dump(2), text);
}

TEST(ProjectFile, ReadingFillsWhatTheFileLeavesOut) {
    std::string error;
    LoadedProject p = ParseProject(Fixture("small.json"), "small.json", {}, &error);
    ASSERT_TRUE(p.model) << error;
    const Element& z3 = *p.model->FindById("Z3");
    EXPECT_EQ(z3.polygon.size(), 4u) << "an open outline is closed";
    EXPECT_FALSE(z3.areasGiven);
    // The zone gives no areas, so the reader computes them, yet areasGiven stays false. That keeps
    // derived values distinguishable from areas stated in the file.
    EXPECT_DOUBLE_EQ(z3.areas[0], 4.5) << "areas are derived from the outline";
    const Element& n1 = *p.model->FindById("N1");
    // The file names a parent by id; the reader turns it into the GUID and takes the parent's type
    // along with it.
    EXPECT_EQ(n1.parent, p.model->FindById("Z1")->guid);
    EXPECT_EQ(n1.parentType, API_ZoneID);
    // Must hold before links[1] is read on the next line.
    ASSERT_EQ(n1.links.size(), 2u);
    EXPECT_EQ(n1.links[1].flags, 1u);
    EXPECT_NE(p.model->FindById("Z2")->group, APINULLGuid);
}

// One refusal: a change that spoils the valid small fixture, and the words the error has to
// contain.
struct BadFile {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits only.
    const char* name;
    const char* change; // a JSON merge patch on the small fixture
    // Searched for anywhere in the error, so a fragment is enough; the file name at the start is
    // checked separately for each case.
    const char* message;
};

class ProjectFileRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(ProjectFileRefuses, WithFilePlaceAndProblem) {
    Json base = Json::parse(Fixture("small.json"));
    // A merge patch merges objects key by key but replaces a list as a whole. A patch with "walls"
    // therefore drops all the fixture's walls and leaves its zones: in DuplicateId the single new
    // wall "Z1" collides with the zone Z1 that is still there.
    base.merge_patch(Json::parse(GetParam().change));
    std::string error;
    LoadedProject p = ParseProject(base.dump(1), "bad.json", {}, &error);
    EXPECT_FALSE(p.model);
    // A refused file gives neither half of the result, so a caller cannot pick up preferences from
    // a project that failed to load.
    EXPECT_FALSE(p.preferences);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // Searching backwards from position 0 can match only at position 0, so this is a test for
    // "starts with".
    EXPECT_EQ(error.rfind("bad.json:", 0), 0u) << error;
}

// Positions in the expected places count from zero, as in /walls/0 or /polygon/1/1, the second
// coordinate of the second corner. The function at the end names each test after its case instead
// of numbering it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectFileRefuses,
    ::testing::Values(
        BadFile{"UnknownTopField", R"({"zonez": []})", "bad.json:/: unknown field \"zonez\""},
        BadFile{"UnknownElementField", R"({"walls": [{"id": "W1", "colour": 3}]})",
                "/walls/0 (wall \"W1\"): unknown field \"colour\""},
        BadFile{"DuplicateId", R"({"walls": [{"id": "Z1"}]})", "duplicate id \"Z1\""},
        BadFile{"DuplicateGuid",
                R"({"walls": [{"id": "W9", "guid": "11111111-1111-4111-8111-111111111111"}]})",
                "duplicate GUID 11111111-1111-4111-8111-111111111111 (also /zones/0 (zone \"Z1\"))"},
        BadFile{"LinkToMissing", R"({"walls": [{"id": "W1", "links": ["Z7"]}]})",
                "/walls/0 (wall \"W1\")/links/0: refers to a missing element \"Z7\""},
        BadFile{"ParentMissing", R"({"labels": [{"id": "N1", "parent": "nowhere"}]})",
                "missing element \"nowhere\""},
        BadFile{"WrongType", R"({"stories": [{"index": "0"}]})",
                "/stories/0/index: must be a whole number, not a text"},
        BadFile{"WrongParamType",
                R"({"labels": [{"id": "N1", "part": "Plain Text Label", "params": {"text": 3}}]})",
                "wrong type: the library part declares \"text\" as a text"},
        BadFile{"MissingStory", R"({"walls": [{"id": "W1", "story": 4}]})", "story 4 does not exist"},
        BadFile{"DeletedCategory", R"({"walls": [], "zones": [{"id": "Z1", "category": 3}]})",
                "zone category 3 does not exist"},
        BadFile{"ContradictoryFlags", R"({"layers": [{"index": 1, "flags": 2, "locked": false}]})",
                "/layers/0/locked: contradicts \"flags\""},
        BadFile{"HolderNotMember", R"({"walls": [{"id": "W1", "holder": "zoe"}]})",
                "\"zoe\" is not a team member"},
        BadFile{"UnknownPart",
                R"({"labels": [{"id": "N1", "part": "013BD535-32AB-49CE-AAD9-580F3229FDAC"}]})",
                "no library part"},
        BadFile{"PrefsSize", R"({"preferences": {"version": 1, "size": 4, "bytes": "0100000001000000"}})",
                "contradicts the 8 bytes given"},
        BadFile{"Areas", R"({"zones": [{"id": "Z1", "areas": [1, 2]}]})", "must be the five areas"},
        BadFile{"NanPosition", R"({"zones": [{"id": "Z1", "position": ["nan", 2]}]})",
                "/zones/0 (zone \"Z1\")/position/0: must be a finite coordinate, not nan"},
        BadFile{"InfiniteCorner", R"({"zones": [{"id": "Z2", "polygon": [[5, 0], [8, "inf"], [8, 4]]}]})",
                "/zones/0 (zone \"Z2\")/polygon/1/1: must be a finite coordinate, not inf"},
        BadFile{"InfiniteWallEnd", R"({"walls": [{"id": "W1", "end": ["-inf", 4.1]}]})",
                "/walls/0 (wall \"W1\")/end/0: must be a finite coordinate, not -inf"},
        BadFile{"NanLabelPoint", R"({"labels": [{"id": "N1", "points": [[0, 0], [1, 1], ["nan", 0]]}]})",
                "/labels/0 (label \"N1\")/points/2/0: must be a finite coordinate, not nan"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(ProjectFile, MalformedJsonNamesTheLine) {
    std::string error;
    LoadedProject p =
        ParseProject("{\n  \"zones\": [\n    {\"id\": \"Z1\",,}\n  ]\n}\n", "broken.json", {}, &error);
    EXPECT_FALSE(p.model);
    EXPECT_EQ(error.rfind("broken.json:3: invalid JSON", 0), 0u) << error;
}

// 1e999 is well-formed JSON but lies beyond the largest double, about 1.8e308. It has to be
// refused with its line, not read as infinity.
TEST(ProjectFile, NumberTooLargeForADoubleNamesTheLine) {
    std::string error;
    LoadedProject p =
        ParseProject("{\n \"stories\": [{\"index\": 0, \"level\": 1e999}]}", "huge.json", {}, &error);
    EXPECT_FALSE(p.model);
    EXPECT_EQ(error.rfind("huge.json:2: invalid JSON: number overflow parsing '1e999'", 0), 0u) << error;
}

// Elements are parsed one at a time, yet a file is refused for malformed text anywhere before any of its
// elements is read, and text the fast parser does not take (a whole number beyond 64 bits) is read as the
// JSON library reads it.
TEST(ProjectFile, MalformedTextAnywhereComesBeforeTheElementsProblems) {
    // In the first two cases Z1 also names a story that is not there, and it comes before the
    // broken text, yet the syntax error must be the one reported. The third number has 24 digits
    // where 64 bits hold at most 20, so it arrives as a floating-point number and is no whole
    // number. In the last, the second "zones" replaces the first, so the 3 is what gets refused.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"zones": [{"id": "Z1", "story": 9}, {"id": "Z2",, }]})", "in.json:1: invalid JSON: parse error"},
        {R"({"zones": [{"id": "Z1", "story": 9}], "walls": [{"id": "W1"} {"id": "W2"}]})",
         "in.json:1: invalid JSON: parse error"},
        {R"({"zones": [{"id": "Z1", "vertexIds": [123456789012345678901234]}]})",
         "in.json:/zones/0 (zone \"Z1\")/vertexIds/0: must be a whole number, not a number"},
        {R"({"zones": [{"id": "Z1"}], "zones": 3})", "in.json:/zones: must be a list, not a number"},
    };
    for (const auto& [file, message] : cases) {
        std::string error;
        LoadedProject p = ParseProject(file, "in.json", {}, &error);
        EXPECT_FALSE(p.model) << file;
        // Compares only the beginning, since the JSON library adds its own details after "parse
        // error".
        EXPECT_EQ(error.rfind(message, 0), 0u) << file << "\n" << error;
    }
}

// What a project file may hold at the host's limits; each accepted file also reads back from its writing.
TEST(ProjectFile, InputsAtTheHostsLimitsAreReadOrRefusedWithTheirPlace) {
    // Pastes its arguments into the JSON unescaped, so each must already be valid there: params
    // without its braces, and more with a leading comma, because it follows the params object.
    auto zone = [](const std::string& params, const std::string& more = "") {
        return R"({"zones": [{"id": "Z1", "params": {)" + params + "}" + more + "}]}";
    };
    auto top = [](const std::string& text) { return "\"stApartmentId\": \"" + text + "\""; };
    // Each appended piece is one surrogate pair, two UTF-16 units. The loop puts 127 pairs into
    // the first string and a single one into the second, which becomes 128 pairs only when the
    // first is put before it below.
    std::string pairs127, pairs128;
    for (int i = 0; i < 128; ++i)
        (i < 127 ? pairs127 : pairs128) += "\\ud83c\\udfe0";
    pairs128 = pairs127 + pairs128;
    const std::string place = "in.json:/zones/0 (zone \"Z1\")/";
    struct Case {
        std::string file;
        std::string error; // empty: read
    };
    // Limits are tried in pairs, the last accepted value beside the first refused. "A" and 127
    // pairs make 1 + 254 = 255 units and pass, though they are 509 bytes in UTF-8, so the limit
    // counts units and not bytes; 128 pairs make 256 and fail. Rows by columns may reach 1048576,
    // and two columns double that. Areas accept nan and inf, which coordinates do not.
    const Case cases[] = {
        {zone(top(std::string(255, 'A'))), ""},
        {zone(top(std::string(256, 'A'))),
         place + "params/stApartmentId: is 256 UTF-16 code units long; a text parameter holds 255"},
        {zone(top(std::string(100000, 'A'))),
         place + "params/stApartmentId: is 100000 UTF-16 code units long"},
        {zone(top("A" + pairs127)), ""},
        {zone(top(pairs128)), place + "params/stApartmentId: is 256 UTF-16 code units long"},
        {zone(top("\\ud800")), "in.json:1: invalid JSON"},
        {zone(top("\xED\xA0\x80")), "in.json:1: invalid JSON"},
        {zone("\"" + std::string(31, 'n') + "\": 1"), ""},
        {zone("\"" + std::string(32, 'n') + "\": 1"),
         place + "params/" + std::string(32, 'n') + ": parameter name must have 1 to 31 characters"},
        {zone(R"("a": {"type": "realarray", "rows": 1048576, "cols": 1, "value": []})"), ""},
        {zone(R"("a": {"type": "realarray", "rows": 1048576, "cols": 2, "value": []})"),
         place + "params/a: rows x cols must not exceed 1048576"},
        {zone("", R"(, "areas": ["nan", "inf", "-inf", 1e308, -0.0])"), ""},
    };
    for (const Case& c : cases) {
        // Cut to 120 characters, so that the case with 100000 letters does not flood a failure
        // message.
        SCOPED_TRACE(c.file.substr(0, 120));
        std::string error;
        LoadedProject p = ParseProject(c.file, "in.json", {}, &error);
        if (!c.error.empty()) {
            EXPECT_FALSE(p.model);
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            // A refused file has no model to write, so the round trip below is for accepted files
            // only.
            continue;
        }
        // A failure here ends the whole test, and the cases after this one are not run.
        ASSERT_TRUE(p.model) << error;
        std::string written = ProjectToJson(*p.model, nullptr).dump(2);
        LoadedProject again = ParseProject(written, "out.json", {}, &error);
        ASSERT_TRUE(again.model) << error;
        // Compares the two writings with each other and not with the input, whose layout and
        // omitted defaults the writer need not repeat. Text also copes with the NaN among the
        // areas, which would never compare equal as a number.
        EXPECT_EQ(ProjectToJson(*again.model, nullptr).dump(2), written);
        EXPECT_EQ(again.model->FindById("Z1")->params, p.model->FindById("Z1")->params);
    }
}

// Shapes the writer once wrote in a form its reader refused or read differently.
class ProjectFileRoundTrip : public ::testing::TestWithParam<const char*> {};

// Each parameter is a complete project text, not a patch on the fixture. What is read from it need
// only settle after one writing: the second writing must equal the first.
TEST_P(ProjectFileRoundTrip, WrittenFileReadsBackToTheSameText) {
    std::string error;
    LoadedProject p = ParseProject(GetParam(), "in.json", {}, &error);
    ASSERT_TRUE(p.model) << error;
    std::string written = ProjectToJson(*p.model, nullptr).dump(2);
    LoadedProject again = ParseProject(written, "out.json", {}, &error);
    // The written text is added to the message, because the error's place refers to that text and
    // not to the parameter.
    ASSERT_TRUE(again.model) << error << "\n" << written;
    EXPECT_EQ(ProjectToJson(*again.model, nullptr).dump(2), written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectFileRoundTrip,
    ::testing::Values(
        // a parameter type without a name is written as its number
        R"({"library": [{"guid": "6A1F3E2B-9C4D-4E5F-8A7B-0C1D2E3F4A5B", "params": {"c": {"type": 13}}}]})",
        // an array whose rows and columns differ from its values
        R"({"library": [{"guid": "6A1F3E2B-9C4D-4E5F-8A7B-0C1D2E3F4A5B",
            "params": {"a": {"type": "stringarray", "value": ["x", ""], "rows": 0, "cols": 0}}}]})",
        // the defaults keep story 0 and layer 1, which this project lacks
        R"({"stories": [{"index": -1}], "layers": [{"index": 2, "name": "L"}]})",
        R"({"layers": [], "zones": [{"id": "Z1"}]})"));

// A label's value whose type differs from its part's declaration (the add-on writes memos without looking
// at the declared types) is written in the explicit form, so that the saved project opens again unchanged.
TEST(ProjectFile, LabelParametersOfAnotherTypeThanDeclaredReadBackUnchanged) {
    std::string error;
    LoadedProject p = ParseProject(Fixture("typed-label.json"), "typed-label.json", {}, &error);
    ASSERT_TRUE(p.model) << error;
    std::string written = ProjectText(*p.model, nullptr);
    LoadedProject again = ParseProject(written, "saved.json", {}, &error);
    ASSERT_TRUE(again.model) << error << "\n" << written;
    const ParamStore& params = again.model->FindById("N1")->params;
    EXPECT_EQ(params, p.model->FindById("N1")->params);
    // Guards the index on the next line, and shows that no parameter was added or dropped on the
    // way.
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[1].type, APIParT_RealNum) << "not the declared length";
    EXPECT_EQ(ProjectText(*again.model, nullptr), written);
    // The direct writer lays its text out as the JSON library does, and a save streams the same text.
    EXPECT_EQ(Json::parse(written).dump(2), written);
    const std::string path = (Support::TestFolder() / "typed-label-saved.json").string();
    ASSERT_TRUE(SaveProjectFile(path, *again.model, nullptr, &error)) << error;
    // Opened as binary so that line ends arrive untranslated and the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    // The saved file ends with a line break that the text from ProjectText does not have.
    EXPECT_EQ(saved.str(), written + "\n");
}

// A saved project with an element added by hand, without a GUID, before the elements that have theirs: the
// GUIDs made while reading (for it, its group and its links, for a label's parent) avoid every GUID of the
// file, wherever it stands.
TEST(ProjectFile, MadeGuidsNeverMeetAGuidGivenLaterInTheFile) {
    std::string error;
    LoadedProject p = ParseProject(Fixture("hand-added-zone.json"), "hand-added-zone.json", {}, &error);
    ASSERT_TRUE(p.model) << error;
    Model& model = *p.model;
    const Element& added = *model.FindById("added by hand");
    std::vector<API_Guid> guids;
    for (const API_Guid& g : model.AllElements())
        guids.push_back(g);
    // The group's GUID belongs to no element, so it is added by hand to be checked against the
    // others.
    guids.push_back(added.group);
    // adjacent_find sees only equal neighbours, so duplicates must first be brought together.
    // Ordering by the GUID's text serves that purpose; the order itself has no meaning.
    std::sort(guids.begin(), guids.end(),
              [](const API_Guid& a, const API_Guid& b) { return GuidText(a) < GuidText(b); });
    EXPECT_EQ(std::adjacent_find(guids.begin(), guids.end()), guids.end());
    // A GUID given in the file is kept as it stands; on a clash it is the made one that has to
    // give way.
    EXPECT_EQ(GuidText(model.FindById("W1")->guid), "910A2DEC-8902-4CC1-B793-46A0B05E0105");
    // The link must carry the GUID W2 ends up with, even though W2 comes later in the file than
    // the zone that refers to it.
    EXPECT_EQ(added.links, (std::vector<Link>{{model.FindById("W2")->guid, 0}}));
    // Nor later: what the host makes after loading stays clear of the file's group GUIDs too.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(model.NewGuid(), added.group);
}

} // namespace
} // namespace Headless
