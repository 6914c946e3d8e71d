// ProjectBuilder.cpp - stories, zone categories and zones of a project from the storeys and spaces of an IFC
// building, each value taken as the mapping says.
#include "ProjectBuilder.hpp"

#include "AsciiCase.hpp"
#include "IfcExport.hpp"
#include "IfcGeometry.hpp"
#include "Ring.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace Headless::Ifc {

namespace {

using Json = nlohmann::ordered_json;
using Names = std::vector<std::string>;

constexpr std::size_t NumberCapacity = 31; // UTF-16 units of a zone's number
constexpr std::size_t NameCapacity = 255;  // of its name
constexpr std::size_t TopIdCapacity = 255; // of a string parameter's value
constexpr std::size_t CategoryCodeCapacity = 31;
constexpr const char* AreasFromOutlineParam = "stAreasFromOutline";
// An outline smaller than this (a square centimetre) covers no room: a degenerate or misscaled one.
constexpr double SmallestOutline_m2 = 1e-4;

bool SameName(std::string_view a, std::string_view b) {
    return SameLetters(a, b);
}

// text cut to at most units UTF-16 code units, at a character boundary. *cut tells whether it was.
std::string CutUtf16(const std::string& text, std::size_t units, bool* cut) {
    std::size_t used = 0, i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        std::size_t need = length == 4 ? 2 : 1;
        if (used + need > units) break;
        used += need;
        i += length;
    }
    *cut = i < text.size();
    return text.substr(0, std::min(i, text.size()));
}

// Coordinates a building can have; beyond them (or not finite) a file's geometry is taken as broken.
constexpr double FarthestCoordinate_m = 1e7;

bool Plausible(const std::vector<Point2>& points) {
    return std::all_of(points.begin(), points.end(), [](const Point2& p) {
        return std::fabs(p.x) <= FarthestCoordinate_m && std::fabs(p.y) <= FarthestCoordinate_m;
    });
}

struct Found {
    std::string text;
    std::optional<double> number;
};

// The outline a space's zone takes: its footprint where it is plausible, covers an area and does not
// cross itself; else none, and notes say why.
struct Outline {
    std::vector<Point2> ring;
    std::vector<std::vector<Point2>> holes;
    std::optional<double> area; // holes taken off
};

Outline AcceptedOutline(const IfcSpace& space, std::vector<std::string>* notes) {
    Outline outline;
    if (space.footprint.empty()) return outline;
    if (!Plausible(space.footprint) || !std::all_of(space.holes.begin(), space.holes.end(), Plausible)) {
        notes->push_back("no footprint: its coordinates are beyond " +
                         std::to_string(static_cast<long>(FarthestCoordinate_m)) + " m");
        return outline;
    }
    if (RingCrossesItself(space.footprint)) {
        notes->push_back("no footprint: its outline crosses itself (" +
                         std::to_string(space.footprint.size()) + " corners)");
        return outline;
    }
    double area = RingArea(space.footprint);
    for (const auto& hole : space.holes)
        area -= RingArea(hole);
    if (!(area >= SmallestOutline_m2)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3g", area);
        notes->push_back(std::string("no footprint: its outline covers no area (") + text + " m2)");
        return outline;
    }
    outline.ring = space.footprint;
    outline.holes = space.holes;
    outline.area = area;
    return outline;
}

