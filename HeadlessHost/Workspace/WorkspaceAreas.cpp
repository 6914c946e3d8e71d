// WorkspaceAreas.cpp - what the page gets of the area profiles: the workbook download and the inspector's figures.
#include "WorkspaceSession.hpp"

#include "AreaOutputs.hpp"
#include "AreaWorkbook.hpp"
#include "Host.hpp"
#include "RoomFacts.hpp"
#include "StampDrawing.hpp"
#include "TextFormat.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Headless {

namespace {

std::string Figure(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f m²", decimals, value);
    return text;
}

} // namespace

bool WorkspaceSession::AreaWorkbookBytes(std::string* bytes, std::string* name, std::string* problem) const {
    const std::string& from = options.projectPath.empty() ? options.importPath : options.projectPath;
    const std::string project = from.empty() ? std::string("project") : std::filesystem::path(from).stem().string();
    AreaBook book;
    book.project = project;
    book.rooms = AreaRoomsOf(Host::Get().model());
    if (!ChosenProfiles(Host::Get().model(), options.areaProfiles, &book.profiles, problem)) {
        *problem = ForPage(*problem);
        return false;
    }
    // The writer writes files whole; the download is read back from a file of its own in the upload folder.
    std::error_code ec;
    std::filesystem::create_directories(uploadDir, ec);
    static int made = 0;
    const std::string path = (std::filesystem::path(uploadDir) / ("workbook-" + std::to_string(++made) + ".xlsx")).string();
    struct Remove {
        const std::string& path;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } remove{path};
    if (!WriteAreaWorkbook(path, book, {}, problem)) {
        *problem = ForPage(*problem);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in) {
        *problem = "cannot read the workbook just written";
        return false;
    }
    *bytes = read.str();
    *name = project + "-areas.xlsx";
    return true;
}

// Each profile's figure of the room (its class, weight and weighted area) and the total of its unit, or of
// the stamp's unit; kept until the model changes, as a unit's rooms are looked for over the whole project.
Json WorkspaceSession::AreaFiguresOf(const Element& e) {
    const Model& model = Host::Get().model();
    const bool stamp = e.type == API_LabelID && IsStamp(e, FindStampLibIndex(model));
    if (e.type != API_ZoneID && !stamp) return Json();
    if (figuresEpoch != modelEpoch) {
        figuresEpoch = modelEpoch;
        unitTotals.clear();
        // The profiles are read from their files again only when the project names others or sets them
        // otherwise.
        std::string chosen = model.areaProfileFolder;
        for (const std::string& name : options.areaProfiles.empty() ? model.areaProfiles : options.areaProfiles)
            chosen += "\n" + name;
        for (const auto& [key, value] : model.areaSettings)
            chosen += "\n" + key + "=" + std::to_string(value);
        if (chosen != figureProfilesFrom) {
            figureProfilesFrom = chosen;
            std::string problem;
            if (!ChosenProfiles(model, options.areaProfiles, &figureProfiles, &problem)) figureProfiles.clear();
        }
    }
    if (figureProfiles.empty()) return Json();
    const std::optional<std::u16string> top = stamp ? std::optional<std::u16string>(DrawStamp(e.params).topId) : RoomTopId(e);
    const std::string unit = top && !top->empty() ? ToUtf8(*top) : std::string();
    if (!unit.empty() && !unitTotals.count(unit)) {
        // The unit's rooms from the plans' index, kept with the keys of the model read for this state.
        std::vector<AreaRoom> rooms;
        if (const std::vector<API_Guid>* of = plans.RoomsOfUnit(*top))
            for (const API_Guid& guid : *of)
                if (const Element* z = model.FindAlive(guid)) rooms.push_back(AreaRoomOf(model, *z));
        std::vector<const AreaRoom*> of;
        for (const AreaRoom& r : rooms)
            of.push_back(&r);
        std::vector<std::string> totals;
        for (const AreaProfile& p : figureProfiles)
            totals.push_back(p.totalTitle + " " + Figure(SumRooms(p, of).total_m2, p.decimals));
        unitTotals[unit] = totals;
    }
    Json out = Json::array();
    const AreaRoom room = e.type == API_ZoneID ? AreaRoomOf(model, e) : AreaRoom();
    for (std::size_t k = 0; k < figureProfiles.size(); ++k) {
        const AreaProfile& p = figureProfiles[k];
        Json row = {{"profile", p.title}};
        if (e.type == API_ZoneID) {
            const RoomFigure f = FigureOfRoom(p, room);
            char weight[32];
            std::snprintf(weight, sizeof weight, "%.2f", f.weight);
            row["room"] = f.areaClass == nullptr ? std::string("not counted")
                                                 : f.areaClass->title + ", " + Figure(f.area_m2, p.decimals) +
                                                       " × " + weight + " = " + Figure(f.weighted_m2, p.decimals);
        }
        if (!unit.empty()) row["unit"] = unitTotals[unit][k];
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace Headless
