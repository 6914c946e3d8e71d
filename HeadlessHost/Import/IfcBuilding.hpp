// IfcBuilding.hpp - what an IFC file says of a building's storeys and spaces, in metres and square metres.
//
// Read from the STEP instances by attribute position, which IFC2X3 and IFC4 share for everything read here.
#pragma once

#include "StepFile.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Headless::Ifc {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

// A property or quantity value. Areas and lengths are converted to square metres and metres.
struct PropertyValue {
    std::string text; // the value as text (numbers in their shortest form)
    double number = 0.0;
    bool isNumber = false;
};

// A property or quantity of a space: the names of its set and of itself (in IfcBuilding::names), its value.
struct SpaceProperty {
    std::uint32_t set = 0;
    std::uint32_t name = 0;
    PropertyValue value;
};

struct IfcStorey {
    StepId id = 0;
    std::string name;
    double elevation_m = 0.0;
    bool entrance = false; // Pset_BuildingStoreyCommon.EntranceLevel: the file's own ground floor
};

struct IfcSpace {
    StepId id = 0;
    int line = 0;
    std::string globalId;
    std::string number;             // Name
    std::string longName;           // LongName
    std::string objectType;         // ObjectType
    std::string predefinedType;     // PredefinedType (IFC4) or InteriorOrExteriorSpace (IFC2X3)
    StepId storey = 0;              // 0: on no storey
    std::vector<std::string> zones; // names of the file's own IfcZones it is assigned to, in file order
    std::vector<std::string> unitZones; // names of the unit zones an earlier export wrote (UnitZoneType)
    // Its property sets' and element quantities' values, by set and then property name (as the names
    // compare), one value a name; of one name in one set the space's own before its type's.
    std::vector<SpaceProperty> properties;
    // The footprint of an extruded body in world coordinates (no repeated closing point); empty when the
    // body is not one. Holes of a profile with voids follow in holes.
    std::vector<Point2> footprint;
    std::vector<std::vector<Point2>> holes;
    std::string outlineFrom; // the representation that gave the footprint: footprint, extrusion or faces
    bool placed = false;     // origin is the placement's world origin, level its height
    Point2 origin;
    double level_m = 0.0;
    bool hasCentre = false; // centre: the middle of the body's plan, also without a footprint
    Point2 centre;
    std::vector<std::string> notes; // what could not be read of this space's geometry
};

// The ObjectType of the IfcZones the export writes, one per unit: how a later import tells them from the
// file's own zones.
inline constexpr const char* UnitZoneType = "Flatcard unit";

struct IfcBuilding {
    std::string schema;
    double metresPerLengthUnit = 1.0;
    double squareMetresPerAreaUnit = 1.0;
    std::vector<IfcStorey> storeys; // file order
    std::vector<IfcSpace> spaces;   // file order
    std::vector<std::string> names; // of the spaces' property sets and properties, each once
    // What the building does not need dangles: "file:line (#id): refers to #99, ..." of the first such
    // reference, and how many instances have one.
    std::string danglingNote;
    std::size_t danglingCount = 0;
};

// The factor of an SI prefix of the file's units (".MILLI." as "MILLI" gives 1e-3); 1 and *known false for a
// prefix that is none of them.
double SiPrefixFactor(const std::string& prefix, bool* known);

// The building of a parsed file (parsed keeping its dangling references). false and *error ("file:line (#id):
// problem") when the file is no IFC file of a schema read here or its units cannot be read; what concerns one
// space only goes to its notes. What reading the geometry may cost is bounded (GeometryBudget): a file that
// needs more is refused, as is one where a reference the building follows names an instance the file does not
// have. progress (when given) hears of the spaces whose geometry is read, done of total; false stops the
// reading (false and *error "file: stopped").
// The spaces' properties kept: all of them, or only those named (a set, "*" for any, and a property; names
// compared without regard to letter case), as a mapping asks for them: a set none is of is not read at all.
struct PropertyChoice {
    bool all = true;
    std::vector<std::pair<std::string, std::string>> named;

    bool WantsSet(const std::string& set) const;
    bool Wants(const std::string& set, const std::string& property) const;
};
using SpacesProgress = std::function<bool(std::size_t done, std::size_t total)>;
[[nodiscard]] bool ReadIfcBuilding(const StepFile& file, IfcBuilding* building, std::string* error,
                                   const SpacesProgress& progress = {}, const PropertyChoice& choice = {});

// ---- attribute access shared with the geometry ----
const StepValue* Attr(const StepEntity& entity, std::size_t index); // nullptr when absent or $
bool TextAttr(const StepEntity& entity, std::size_t index, std::string* out);
bool NumberAttr(const StepEntity& entity, std::size_t index, double* out);
// The instance an attribute refers to, or nullptr.
const StepEntity* RefAttr(const StepFile& file, const StepEntity& entity, std::size_t index);
// The instances of a list attribute (or of a single reference), skipping anything else.
std::vector<const StepEntity*> RefsAttr(const StepFile& file, const StepEntity& entity, std::size_t index);

} // namespace Headless::Ifc
