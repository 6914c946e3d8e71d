// IfcExport.hpp - an imported IFC file written back with its units: one IfcZone per TOP (docs/ifc-import.md).
#pragma once

#include "GlobalId.hpp"
#include "WorkProgress.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Headless::Ifc {

// One unit as its stamp shows it: the TOP ID, the GUIDs of its rooms (as the project file writes GUIDs),
// and the stamp's lines (a name and an area in m² each) and total.
struct UnitResult {
    std::string top;
    std::vector<std::string> spaceGuids;
    struct Line {
        std::string name;
        double area_m2 = 0.0;
    };
    std::vector<Line> lines;
    std::optional<double> total_m2;
    bool stamped = false; // false: no stamp shows this unit, so the zone gets no areas
};

// The name of the property set on each zone.
extern const char* const UnitAreasSet;

// text, the bytes of the file the project was imported from, with the units appended to its data section:
// every original instance stays byte for byte but those of an earlier export (the unit zones, their groups
// and area sets), which these replace; after them, per unit an IfcZone, an IfcRelAssignsToGroup of its
// spaces, and (for a stamped unit) an IfcPropertySet of its areas in the file's area unit with its
// IfcRelDefinesByProperties. The file's own zones and their members stay as they are. *notes: units whose
// rooms the file does not have; *zonesWritten (when given) the zones written. false and *error ("file:
// problem") when the file no longer reads, or "file: stopped" when work (if given) was asked to stop.
[[nodiscard]] bool ExportIfcText(const std::string& text, const std::string& fileName, const std::vector<UnitResult>& units,
                   std::string* out, std::vector<std::string>* notes, std::string* error,
                   std::size_t* zonesWritten = nullptr, Progress::Work* work = nullptr);

// The same, for the file at source, which must still hold what was imported (digest: std::hash of its
// bytes at import). false and *error when it is gone, changed or no longer reads.
[[nodiscard]] bool ExportIfcFile(const std::string& source, std::size_t digest, const std::vector<UnitResult>& units,
                                 std::string* out, std::vector<std::string>* notes, std::string* error,
                                 std::size_t* zonesWritten = nullptr, Progress::Work* work = nullptr);

} // namespace Headless::Ifc
