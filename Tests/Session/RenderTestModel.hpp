// RenderTestModel.hpp - a two-story project with rooms, stamps and a check palette, for the picture tests.
#pragma once

#include "Model.hpp"
#include "Support/TestFolder.hpp"
#include "Toolkit.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <unistd.h>

namespace RenderTest {

using Headless::Element;
using Headless::ParamValue;

inline ParamValue Text(const std::string& name, std::u16string text) {
    ParamValue p;
    p.name = name;
    p.type = APIParT_CString;
    p.text = std::move(text);
    return p;
}

inline ParamValue Real(const std::string& name, double value, API_AddParID type = APIParT_RealNum) {
    ParamValue p;
    p.name = name;
    p.type = type;
    p.real = value;
    return p;
}

inline ParamValue Reals(const std::string& name, std::vector<double> values, Int32 columns = 1) {
    ParamValue p;
    p.name = name;
    p.typeMod = API_ParArray;
    p.dim1 = static_cast<Int32>(values.size()) / columns;
    p.dim2 = columns;
    p.reals = std::move(values);
    return p;
}

inline ParamValue Texts(const std::string& name, std::vector<std::u16string> values) {
    ParamValue p;
    p.name = name;
    p.type = APIParT_CString;
    p.typeMod = API_ParArray;
    p.dim1 = static_cast<Int32>(values.size());
    p.dim2 = 1;
    p.texts = std::move(values);
    return p;
}

// A stamp's parameters as the stamp engine writes them; rows of areas hold area0 to area3 of one room.
inline Headless::ParamList StampParams(std::u16string top, std::vector<double> lines,
                                       std::vector<std::u16string> texts, std::vector<double> cats,
                                       std::vector<double> areaRows, double column = 1,
                                       double showTotal = 1) {
    return {Text("fc_apartmentId", std::move(top)),
            Reals("fc_lines", std::move(lines)),
            Texts("fc_lineTexts", std::move(texts)),
            Real("fc_version", 2),
            Reals("fc_roomCats", std::move(cats)),
            Reals("fc_roomAreas", {0}),
            Reals("fc_roomAreasInTop", std::move(areaRows), 4),
            Real("fc_areaColumn", column, APIParT_Integer),
            Real("fc_showTotal", showTotal, APIParT_Boolean),
            Real("fc_textHeight", 0.25, APIParT_Length)};
}

inline std::vector<API_Coord> Rectangle(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

struct Project {
    Headless::Model model;
    Headless::PanelState palette;
    API_Guid stampA{}, stampB{}, stampUpstairs{}, plainLabel{}, goneStamp{};
    API_Guid roomBad{}, roomNoTop{};
};

inline Element Zone(const std::string& id, short floor, std::u16string number, std::u16string name,
                    const std::u16string* top, std::vector<API_Coord> polygon) {
    Element z;
    z.id = id;
    z.type = API_ZoneID;
    z.floor = floor;
    z.number = std::move(number);
    z.name = std::move(name);
    z.polygon = std::move(polygon);
    z.pos = z.polygon.front();
    if (top != nullptr) z.params.push_back(Text("stApartmentId", *top));
    return z;
}

inline Element Label(const std::string& id, short floor, Int32 libInd, API_Coord at,
                     Headless::ParamList params) {
    Element l;
    l.id = id;
    l.type = API_LabelID;
    l.floor = floor;
    l.libInd = libInd;
    l.begC = l.midC = l.endC = at;
    l.params = std::move(params);
    return l;
}

// Story 0: TOP A (living 4 x 5, bath 2 x 2.5), TOP B (a room whose given areas fail the check), a room
// without TOP ID, a wall. Story 1: TOP "C, upper" with a stamp. The stamps' numbers are stale on purpose:
// they hold what was true when they were last computed, not the rooms' current areas.
inline void Build(Project& p) {
    Headless::Model& m = p.model;
    m.stories = {{0, u"Ground floor", 0.0}, {1, u"First floor", 3.0}};
    Headless::LibraryPart other;
    other.index = 1;
    other.unId = "{11111111-2222-3333-4444-555555555555}";
    m.library.push_back(other);
    Headless::LibraryPart stamp;
    stamp.index = 2;
    stamp.unId = "{013bd535-32ab-49ce-aad9-580f3229fdac}";
    m.library.push_back(stamp);

    const std::u16string a = u"A", b = u"B", c = u"C, upper";
    const Element& living = m.Add(Zone("living", 0, u"A.01", u"Living", &a, Rectangle(0, 0, 4, 5)));
    const Element& bath = m.Add(Zone("bath", 0, u"A.02", u"Bath", &a, Rectangle(4, 0, 2, 2.5)));
    Element bad = Zone("bad", 0, u"B.01", u"Kitchen <&>", &b, Rectangle(7, 0, 3, 4));
    bad.areas = {10.0, 12.0, 11.0, 10.0, 0.0}; // area0 + area4 < area1
    bad.areasGiven = true;
    p.roomBad = m.Add(bad).guid;
    p.roomNoTop = m.Add(Zone("notop", 0, u"X.01", u"Store", nullptr, Rectangle(0, 6, 3, 2))).guid;
    const Element& upper = m.Add(Zone("upper", 1, u"C.01", u"Studio", &c, Rectangle(0, 0, 5, 5)));

    Element wall;
    wall.id = "wall";
    wall.type = API_WallID;
    wall.wallBeg = {0, 0};
    wall.wallEnd = {10, 0};
    m.Add(wall);

    // A: categories 1 (living) and 2 (bath); line 3 names a category without rooms. Areas 10.004 and 10.004
    // round to 10.00 each, while their exact total 20.008 rounds to 20.01.
    Element& sa = m.Add(Label("stamp-a", 0, 2, {1, 1},
                              StampParams(u"A", {1, 2, 3}, {u"Living", u"Wet", u"Storage"}, {1, 2},
                                          {10.5, 10.004, 9.0, 8.0, 5.5, 10.004, 4.0, 3.0})));
    sa.links = {{living.guid, 0}, {bath.guid, 0}};
    p.stampA = sa.guid;
    // B: lines never set, so one line of all rooms, summing area0 (column 0); no total.
    p.stampB = m.Add(Label("stamp-b", 0, 2, {7.5, 1},
                           StampParams(u"B", {-2}, {u"Area"}, {1}, {10.0, 12.0, 11.0, 10.0}, 0, 0)))
                   .guid;
    Element& su =
        m.Add(Label("stamp-c", 1, 2, {1, 1},
                    StampParams(c, {1}, {u"Rooms"}, {1, 1}, {12.345, 12.345, 0, 0, 0.001, 0.001, 0, 0})));
    su.links = {{upper.guid, 0}};
    p.stampUpstairs = su.guid;
    p.plainLabel = m.Add(Label("note", 0, 1, {3, 3}, {Text("fc_apartmentId", u"A")})).guid;
    p.goneStamp = m.Add(Label("gone", 0, 2, {2, 2}, StampParams(u"Z", {1}, {u"x"}, {1}, {1, 1, 1, 1}))).guid;
    m.Edit(p.goneStamp).life = Headless::Life::Deleted;

    // The check palette as the add-on fills it: stamp B listed as wrong on story 0.
    p.palette.title = u"Flatcard Check";
    p.palette.palette = true;
    p.palette.visible = true;
    p.palette.width = 301;
    p.palette.height = 420;
    auto item = [](short id, std::string kind, short x, short y, short w, short h, std::u16string text) {
        Headless::ItemState s;
        s.id = id;
        s.kind = std::move(kind);
        s.x = x, s.y = y, s.width = w, s.height = h;
        s.text = std::move(text);
        return s;
    };
    auto tab = [](short begin, short end, std::u16string header) {
        Headless::TabField t;
        t.begin = begin, t.end = end, t.header = std::move(header);
        return t;
    };
    p.palette.items = {item(2, "separator", 5, 5, 291, 2, u""),
                       item(3, "lefttext", 5, 12, 291, 18, u"Inconsistent rooms"),
                       item(4, "listbox", 5, 34, 291, 160, u""),
                       item(5, "button", 5, 200, 291, 24, u"Check All Rooms"),
                       item(6, "separator", 5, 232, 291, 2, u""),
                       item(7, "lefttext", 5, 239, 291, 18, u"Wrong Flatcards"),
                       item(8, "listbox", 5, 261, 291, 120, u""),
                       item(9, "button", 5, 389, 130, 24, u"Update Listed"),
                       item(10, "button", 155, 389, 130, 24, u"Update All")};
    p.palette.items[2].tabs = {tab(0, 58, u"Number"), tab(58, 116, u"Name"), tab(116, 174, u"Story"),
                               tab(174, 290, u"TOP ID")};
    p.palette.items[2].rows = {{u"B.01", u"Kitchen <&>", u"0", u"B"}};
    p.palette.items[2].selected = 1;
    p.palette.items[6].tabs = {tab(0, 97, u"Story"), tab(97, 291, u"TOP ID")};
    p.palette.items[6].rows = {{u"0", u"B"}, {u"1", u"A"}}; // A is listed for story 1, where it has no stamp
}

// Runs a command line; true when it exits with 0.
inline bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh folder for one test's files, inside the test's own folder, removed with the test.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::string& name) : path(Support::TestFolder() / name) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// xmllint finds the SVG well-formed and rsvg-convert turns it into a PNG.
inline ::testing::AssertionResult IsRenderableSvg(const std::filesystem::path& svg) {
    if (!Run("xmllint --noout '" + svg.string() + "'"))
        return ::testing::AssertionFailure() << svg << " is not well-formed XML";
    const std::filesystem::path png = std::filesystem::path(svg).replace_extension(".png");
    if (!Run("rsvg-convert -o '" + png.string() + "' '" + svg.string() + "'"))
        return ::testing::AssertionFailure() << "rsvg-convert cannot render " << svg;
    if (!std::filesystem::exists(png) || std::filesystem::file_size(png) == 0)
        return ::testing::AssertionFailure() << "rsvg-convert wrote no PNG for " << svg;
    return ::testing::AssertionSuccess();
}

} // namespace RenderTest
