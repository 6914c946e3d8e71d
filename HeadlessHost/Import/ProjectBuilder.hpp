// ProjectBuilder.hpp - a project file (docs/project-format.md) from an IFC building and a mapping.
#pragma once

#include "IfcBuilding.hpp"
#include "GlobalId.hpp"
#include "ImportMapping.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace Headless::Ifc {

// Which source gave each of a zone's five areas ("Set.Property", "outline", ...; empty: none, 0 taken).
struct ZoneAreas {
    std::string zone; // the zone's id in the project
    std::array<std::string, 5> sources;
};

struct ImportReport {
    // What could not be read, one line each: "file:line (#id) space A101: problem".
    std::vector<std::string> notes;
    std::size_t storeys = 0;
    std::size_t spaces = 0;
    std::size_t tops = 0;         // distinct TOP IDs
    std::size_t categories = 0;   // distinct categories
    std::size_t skipped = 0;      // spaces left out by the skip sources
    std::size_t outlineAreas = 0; // zones with an area taken from their outline
    std::vector<ZoneAreas> areaSources;
};

// The project: the storeys as stories (ordered by elevation, the lowest at or above 0 is story 0), one zone
// per space on layer "Zones", the categories' distinct values as zone categories, and a layer "Stamps" for
// the labels' defaults. Never fails: what a space lacks is left out of it and noted.
nlohmann::ordered_json BuildProject(const IfcBuilding& building, const ImportMapping& mapping,
                                    const std::string& fileName, ImportReport* report);

// The GUID of each space's zone (by instance number): the one its GlobalId encodes, else (no GlobalId, or
// one an earlier space in the file has) one made from the instance, the same at every reading of the file.
// The import names zones so and the export finds the spaces of rooms so.
std::map<StepId, std::string> SpaceGuids(const IfcBuilding& building);

} // namespace Headless::Ifc
