// IfcSchemaTables.hpp - the generated schema tables (IfcSchemaTables.cpp, scripts/ids-schema-tables.js).
//
// Entities: one line each, "NAME SUPERTYPE ATTRIBUTE:KIND[:TYPE] ...", SUPERTYPE "-" for a root, TYPE
// the defined type or enumeration of a simple value; the attributes are
// those after the supertype's in STEP order, "-NAME" a supertype's attribute this entity derives. Data types:
// "NAME BASE" lines (BASE an XSD type without prefix). Type mappings: "IDSNAME OCCURRENCE TYPE" lines. Measure units: "MEASURE UNITTYPE" lines
// (IfcUnitEnum's names).
#pragma once

namespace Headless::Ids::Tables {

extern const char* const Ifc2x3Entities;
extern const char* const Ifc2x3DataTypes;
extern const char* const Ifc4Entities;
extern const char* const Ifc4DataTypes;
extern const char* const Ifc4x3Entities;
extern const char* const Ifc4x3DataTypes;
extern const char* const Ifc2x3TypeMappings;
extern const char* const MeasureUnits;

} // namespace Headless::Ids::Tables