// The raw value a source names for a space, before its pattern.
// names: the building's names of property sets and properties.
std::optional<Found> Raw(const Names& names, const IfcSpace& space, const Outline& outline,
                         const ValueSource& source) {
    auto nonEmpty = [](const std::string& text) -> std::optional<Found> {
        if (text.empty()) return std::nullopt;
        return Found{text, std::nullopt};
    };
    if (source.from == "zone") return space.zones.empty() ? std::nullopt : nonEmpty(space.zones.front());
    if (source.from == "unitZone")
        return space.unitZones.empty() ? std::nullopt : nonEmpty(space.unitZones.front());
    if (source.from.rfind(ConstSourcePrefix, 0) == 0)
        return nonEmpty(source.from.substr(std::char_traits<char>::length(ConstSourcePrefix)));
    if (source.from == "number") return nonEmpty(space.number);
    if (source.from == "name") return nonEmpty(space.longName);
    if (source.from == "objectType") return nonEmpty(space.objectType);
    if (source.from == "predefinedType") return nonEmpty(space.predefinedType);
    if (source.from == "outline") {
        if (!outline.area) return std::nullopt;
        return Found{std::to_string(*outline.area), *outline.area};
    }
    std::string_view set, property;
    if (!SourceProperty(source, &set, &property)) return std::nullopt;
    for (const SpaceProperty& p : space.properties) {
        if ((set != "*" && !SameName(set, names[p.set])) || !SameName(property, names[p.name])) continue;
        if (p.value.isNumber) return Found{p.value.text, p.value.number};
        return nonEmpty(p.value.text);
    }
    return std::nullopt;
}

std::optional<Found> Take(const Names& names, const IfcSpace& space, const Outline& outline,
                          const ValueSource& source) {
    std::optional<Found> found = Raw(names, space, outline, source);
    if (!found || source.pattern.empty()) return found;
    std::string value;
    if (!FindPattern(source, found->text, &value) || value.empty()) return std::nullopt;
    return Found{value, std::nullopt};
}

// The first source's value; *used (when given) names the source it came from.
std::optional<Found> First(const Names& names, const IfcSpace& space, const Outline& outline,
                           const Sources& sources, const ValueSource** used = nullptr) {
    for (const ValueSource& source : sources)
        if (std::optional<Found> found = Take(names, space, outline, source)) {
            if (used != nullptr) *used = &source;
            return found;
        }
    return std::nullopt;
}

