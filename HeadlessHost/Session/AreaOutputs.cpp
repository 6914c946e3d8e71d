// AreaOutputs.cpp - reads the model's rooms for the area profiles and writes what is handed on.
#include "AreaOutputs.hpp"

#include "PlanSvg.hpp"
#include "RoomFacts.hpp"
#include "StampDrawing.hpp"
#include "TextFormat.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace Headless {

std::vector<AreaRoom> AreaRoomsOf(const Model& model) {
    std::vector<AreaRoom> rooms;
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
        const Element* zone = model.FindAlive(guid);
        if (zone == nullptr) continue;
        AreaRoom r;
        r.story = zone->floor;
        // The room carries both index and name; if no story has the zone's floor index, storyName
        // stays empty and the index alone tells the storey.
        for (const Story& s : model.stories)
            if (s.index == zone->floor) r.storyName = ToUtf8(s.name);
        r.number = ToUtf8(zone->number);
        r.name = ToUtf8(zone->name);
        if (const auto top = RoomTopId(*zone); top && !top->empty()) r.top = ToUtf8(*top);
        // A category marked deleted counts like one that is not there: code and name stay at their
        // defaults, and the room is still listed.
        if (const auto it = model.zoneCategories.find(zone->category);
            it != model.zoneCategories.end() && !it->second.deleted) {
            r.categoryCode = ToUtf8(it->second.code);
            r.categoryName = it->second.name;
        }
        r.areas = RoomAreasOf(*zone);
        // The height is taken only from a single numeric value above zero; an array, a text or a
        // zero leaves height_m unset, so that it does not pass for a measured height.
        if (const std::optional<ParamValue> h = FindParam(zone->params, "stRoomHeight");
            h && h->typeMod == API_ParSimple && h->type != APIParT_CString && h->real > 0)
            r.height_m = h->real;
        rooms.push_back(std::move(r));
    }
    return rooms;
}

// Names are settled first, then each profile is loaded and given the project's settings. The list
// is filled as it goes, so after a failure *profiles may hold the ones that came before and must
// not be used.
bool ChosenProfiles(const Model& model, const std::vector<std::string>& chosen, std::vector<AreaProfile>* profiles,
                    std::string* problem) {
    std::vector<std::string> names = !chosen.empty() ? chosen : model.areaProfiles;
    // Only the project's own list is rebased: with the folder "/p", "office.json" becomes
    // "/p/office.json", while shipped names and absolute paths stay as they are. Chosen names pass
    // through untouched, so a relative one is not tied to the project's folder.
    if (chosen.empty() && !model.areaProfileFolder.empty()) {
        const auto& shipped = ShippedProfileNames();
        for (std::string& name : names)
            if (std::find(shipped.begin(), shipped.end(), name) == shipped.end() &&
                std::filesystem::path(name).is_relative())
                name = (std::filesystem::path(model.areaProfileFolder) / name).string();
    }
    if (names.empty()) names = {"woflv"};
    profiles->clear();
    for (const std::string& name : names) {
        AreaProfile p;
        if (!LoadAreaProfile(name, &p, problem)) return false;
        // A key is split at its first dot: "a.b.c" sets "b.c" on the profile whose loaded name is
        // "a". The match is on p.name, not on the name or path it was loaded by, and keys for
        // profiles not in use are skipped without a message.
        for (const auto& [key, value] : model.areaSettings) {
            const std::size_t dot = key.find('.');
            if (dot == std::string::npos || key.substr(0, dot) != p.name) continue;
            if (!ApplyAreaSetting(&p, key.substr(dot + 1), value, problem)) {
                *problem = "the project's areaProfiles: " + *problem;
                return false;
            }
        }
        profiles->push_back(std::move(p));
    }
    return true;
}

bool UnitFigureNotes(const Model& model, const std::vector<std::string>& chosen,
                     std::map<std::u16string, std::string>* notes, std::string* problem) {
    std::vector<AreaProfile> profiles;
    if (!ChosenProfiles(model, chosen, &profiles, problem)) return false;
    const std::vector<AreaRoom> rooms = AreaRoomsOf(model);
    // One note is built per unit, its figures in the order of the profiles, joined by "; ". The
    // number of decimals is each profile's own, so figures in one note may differ in precision.
    for (const AreaUnit& unit : UnitsOf(rooms)) {
        std::string note;
        for (const AreaProfile& p : profiles) {
            char figure[48];
            std::snprintf(figure, sizeof figure, "%.*f", p.decimals, SumRooms(p, unit.rooms).total_m2);
            note += (note.empty() ? "" : "; ") + p.totalTitle + " (" + p.name + ") " + figure + " m²";
        }
        (*notes)[FromUtf8(unit.top)] = note;
    }
    return true;
}

// Colours are assigned to the units as for any plan and only then greyed, so the unit keeps the
// colour it has on the full plan. Keys are converted to UTF-8 to compare them with unit.top.
std::string UnitPlanSvg(const Model& model, const AreaUnit& unit) {
    UnitColouring colours = ColourUnits(model);
    for (auto& [top, fill] : colours.fill)
        if (ToUtf8(top) != unit.top) fill = "#e6e6e6";
    return RenderPlanSvg(model, unit.mainStory, nullptr, RenderOptions{}, colours);
}

namespace {

// Workbook and report both start here, so they state the same rooms by the same profiles.
bool BookOf(const Model& model, const std::vector<std::string>& chosen, const std::string& project, AreaBook* book,
            std::string* problem) {
    book->project = project;
    book->rooms = AreaRoomsOf(model);
    return ChosenProfiles(model, chosen, &book->profiles, problem);
}

} // namespace

bool WriteAreaWorkbookOf(const Model& model, const std::vector<std::string>& chosen, const std::string& project,
                         const std::string& path, std::string* problem) {
    AreaBook book;
    // The CSV is written only after the workbook has succeeded; if the CSV then fails, the result
    // is false although the workbook is already on disk.
    if (!BookOf(model, chosen, project, &book, problem) || !WriteAreaWorkbook(path, book, {}, problem))
        return false;
    // The CSV's name is fixed, so two workbooks written to one folder share the same CSV path.
    const std::string csv = (std::filesystem::path(path).parent_path() / "unit-areas.csv").string();
    return WriteTextFile(csv, UnitAreasCsv(book), problem);
}

bool WriteAreaReportOf(const Model& model, const std::vector<std::string>& chosen, const std::string& project,
                       const std::string& path, std::string* problem) {
    AreaBook book;
    if (!BookOf(model, chosen, project, &book, problem)) return false;
    // Plans are drawn on demand through the callback, which holds the model by reference and is
    // meant for use during this call only.
    return WriteAreaReport(path, book, [&](const AreaUnit& u) { return UnitPlanSvg(model, u); }, problem);
}

} // namespace Headless
