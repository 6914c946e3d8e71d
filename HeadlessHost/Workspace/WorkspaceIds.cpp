// WorkspaceIds.cpp - the last IDS check's findings, tied to the rooms the import made of their spaces.
#include "WorkspaceIds.hpp"

#include "IdsRun.hpp"
#include "ProjectBuilder.hpp"
#include "ProjectFile.hpp"

#include <algorithm>
#include <unordered_map>

namespace Headless {

Json IdsFindingsJson(const Model& model) {
    const auto& findings = LastIdsFindings();
    Json out = Json::array();
    if (findings.empty()) return out;
    // A room imported from a space has the GUID its GlobalId stands for.
    std::unordered_map<std::string, const Element*> rooms;
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID))
        if (const Element* zone = model.FindAlive(guid)) rooms[GuidText(zone->guid)] = zone;
    for (const Ids::IdsFinding& f : findings) {
        Json entry = {{"specification", f.specification}, {"globalId", f.globalId}, {"entity", f.entity},
                                {"name", f.name}, {"requirement", f.requirement}};
        std::string guid = Ifc::GuidOfGlobalId(f.globalId);
        std::transform(guid.begin(), guid.end(), guid.begin(), [](unsigned char c) { return std::toupper(c); });
        if (auto room = rooms.find(guid); !guid.empty() && room != rooms.end()) {
            entry["id"] = ElementRef(*room->second);
            entry["story"] = room->second->floor;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace Headless