std::optional<double> AsArea(const Found& found) {
    if (found.number) return std::isfinite(*found.number) ? found.number : std::nullopt;
    const char* begin = found.text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Tried(const Sources& sources) {
    if (sources.empty()) return "the mapping names no source";
    std::string out = "tried ";
    for (std::size_t i = 0; i < sources.size(); ++i)
        out += (i ? ", " : "") + sources[i].Text();
    return out;
}

Json PointJson(const Point2& p) {
    return Json::array({p.x, p.y});
}

// A category's code and name from its value: "13-51 21 11: Bedroom" has the code "13-51 21 11" and the name
// "Bedroom"; any other value is its own code (cut to the code's capacity) and name.
std::pair<std::string, std::string> CodeAndName(const std::string& value) {
    std::size_t colon = value.find(": ");
    bool split = colon != std::string::npos && colon > 0 && colon + 2 < value.size();
    bool cut = false;
    std::string code = CutUtf16(split ? value.substr(0, colon) : value, CategoryCodeCapacity, &cut);
    return {code, CutUtf16(split ? value.substr(colon + 2) : value, NameCapacity, &cut)};
}

// Stories: by elevation, file order among equals; story 0 is the storey the file calls its entrance level,
// else the one nearest to ±0 (a ground floor at -0.20 m is the ground floor, not a basement), the lower
// one of two as near. *storyOf gets each storey's
// story index.
Json StoriesOf(const IfcBuilding& building, std::map<StepId, long>* storyOf) {
    std::vector<const IfcStorey*> storeys;
    for (const IfcStorey& storey : building.storeys)
        storeys.push_back(&storey);
    std::stable_sort(storeys.begin(), storeys.end(),
                     [](const IfcStorey* a, const IfcStorey* b) { return a->elevation_m < b->elevation_m; });
    std::size_t ground = 0;
    for (std::size_t i = 1; i < storeys.size(); ++i)
        if (std::fabs(storeys[i]->elevation_m) < std::fabs(storeys[ground]->elevation_m) - 1e-6) ground = i;
    // The file's own word wins: the lowest storey it calls its entrance level.
    for (std::size_t i = 0; i < storeys.size(); ++i)
        if (storeys[i]->entrance) {
            ground = i;
            break;
        }
    Json stories = Json::array();
    for (std::size_t i = 0; i < storeys.size(); ++i) {
        long index = static_cast<long>(i) - static_cast<long>(ground);
        (*storyOf)[storeys[i]->id] = index;
        bool cut = false;
        double level =
            std::fabs(storeys[i]->elevation_m) <= FarthestCoordinate_m ? storeys[i]->elevation_m : 0.0;
        stories.push_back(
            {{"index", index}, {"name", CutUtf16(storeys[i]->name, NameCapacity, &cut)}, {"level", level}});
    }
    return stories;
}

// What a space gives its zone.
struct Given {
    const IfcSpace* space;
    Outline outline;
    std::vector<std::string> outlineNotes;
    std::optional<Found> top, category;
    const ValueSource* topSource = nullptr;
};

// A note per storey on the spaces the skip rule left out, each with the source that said so.
void NoteSkipped(const IfcBuilding& building, const std::map<StepId, std::vector<std::string>>& skipped,
                 const std::string& fileName, ImportReport* report) {
    for (const auto& [storey, spaces] : skipped) {
        std::string name = "no storey";
        for (const IfcStorey& s : building.storeys)
            if (s.id == storey) name = "storey " + (s.name.empty() ? "#" + std::to_string(s.id) : s.name);
        std::string line = fileName + ": " + name + ": " + std::to_string(spaces.size()) + " space" +
                           (spaces.size() == 1 ? "" : "s") + " left out by the skip rule:";
        for (std::size_t i = 0; i < spaces.size(); ++i)
            line += (i ? ", " : " ") + spaces[i];
        report->notes.push_back(line);
        report->skipped += spaces.size();
    }
}

// What each space the skip rule keeps gives, in file order; *categoryValues gets the categories they name.
std::vector<Given> GatherSpaces(const IfcBuilding& building, const ImportMapping& mapping,
                                const std::string& fileName, ImportReport* report,
                                std::set<std::string>* categoryValues) {
    std::vector<Given> given;
    // Spaces the skip sources give a value for, by storey (in file order).
    std::map<StepId, std::vector<std::string>> skipped;
    for (const IfcSpace& space : building.spaces) {
        Given g{&space, {}, {}, std::nullopt, std::nullopt, nullptr};
        g.outline = AcceptedOutline(space, &g.outlineNotes);
        const ValueSource* skipSource = nullptr;
        if (First(building.names, space, g.outline, mapping.skip, &skipSource)) {
            skipped[space.storey].push_back(
                (space.number.empty() ? "#" + std::to_string(space.id) : space.number) + " (" +
                skipSource->Text() + ")");
            continue;
        }
        g.category = First(building.names, space, g.outline, mapping.category);
        g.top = First(building.names, space, g.outline, mapping.top, &g.topSource);
        if (g.category) categoryValues->insert(g.category->text);
        given.push_back(std::move(g));
    }
    NoteSkipped(building, skipped, fileName, report);
    return given;
}

// Rooms of a storey that each are a TOP of their own: a source that names rooms rather than units (three
// rooms or more, so that a storey of two flats of one room each is not taken for it).
void NoteTopPerRoom(const IfcBuilding& building, const std::vector<Given>& given, const std::string& fileName,
                    ImportReport* report) {
    constexpr std::size_t FewestRooms = 3;
    std::map<StepId, std::pair<std::size_t, std::set<std::string>>> byStorey;
    std::map<StepId, std::set<std::string>> sources;
    for (const Given& g : given) {
        if (!g.top) continue;
        auto& [rooms, tops] = byStorey[g.space->storey];
        ++rooms;
        tops.insert(g.top->text);
        sources[g.space->storey].insert(g.topSource->Text());
    }
    for (const auto& [storey, counts] : byStorey) {
        if (counts.first < FewestRooms || counts.second.size() != counts.first) continue;
        std::string name = "no storey", from;
        for (const IfcStorey& s : building.storeys)
            if (s.id == storey) name = "storey " + (s.name.empty() ? "#" + std::to_string(s.id) : s.name);
        for (const std::string& source : sources[storey])
            from += (from.empty() ? "" : ", ") + source;
        report->notes.push_back(fileName + ": " + name + ": each of its " + std::to_string(counts.first) +
                                " rooms is a TOP of its own (from " + from +
                                "); check the mapping (--map top=...)");
    }
}

// The categories' indices: distinct values in text order.
Json CategoriesOf(const std::set<std::string>& categoryValues, std::map<std::string, int>* categoryIndex) {
    Json categories = Json::array();
    for (const std::string& value : categoryValues) {
        int index = static_cast<int>(categoryIndex->size()) + 1;
        (*categoryIndex)[value] = index;
        auto [code, name] = CodeAndName(value);
        categories.push_back({{"index", index}, {"code", code}, {"name", name}});
    }
    return categories;
}

// Notes on one space, each led by where the space is in the file.
struct SpaceNotes {
    const std::string& fileName;
    const IfcSpace& space;
    ImportReport* report;
    // Where the space is, made only for a space that has a note: most have none.
    void operator()(const std::string& what) const {
        report->notes.push_back(fileName + ":" + std::to_string(space.line) + " (#" +
                                std::to_string(space.id) + ") space " +
                                (space.number.empty() ? "without number" : space.number) + ": " + what);
    }
};

// What making the zones shares: what they are made by, and what the zones made so far took.
struct ZoneMaker {
    const ImportMapping& mapping;
    std::map<StepId, long>& storyOf;
    std::map<std::string, int>& categoryIndex;
    std::map<std::string, int> numberCount; // spaces by number, all of them
    std::map<StepId, std::string> guids;    // SpaceGuids
    std::set<std::string> usedIds, tops;
    const Names& names; // of the building's property sets and properties
};

// The zone's id, guid and story; its id.
std::string SetIdentity(const IfcSpace& space, const SpaceNotes& note, ZoneMaker* maker, Json* zone) {
    std::string id = !space.number.empty() && maker->numberCount[space.number] == 1
                         ? space.number
                         : "space-" + std::to_string(space.id);
    while (!maker->usedIds.insert(id).second) // a number that reads like another space's made-up id
        id += "#" + std::to_string(space.id);
    (*zone)["id"] = id;
    const std::string& guid = maker->guids.at(space.id);
    (*zone)["guid"] = guid;
    if (GuidOfGlobalId(space.globalId).empty())
        note("its GlobalId \"" + space.globalId +
             "\" is none (22 characters of the IFC alphabet, the first 0 to 3); its zone is matched to the "
             "space "
             "by the instance");
    else if (guid != GuidOfGlobalId(space.globalId))
        note("its GlobalId " + space.globalId +
             " is another space's too; its zone is matched to the space by "
             "the instance");
    long story = 0;
    if (space.storey != 0)
        story = maker->storyOf[space.storey];
    else
        note("on no storey: put on story 0");
    (*zone)["story"] = story;
    return id;
}

// The zone's position and, where the space has an accepted outline, its polygon.
void SetOutline(const Given& g, Json* zone) {
    const IfcSpace& space = *g.space;
    const std::vector<Point2>& footprint = g.outline.ring;
    std::optional<Point2> position = Geometry::Centroid<Point2>(footprint);
    if (!position && space.hasCentre && Plausible({space.centre})) position = space.centre;
    if (!position && space.placed && Plausible({space.origin})) position = space.origin;
    (*zone)["position"] = PointJson(position.value_or(Point2{}));
    if (footprint.empty()) return;
    Json polygon = Json::array();
    Json pends = Json::array({0});
    auto add = [&](const std::vector<Point2>& outline) {
        for (const Point2& p : outline)
            polygon.push_back(PointJson(p));
        polygon.push_back(PointJson(outline.front()));
        pends.push_back(polygon.size());
    };
    add(footprint);
    for (const auto& hole : g.outline.holes)
        add(hole);
    (*zone)["polygon"] = std::move(polygon);
    if (!g.outline.holes.empty()) (*zone)["pends"] = std::move(pends);
}

// The zone's five areas, each from the first of its sources that gives one. The areas taken from the
// outline ("area0, area1"), empty when none is.
std::string SetAreas(const Given& g, const std::string& id, const ImportMapping& mapping, const Names& names,
                     const SpaceNotes& note, ImportReport* report, Json* zone) {
    const IfcSpace& space = *g.space;
    std::array<double, 5> values{};
    std::array<const ValueSource*, 5> used{};
    ZoneAreas origin;
    origin.zone = id;
    for (std::size_t i = 0; i < 5; ++i) {
        std::optional<double> area;
        for (const ValueSource& source : mapping.areas[i]) {
            if (std::optional<Found> found = Take(names, space, g.outline, source)) area = AsArea(*found);
            if (area) {
                used[i] = &source;
                break;
            }
        }
        if (!area && !mapping.areas[i].empty())
            note("no area" + std::to_string(i) + " (" + Tried(mapping.areas[i]) + "): 0 is taken");
        values[i] = area.value_or(0.0);
    }
    // A file that gives only the net area (rounded, as files write it) would have its gross measured from
    // the outline, a little below the net, and the room fail its check by the rounding: gross is the net.
    auto fromFile = [&](std::size_t i) { return used[i] != nullptr && used[i]->from != "outline"; };
    if (used[0] != nullptr && used[0]->from == "outline" && fromFile(1)) {
        values[0] = values[1];
        used[0] = used[1];
        note("area0 is its net area (" + used[1]->Text() + "): the file gives no gross area");
    }
    Json areas = Json::array();
    std::string fromOutline;
    for (std::size_t i = 0; i < 5; ++i) {
        origin.sources[i] = used[i] == nullptr ? "" : used[i]->Text();
        if (used[i] != nullptr && used[i]->from == "outline")
            fromOutline += (fromOutline.empty() ? "area" : ", area") + std::to_string(i);
        areas.push_back(values[i]);
    }
    (*zone)["areas"] = std::move(areas);
    if (!fromOutline.empty()) {
        note(fromOutline + " from its outline (" + (space.outlineFrom.empty() ? "?" : space.outlineFrom) +
             "), not from the file's values");
        ++report->outlineAreas;
    }
    report->areaSources.push_back(std::move(origin));
    return fromOutline;
}

// The zone's parameters: its TOP ID, and which areas are the outline's.
void SetParams(const Given& g, const std::string& fromOutline, const SpaceNotes& note, ZoneMaker* maker,
               Json* zone) {
    const IfcSpace& space = *g.space;
    if (g.top) {
        bool cut = false;
        std::string top = CutUtf16(g.top->text, TopIdCapacity, &cut);
        if (cut) note("its TOP ID is cut to " + std::to_string(TopIdCapacity) + " characters");
        if (g.topSource->from == "zone" && space.zones.size() > 1)
            note("assigned to " + std::to_string(space.zones.size()) + " zones; the first is its TOP");
        maker->tops.insert(top);
        (*zone)["params"] = {{"stApartmentId", top}};
    } else {
        note("no TOP ID (" + Tried(maker->mapping.top) + ")");
        (*zone)["params"] = Json::object();
    }
    // The areas that are the outline's, for whoever shows the room ("area0, area1, area2, area3").
    if (!fromOutline.empty()) (*zone)["params"][AreasFromOutlineParam] = fromOutline;
}

Json MakeZone(const Given& g, const std::string& fileName, ImportReport* report, ZoneMaker* maker) {
    const IfcSpace& space = *g.space;
    const SpaceNotes note{fileName, space, report};
    for (const std::string& n : space.notes)
        note(n);
    for (const std::string& n : g.outlineNotes)
        note(n);

    Json zone;
    const std::string id = SetIdentity(space, note, maker, &zone);
    zone["layer"] = "Zones";
    bool cut = false;
    zone["number"] = CutUtf16(space.number, NumberCapacity, &cut);
    if (cut) note("its number is cut to " + std::to_string(NumberCapacity) + " characters");
    zone["name"] = CutUtf16(space.longName, NameCapacity, &cut);
    if (cut) note("its name is cut to " + std::to_string(NameCapacity) + " characters");
    if (g.category)
        zone["category"] = maker->categoryIndex[g.category->text];
    else
        note("no category (" + Tried(maker->mapping.category) + ")");
    SetOutline(g, &zone);
    const std::string fromOutline = SetAreas(g, id, maker->mapping, maker->names, note, report, &zone);
    SetParams(g, fromOutline, note, maker, &zone);
    return zone;
}

// Zones: by story, then number, then file order.
Json ZonesOf(const IfcBuilding& building, const std::vector<Given>& given, const std::string& fileName,
             ImportReport* report, ZoneMaker* maker) {
    // The order sorted by each space's story, looked up once, not at every comparison.
    std::vector<std::pair<long, const Given*>> order;
    order.reserve(given.size());
    for (const Given& g : given) {
        auto story = g.space->storey ? maker->storyOf.find(g.space->storey) : maker->storyOf.end();
        order.emplace_back(story == maker->storyOf.end() ? 0L : story->second, &g);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->space->number < b.second->space->number;
    });
    for (const IfcSpace& space : building.spaces)
        ++maker->numberCount[space.number];
    Json zones = Json::array();
    zones.get_ref<Json::array_t&>().reserve(order.size());
    for (const auto& entry : order)
        zones.push_back(MakeZone(*entry.second, fileName, report, maker));
    return zones;
}

} // namespace

std::map<StepId, std::string> SpaceGuids(const IfcBuilding& building) {
    std::map<StepId, std::string> guids;
    std::set<std::string> used;
    for (const IfcSpace& space : building.spaces) {
        std::string guid = GuidOfGlobalId(space.globalId);
        if (guid.empty() || !used.insert(guid).second)
            guid = GuidOfGlobalId(GlobalIdOf("space #" + std::to_string(space.id) + " " + space.globalId));
        guids[space.id] = guid;
    }
    return guids;
}

Json BuildProject(const IfcBuilding& building, const ImportMapping& mapping, const std::string& fileName,
                  ImportReport* report) {
    *report = ImportReport{};
    Json project = {{"format", "flatcard-project"}, {"version", 1}};

    std::map<StepId, long> storyOf;
    Json stories = StoriesOf(building, &storyOf);
    if (!building.storeys.empty()) {
        project["stories"] = std::move(stories);
        project["currentStory"] = 0;
    }
    project["layers"] = Json::array({{{"index", 1}, {"name", "Zones"}}, {{"index", 2}, {"name", "Stamps"}}});
    report->storeys = building.storeys.empty() ? 1 : building.storeys.size();

    std::set<std::string> categoryValues;
    std::vector<Given> given = GatherSpaces(building, mapping, fileName, report, &categoryValues);
    NoteTopPerRoom(building, given, fileName, report);
    std::map<std::string, int> categoryIndex;
    Json categories = CategoriesOf(categoryValues, &categoryIndex);
    if (!categories.empty()) project["zoneCategories"] = std::move(categories);
    project["defaults"] = {{"zone", {{"layer", "Zones"}, {"params", {{"stApartmentId", ""}}}}},
                           {"label", {{"layer", "Stamps"}}}};

    ZoneMaker maker{mapping, storyOf, categoryIndex, {}, SpaceGuids(building), {}, {}, building.names};
    Json zones = ZonesOf(building, given, fileName, report, &maker);
    if (!zones.empty()) project["zones"] = std::move(zones);
    report->spaces = given.size();
    report->tops = maker.tops.size();
    report->categories = categoryValues.size();
    if (building.spaces.empty()) report->notes.push_back(fileName + ": the file has no spaces (IfcSpace)");
    return project;
}

} // namespace Headless::Ifc
