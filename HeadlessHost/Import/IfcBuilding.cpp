// IfcBuilding.cpp - units, storeys, spaces, their properties and quantities, storeys and zones of an IFC
// file.
#include "IfcBuilding.hpp"

#include "AsciiCase.hpp"
#include "IfcGeometry.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace Headless::Ifc {

namespace {

// Bounds two walks that a looping file could keep going forever: conversion units defined by one
// another in UnitFactor, where passing the bound is an error, and the climb to a storey in
// StoreyOf, where it just means no storey.
constexpr int MaxChain = 64;
// What the geometry of a whole file may cost (GeometryBudget): real files take a few steps per instance.
constexpr std::size_t MinGeometrySteps = 2'000'000;
// The larger of the two allowances counts, so the minimum governs up to 125,000 instances (125,000
// x 16 = 2,000,000); a file of 200,000 instances may take 3,200,000 steps.
constexpr std::size_t GeometryStepsPerInstance = 16;
// Parsed instances kept before they are dropped (StepFile::ForgetParsed).
constexpr std::size_t ParsedKept = 4096;

// Factors that turn the file's numbers into metres and square metres. The defaults stand for a
// file that declares no units.
struct Units {
    double length = 1.0;
    double area = 1.0;
    // Tells a declared area unit from the default 1.0; without one, ReadUnits derives the area
    // factor from the length factor.
    bool areaGiven = false;
};

// Plain to_chars writes the shortest text that reads back as the same double, whatever the locale:
// 0.1 gives "0.1". That text is far shorter than the buffer, so the result's error code is not
// looked at.
std::string NumberText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}


// The factor from a unit to metres (power 1) or square metres (power 2). false and *problem when the unit is
// none of those or cannot be read.
bool UnitFactor(const StepFile& file, const StepEntity& unit, int power, int depth, double* factor,
                std::string* problem) {
    if (depth > MaxChain) {
        *problem = file.Where(unit) + ": units are defined in terms of each other";
        return false;
    }
    if (unit.type == "IFCSIUNIT") {
        const StepValue* prefix = Attr(unit, 2);
        const StepValue* name = Attr(unit, 3);
        const char* expected = power == 1 ? "METRE" : "SQUARE_METRE";
        if (name == nullptr || name->kind != StepValue::Kind::Enum || name->text != expected) {
            *problem = file.Where(unit) + ": expected the SI unit " + expected;
            return false;
        }
        bool known = true;
        double f = prefix != nullptr && prefix->kind == StepValue::Kind::Enum
                       ? SiPrefixFactor(prefix->text, &known)
                       : 1.0;
        if (!known) {
            *problem = file.Where(unit) + ": unknown unit prefix ." + prefix->text + ".";
            return false;
        }
        *factor = power == 1 ? f : f * f;
        return true;
    }
    if (unit.type == "IFCCONVERSIONBASEDUNIT" || unit.type == "IFCCONVERSIONBASEDUNITWITHOFFSET") {
        const StepEntity* measure = RefAttr(file, unit, 3);
        const StepValue* value = measure == nullptr ? nullptr : Attr(*measure, 0);
        if (value != nullptr && value->kind == StepValue::Kind::Typed) value = &value->items[0];
        const StepEntity* base = measure == nullptr ? nullptr : RefAttr(file, *measure, 1);
        double baseFactor = 1.0;
        if (measure == nullptr || measure->type != "IFCMEASUREWITHUNIT" || value == nullptr ||
            !value->IsNumber() || base == nullptr) {
            *problem = file.Where(unit) + ": the conversion factor cannot be read";
            return false;
        }
        if (!UnitFactor(file, *base, power, depth + 1, &baseFactor, problem)) return false;
        *factor = value->number * baseFactor;
        if (!(*factor > 0) || !std::isfinite(*factor)) {
            *problem = file.Where(unit) + ": the conversion factor is not a positive number";
            return false;
        }
        return true;
    }
    *problem = file.Where(unit) + ": a length or area unit of type " + unit.type + " is not read";
    return false;
}

// IFC2X3, IFC4 and IFC 4.3 as released, with their technical corrigenda and addenda: 4.3 keeps every
// attribute this reader takes where IFC4 has it. The drafts between (IFC4X1, IFC4X2, the candidates of
// 4.3) moved some before they were released, so they are refused rather than misread.
bool ReadSchema(const std::string& schema, std::string* why) {
    static const char* const read[] = {"IFC2X3",    "IFC2X3_TC1", "IFC2X3_FINAL",  "IFC4",
                                       "IFC4_ADD1", "IFC4_ADD2",  "IFC4_ADD2_TC1", "IFC4_TC1",
                                       "IFC4X3",    "IFC4X3_TC1", "IFC4X3_ADD1",   "IFC4X3_ADD2"};
    for (const char* name : read)
        if (schema == name) return true;
    if (schema.rfind("IFC4X3_RC", 0) == 0)
        *why = "a draft of IFC 4.3, whose attributes moved before it was released";
    else if (schema.rfind("IFC4X1", 0) == 0 || schema.rfind("IFC4X2", 0) == 0)
        *why = "a draft between IFC4 and IFC 4.3";
    return false;
}

// Units a building can be drawn in: from micrometres to kilometres. Outside that range (or denormal) a
// unit is a fault of the file, and every coordinate and area it scales would be one too.
constexpr double SmallestLengthUnit_m = 1e-6;
constexpr double LargestLengthUnit_m = 1e4;

// Run after UnitFactor has succeeded, on the finished factor, so a chain of conversions is judged
// by its result and not by its single steps.
bool PlausibleUnit(const StepFile& file, const StepEntity& unit, double factor, int power,
                   std::string* error) {
    // For areas the limits are the squares of the length limits, 1e-12 to 1e8 square metres. Both
    // ends are included: a MICRO METRE (1e-6) passes, a NANO METRE (1e-9) does not.
    double low = power == 1 ? SmallestLengthUnit_m : SmallestLengthUnit_m * SmallestLengthUnit_m;
    double high = power == 1 ? LargestLengthUnit_m : LargestLengthUnit_m * LargestLengthUnit_m;
    if (std::isfinite(factor) && factor >= low && factor <= high) return true;
    *error = file.Where(unit) + ": a" + (power == 1 ? " length" : "n area") + " unit of " +
             NumberText(factor) + (power == 1 ? " m" : " m2") + " is not plausible (from " + NumberText(low) +
             " to " + NumberText(high) + " are read)";
    return false;
}

// Takes the unit assignment the project refers to, or else the first one in the file, and fills
// both factors. An unreadable or implausible length or area unit fails the whole file, because
// every coordinate would inherit the mistake.
bool ReadUnits(const StepFile& file, Units* units, std::string* error) {
    const StepEntity* assignment = nullptr;
    for (std::size_t i = 0; i < file.Count(); ++i)
        if (file.TypeAt(i) == "IFCPROJECT") {
            // The search ends at the first project whether or not it leads to an assignment; the
            // loop below then takes over.
            if (const StepEntity* e = file.At(i)) assignment = RefAttr(file, *e, 8);
            break;
        }
    for (std::size_t i = 0; assignment == nullptr && i < file.Count(); ++i)
        if (file.TypeAt(i) == "IFCUNITASSIGNMENT") assignment = file.At(i);
    if (assignment == nullptr) return true; // no units declared: metres
    for (const StepEntity* unit : RefsAttr(file, *assignment, 0)) {
        const StepValue* type = Attr(*unit, 1);
        // Entries without a unit type in this position, such as a monetary unit, have no bearing
        // on lengths or areas and are passed over.
        if (type == nullptr || type->kind != StepValue::Kind::Enum) continue;
        // If an assignment lists several length units, the last one stays; the same goes for area
        // units.
        if (type->text == "LENGTHUNIT" && (!UnitFactor(file, *unit, 1, 0, &units->length, error) ||
                                           !PlausibleUnit(file, *unit, units->length, 1, error)))
            return false;
        if (type->text == "AREAUNIT") {
            if (!UnitFactor(file, *unit, 2, 0, &units->area, error) ||
                !PlausibleUnit(file, *unit, units->area, 2, error))
                return false;
            units->areaGiven = true;
        }
    }
    // Done after the loop because the length unit may stand anywhere in the list. A file in
    // millimetres without an area unit gets 0.001 x 0.001 = 1e-6.
    if (!units->areaGiven) units->area = units->length * units->length;
    return true;
}

// A value (typed or bare) as text and number; areas and lengths converted.
bool ValueOf(const StepValue& raw, const Units& units, double ownFactor, PropertyValue* out) {
    // ownFactor is 0 when the value has no readable unit of its own. *out is written only for
    // numbers, texts and enums; other kinds return false and leave it alone.
    const StepValue* v = &raw;
    std::string type;
    if (v->kind == StepValue::Kind::Typed) {
        type = v->text;
        v = &v->items[0];
    }
    switch (v->kind) {
    case StepValue::Kind::Integer:
    case StepValue::Kind::Real: {
        // A factor other than 0 is used as it is, including the 1.0 that leaves a number
        // unconverted and the NaN from OwnFactor, which ReadProperty later rejects. With 0 the
        // measure type decides: IFCLENGTHMEASURE(2500) in a millimetre file becomes 2.5, while a
        // plain number stays as written.
        double factor = ownFactor;
        if (factor == 0.0)
            factor = type == "IFCAREAMEASURE"                                           ? units.area
                     : type == "IFCLENGTHMEASURE" || type == "IFCPOSITIVELENGTHMEASURE" ? units.length
                                                                                        : 1.0;
        out->number = v->number * factor;
        out->isNumber = true;
        out->text = NumberText(out->number);
        return true;
    }
    case StepValue::Kind::Text:
        out->text = v->text;
        return true;
    case StepValue::Kind::Enum:
        // T, F and U are how a STEP file writes logical values; other enum names are kept as they
        // stand.
        out->text = v->text == "T" ? "true" : v->text == "F" ? "false" : v->text == "U" ? "unknown" : v->text;
        return true;
    default:
        return false;
    }
}

// The property's or quantity's own unit, when it names one: its factor, else 0.
double OwnFactor(const StepFile& file, const StepEntity& property, std::size_t unitIndex, int power) {
    // Three results to tell apart: 0 makes the caller fall back on the file's units, NaN makes it
    // drop the value, and anything else is the factor to use.
    const StepEntity* unit = RefAttr(file, property, unitIndex);
    double factor = 0.0;
    std::string ignored;
    // 0 is returned outright because UnitFactor may already have written to factor before it
    // failed. A unit of another kind, such as a temperature, also ends here and is no error for
    // the file.
    if (unit != nullptr && !UnitFactor(file, *unit, power, 0, &factor, &ignored)) return 0.0;
    // An implausible unit of its own makes the value unreadable rather than absurd.
    if (unit != nullptr && !PlausibleUnit(file, *unit, factor, power, &ignored))
        return std::numeric_limits<double>::quiet_NaN();
    return factor;
}

// A property's or quantity's name and value; false when it has none that is read.
bool ReadProperty(const StepFile& file, const StepEntity& p, const Units& units, std::string* name,
                  PropertyValue* out) {
    if (!TextAttr(p, 0, name)) return false;
    PropertyValue value;
    bool read = false;
    if (p.type == "IFCPROPERTYSINGLEVALUE") {
        const StepValue* nominal = Attr(p, 2);
        bool area = nominal != nullptr && nominal->kind == StepValue::Kind::Typed &&
                    nominal->text == "IFCAREAMEASURE";
        int power = area ? 2 : 1; // of the unit the property may name
        read = nominal != nullptr && ValueOf(*nominal, units, OwnFactor(file, p, 3, power), &value);
    } else if (p.type == "IFCPROPERTYENUMERATEDVALUE") {
        const StepValue* values = Attr(p, 2);
        read = values != nullptr && values->kind == StepValue::Kind::List && !values->items.empty() &&
               ValueOf(values->items[0], units, 0.0, &value);
    } else if (p.type == "IFCQUANTITYAREA" || p.type == "IFCQUANTITYLENGTH") {
        bool area = p.type == "IFCQUANTITYAREA";
        double own = OwnFactor(file, p, 2, area ? 2 : 1);
        const StepValue* number = Attr(p, 3);
        read = number != nullptr && number->IsNumber();
        if (read) {
            value.number = number->number * (own != 0.0 ? own : area ? units.area : units.length);
            value.isNumber = true;
            value.text = NumberText(value.number);
        }
    } else if (p.type.rfind("IFCQUANTITY", 0) == 0) {
        const StepValue* number = Attr(p, 3);
        read = number != nullptr && ValueOf(*number, units, 1.0, &value);
    }
    if (read && value.isNumber && !std::isfinite(value.number)) read = false;
    if (read) *out = std::move(value);
    return read;
}

// The schema the header names, when it is one this reader takes.
bool CheckSchema(const StepFile& file, IfcBuilding* building, std::string* error) {
    if (file.schemas.empty()) {
        *error = file.fileName + ": the header names no schema (FILE_SCHEMA)";
        return false;
    }
    building->schema = file.schemas[0];
    std::string why;
    if (!ReadSchema(building->schema, &why)) {
        *error = file.fileName + ": schema " + building->schema + " is not read (" +
                 (why.empty() ? "" : why + "; ") +
                 "IFC2X3, IFC4 and IFC4X3 are, with their corrigenda and addenda)";
        return false;
    }
    return true;
}

// What reading a building keeps between its passes over the file. Instances are parsed as they are needed
// and dropped now and then: what is kept between them are numbers, never pointers.
struct BuildingReader {
    const StepFile& file;
    Units units;
    IfcBuilding* building;
    std::unordered_map<StepId, std::size_t> spaceAt;
    std::unordered_map<StepId, std::size_t> storeyAt;
    std::unordered_map<StepId, StepId> parentOf;       // spatial decomposition and containment
    std::vector<std::pair<std::size_t, StepId>> typed; // spaces and their types
    const PropertyChoice& choice;
    std::unordered_map<std::string, std::uint32_t> nameAt; // in building->names

    void ForgetNowAndThen() const {
        if (file.ParsedCount() > ParsedKept) file.ForgetParsed();
    }
    std::uint32_t Name(const std::string& name) {
        auto [it, added] = nameAt.try_emplace(name, static_cast<std::uint32_t>(building->names.size()));
        if (added) building->names.push_back(name);
        return it->second;
    }
};

// A property set's or element quantity's values, as far as the choice keeps them, added to the space's.
void ReadDefinition(const StepEntity& definition, BuildingReader* reader, IfcSpace* space) {
    std::size_t listIndex = 0;
    if (definition.type == "IFCPROPERTYSET")
        listIndex = 4;
    else if (definition.type == "IFCELEMENTQUANTITY")
        listIndex = 5;
    else
        return;
    std::string setName;
    TextAttr(definition, 2, &setName);
    if (!reader->choice.WantsSet(setName)) return;
    const std::uint32_t set = reader->Name(setName);
    std::string name;
    for (const StepEntity* p : RefsAttr(reader->file, definition, listIndex)) {
        SpaceProperty property{set, 0, {}};
        if (ReadProperty(reader->file, *p, reader->units, &name, &property.value) &&
            reader->choice.Wants(setName, name)) {
            property.name = reader->Name(name);
            space->properties.push_back(std::move(property));
        }
    }
}

// Each space's properties by set and name, as the names compare; of one name in one set the first read
// (the space's own before its type's).
void SortProperties(IfcBuilding* building) {
    std::vector<std::uint32_t> order(building->names.size()), rank(building->names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return building->names[a] < building->names[b]; });
    for (std::uint32_t i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    for (IfcSpace& space : building->spaces) {
        std::vector<SpaceProperty>& properties = space.properties;
        std::stable_sort(
            properties.begin(), properties.end(), [&](const SpaceProperty& a, const SpaceProperty& b) {
                return rank[a.set] != rank[b.set] ? rank[a.set] < rank[b.set] : rank[a.name] < rank[b.name];
            });
        properties.erase(std::unique(properties.begin(), properties.end(),
                                     [](const SpaceProperty& a, const SpaceProperty& b) {
                                         return a.set == b.set && a.name == b.name;
                                     }),
                         properties.end());
        properties.shrink_to_fit();
    }
}

// The numbers of the instances an attribute refers to (a list or one reference), without looking them up:
// a relation naming a window the file lacks says nothing of the spaces it also names.
std::vector<StepId> RefIds(const StepEntity& entity, std::size_t index) {
    std::vector<StepId> ids;
    const StepValue* v = Attr(entity, index);
    if (v != nullptr && v->kind == StepValue::Kind::Ref) ids.push_back(v->ref);
    if (v != nullptr && v->kind == StepValue::Kind::List)
        for (const StepValue& item : v->items)
            if (item.kind == StepValue::Kind::Ref) ids.push_back(item.ref);
    return ids;
}

// Whether a relation names one of the spaces: only those relations are followed further.
bool RelatesSpace(const StepEntity& e, std::size_t index, const BuildingReader& reader) {
    for (StepId id : RefIds(e, index))
        if (reader.spaceAt.count(id)) return true;
    return false;
}

// Attributes are taken by position and those that are absent leave their fields as they were. The
// space's number comes from its name attribute, position 2.
void ReadSpace(const StepEntity& e, BuildingReader* reader) {
    IfcSpace space;
    space.id = e.id;
    space.line = e.line;
    TextAttr(e, 0, &space.globalId);
    TextAttr(e, 2, &space.number);
    TextAttr(e, 4, &space.objectType);
    TextAttr(e, 7, &space.longName);
    // IFC2X3 and IFC4 define this position differently: the first says there whether the space is
    // interior or exterior, so the field can hold INTERNAL as well as a type proper.
    if (const StepValue* type = Attr(e, 9); type != nullptr && type->kind == StepValue::Kind::Enum)
        space.predefinedType = type->text;
    // Noted before push_back, when the size is still the index the new space is about to get.
    reader->spaceAt[e.id] = reader->building->spaces.size();
    reader->building->spaces.push_back(std::move(space));
}

// A storey's name and elevation: the one it states, else its placement's.
void ReadStorey(const StepEntity& e, BuildingReader* reader) {
    IfcStorey storey;
    storey.id = e.id;
    if (!TextAttr(e, 2, &storey.name)) TextAttr(e, 7, &storey.name);
    double elevation = 0;
    if (NumberAttr(e, 9, &elevation)) {
        storey.elevation_m = elevation * reader->units.length;
    } else {
        Frame frame;
        std::string ignored;
        if (WorldFrame(reader->file, RefAttr(reader->file, e, 5), reader->units.length, &frame, &ignored))
            storey.elevation_m = frame.o[2];
    }
    reader->storeyAt[e.id] = reader->building->storeys.size();
    reader->building->storeys.push_back(storey);
}

// Each child of a decomposition or containment gets its parent. Only numbers are taken: what they name is
// looked up where the chain from a space to its storey follows them.
void ReadParents(const StepEntity& e, std::size_t parentIndex, std::size_t childrenIndex,
                 BuildingReader* reader) {
    const std::vector<StepId> parent = RefIds(e, parentIndex);
    if (parent.size() == 1)
        for (StepId child : RefIds(e, childrenIndex))
            reader->parentOf.emplace(child, parent.front());
}

// The first pass: spaces, storeys and what contains what.
void ReadSpatialStructure(BuildingReader* reader) {
    const StepFile& file = reader->file;
    const std::uint16_t wanted[] = {file.TypeCode("IFCSPACE"), file.TypeCode("IFCBUILDINGSTOREY"),
                                    file.TypeCode("IFCRELAGGREGATES"),
                                    file.TypeCode("IFCRELCONTAINEDINSPATIALSTRUCTURE")};
    std::size_t spaces = 0; // reserved whole: the spaces never grow by doubling
    for (std::size_t i = 0; i < file.Count(); ++i)
        spaces += file.TypeCodeAt(i) == wanted[0];
    reader->building->spaces.reserve(spaces);
    for (std::size_t i = 0; i < file.Count(); ++i) {
        const std::uint16_t type = file.TypeCodeAt(i);
        if (type != wanted[0] && type != wanted[1] && type != wanted[2] && type != wanted[3]) continue;
        reader->ForgetNowAndThen();
        const StepEntity& e = *file.At(i);
        if (e.type == "IFCSPACE")
            ReadSpace(e, reader);
        else if (e.type == "IFCBUILDINGSTOREY")
            ReadStorey(e, reader);
        else if (e.type == "IFCRELAGGREGATES")
            ReadParents(e, 4, 5, reader);
        else if (e.type == "IFCRELCONTAINEDINSPATIALSTRUCTURE")
            ReadParents(e, 5, 4, reader);
    }
}

bool SameText(const std::string& a, const char* b) {
    return SameLetters(a, b);
}

// A storey the file calls its entrance level (Pset_BuildingStoreyCommon.EntranceLevel true) is its own
// ground floor, whatever its elevation.
void MarkEntranceLevel(const StepEntity& e, BuildingReader* reader) {
    for (StepId object : RefIds(e, 4)) {
        auto at = reader->storeyAt.find(object);
        if (at == reader->storeyAt.end()) continue;
        const StepEntity* set = RefAttr(reader->file, e, 5);
        std::string name;
        if (set == nullptr || set->type != "IFCPROPERTYSET" || !TextAttr(*set, 2, &name) ||
            !SameText(name, "Pset_BuildingStoreyCommon"))
            continue;
        std::string property;
        PropertyValue value;
        for (const StepEntity* p : RefsAttr(reader->file, *set, 4))
            if (ReadProperty(reader->file, *p, reader->units, &property, &value) &&
                SameText(property, "EntranceLevel") && value.text == "true")
                reader->building->storeys[at->second].entrance = true;
    }
}

// The second pass: the spaces' property sets and quantities, their types and the zones they are in.
void ReadSpaceRelations(BuildingReader* reader) {
    const StepFile& file = reader->file;
    IfcBuilding* building = reader->building;
    const std::uint16_t wanted[] = {file.TypeCode("IFCRELDEFINESBYPROPERTIES"),
                                    file.TypeCode("IFCRELDEFINESBYTYPE"),
                                    file.TypeCode("IFCRELASSIGNSTOGROUP")};
    for (std::size_t i = 0; i < file.Count(); ++i) {
        const std::uint16_t type = file.TypeCodeAt(i);
        if (type != wanted[0] && type != wanted[1] && type != wanted[2]) continue;
        reader->ForgetNowAndThen();
        const StepEntity& e = *file.At(i);
        if (e.type == "IFCRELDEFINESBYPROPERTIES") {
            MarkEntranceLevel(e, reader);
            if (!RelatesSpace(e, 4, *reader)) continue;
            std::vector<const StepEntity*> definitions = RefsAttr(file, e, 5);
            for (StepId object : RefIds(e, 4)) {
                auto at = reader->spaceAt.find(object);
                if (at == reader->spaceAt.end()) continue;
                for (const StepEntity* definition : definitions)
                    ReadDefinition(*definition, reader, &building->spaces[at->second]);
            }
        } else if (e.type == "IFCRELDEFINESBYTYPE") {
            if (!RelatesSpace(e, 4, *reader)) continue;
            const StepEntity* type = RefAttr(file, e, 5);
            if (type == nullptr) continue;
            for (StepId object : RefIds(e, 4))
                if (auto at = reader->spaceAt.find(object); at != reader->spaceAt.end())
                    reader->typed.emplace_back(at->second, type->id);
        } else if (e.type == "IFCRELASSIGNSTOGROUP") {
            if (!RelatesSpace(e, 4, *reader)) continue;
            const StepEntity* group = RefAttr(file, e, 6);
            std::string name, objectType;
            if (group == nullptr || group->type != "IFCZONE" || !TextAttr(*group, 2, &name)) continue;
            const bool unit = TextAttr(*group, 4, &objectType) && objectType == UnitZoneType;
            for (StepId object : RefIds(e, 4)) {
                auto at = reader->spaceAt.find(object);
                if (at == reader->spaceAt.end()) continue;
                IfcSpace& space = building->spaces[at->second];
                (unit ? space.unitZones : space.zones).push_back(name);
            }
        }
    }
}

// A type's property sets (IfcSpaceType.HasPropertySets) hold what its spaces do not say themselves.
void ReadTypeProperties(BuildingReader* reader) {
    for (const auto& [at, typeId] : reader->typed) {
        reader->ForgetNowAndThen();
        const StepEntity* type = reader->file.Find(typeId);
        for (const StepEntity* definition : RefsAttr(reader->file, *type, 5))
            ReadDefinition(*definition, reader, &reader->building->spaces[at]);
    }
}

// The storey a space is on, up its chain of containers; 0 for none.
StepId StoreyOf(const IfcSpace& space, const BuildingReader& reader,
                const std::unordered_set<StepId>& storeyIds) {
    // The climb starts at the space and may pass through other spaces: a space within a space on a
    // storey is found in two steps. A circle of parents without a storey runs out at MaxChain and
    // gives 0.
    StepId up = space.id;
    for (int depth = 0; depth < MaxChain && !storeyIds.count(up); ++depth) {
        auto parent = reader.parentOf.find(up);
        if (parent == reader.parentOf.end()) break;
        up = parent->second;
    }
    return storeyIds.count(up) ? up : 0;
}

// A space's placement and footprint; false and *error only when its geometry takes more than the budget.
bool ReadSpaceGeometry(BuildingReader* reader, IfcSpace* space, GeometryBudget* budget, std::size_t steps,
                       std::string* error) {
    const StepFile& file = reader->file;
    reader->ForgetNowAndThen();
    const StepEntity& e = *file.Find(space->id);
    Frame frame;
    std::string problem;
    if (!WorldFrame(file, RefAttr(file, e, 5), reader->units.length, &frame, &problem)) {
        space->notes.push_back("its placement cannot be read: " + problem);
        return true;
    }
    space->placed = true;
    space->origin = {frame.o[0], frame.o[1]};
    space->level_m = frame.o[2];
    Footprint footprint;
    if (!ReadFootprint(file, e, frame, reader->units.length, budget, &footprint, &problem)) {
        if (budget->Exceeded()) {
            const StepEntity* at = file.Find(budget->at);
            *error = file.Where(at != nullptr ? *at : e) + ": reading the geometry of space " +
                     (space->number.empty() ? "#" + std::to_string(space->id) : space->number) +
                     " takes more than the " + std::to_string(steps) +
                     " steps a file of this size may (instances named over and over?); the file is "
                     "not read";
            return false;
        }
        space->notes.push_back("no footprint: " + problem);
    }
    if (!footprint.remark.empty()) space->notes.push_back(footprint.remark);
    space->outlineFrom = footprint.from;
    space->footprint = std::move(footprint.outline);
    space->holes = std::move(footprint.holes);
    space->hasCentre = footprint.hasCentre;
    space->centre = footprint.centre;
    return true;
}

// Each space's storey, placement and footprint, within what the geometry of the whole file may cost.
bool ReadSpacesPlaces(BuildingReader* reader, const SpacesProgress& progress, std::string* error) {
    std::unordered_set<StepId> storeyIds;
    for (const IfcStorey& storey : reader->building->storeys)
        storeyIds.insert(storey.id);
    GeometryBudget budget;
    budget.left = std::max<std::size_t>(MinGeometrySteps, GeometryStepsPerInstance * reader->file.Count());
    const std::size_t steps = budget.left;
    const std::size_t total = reader->building->spaces.size();
    for (std::size_t i = 0; i < total; ++i) {
        IfcSpace& space = reader->building->spaces[i];
        if (progress && !progress(i, total)) {
            *error = reader->file.fileName + ": stopped";
            return false;
        }
        if (const StepId storey = StoreyOf(space, *reader, storeyIds)) space.storey = storey;
        if (!ReadSpaceGeometry(reader, &space, &budget, steps, error)) return false;
    }
    return true;
}

// A reference the building followed to nothing refuses the file; references no reading of the building
// follows (a window style no space uses) leave one note.
bool JudgeDangling(const StepFile& file, IfcBuilding* building, std::string* error) {
    auto message = [&](StepId from, StepId missing) {
        const StepEntity* e = file.Find(from);
        return (e != nullptr ? file.Where(*e) : file.fileName + " (#" + std::to_string(from) + ")") +
               ": refers to #" + std::to_string(missing) + ", which the file does not have";
    };
    if (file.MissingFrom() != 0) {
        *error = message(file.MissingFrom(), file.MissingRef());
        *building = IfcBuilding{};
        return false;
    }
    if (file.dangling.empty()) return true;
    const StepFile::Dangling& first = file.dangling.front();
    building->danglingCount = file.dangling.size();
    building->danglingNote = message(file.IdAt(first.index), first.missing);
    return true;
}

} // namespace

// An argument that is missing and one the file leaves null both give nullptr, so callers need one
// test for the two.
const StepValue* Attr(const StepEntity& entity, std::size_t index) {
    const StepValue* v = entity.Arg(index);
    return v == nullptr || v->kind == StepValue::Kind::Null ? nullptr : v;
}

// On failure *out keeps what it held, which ReadSpace and ReadDefinition rely on for optional
// names. A typed text such as IFCLABEL('A') is unwrapped first.
bool TextAttr(const StepEntity& entity, std::size_t index, std::string* out) {
    const StepValue* v = Attr(entity, index);
    if (v != nullptr && v->kind == StepValue::Kind::Typed) v = &v->items[0];
    if (v == nullptr || v->kind != StepValue::Kind::Text) return false;
    *out = v->text;
    return true;
}

// Returns the number as the file writes it, without units: scaling is up to the caller, as in
// ReadStorey. *out is untouched on failure.
bool NumberAttr(const StepEntity& entity, std::size_t index, double* out) {
    const StepValue* v = Attr(entity, index);
    if (v != nullptr && v->kind == StepValue::Kind::Typed) v = &v->items[0];
    if (v == nullptr || !v->IsNumber()) return false;
    *out = v->number;
    return true;
}

namespace {

// The instance a reference names; a reference the reader follows to nothing is noted in the file.
const StepEntity* Followed(const StepFile& file, const StepEntity& from, StepId ref) {
    const StepEntity* e = file.Find(ref);
    if (e == nullptr) file.NoteMissing(from.id, ref);
    return e;
}

} // namespace

const StepEntity* RefAttr(const StepFile& file, const StepEntity& entity, std::size_t index) {
    const StepValue* v = Attr(entity, index);
    return v != nullptr && v->kind == StepValue::Kind::Ref ? Followed(file, entity, v->ref) : nullptr;
}

std::vector<const StepEntity*> RefsAttr(const StepFile& file, const StepEntity& entity, std::size_t index) {
    std::vector<const StepEntity*> out;
    const StepValue* v = Attr(entity, index);
    if (v == nullptr) return out;
    if (v->kind == StepValue::Kind::Ref) {
        if (const StepEntity* e = Followed(file, entity, v->ref)) out.push_back(e);
    } else if (v->kind == StepValue::Kind::List) {
        for (const StepValue& item : v->items)
            if (item.kind == StepValue::Kind::Ref)
                if (const StepEntity* e = Followed(file, entity, item.ref)) out.push_back(e);
    }
    return out;
}

bool ReadIfcBuilding(const StepFile& file, IfcBuilding* building, std::string* error,
                     const SpacesProgress& progress, const PropertyChoice& choice) {
    *building = IfcBuilding{};
    if (!CheckSchema(file, building, error)) return false;
    BuildingReader reader{file, {}, building, {}, {}, {}, {}, choice, {}};
    if (!ReadUnits(file, &reader.units, error)) return false;
    building->metresPerLengthUnit = reader.units.length;
    building->squareMetresPerAreaUnit = reader.units.area;

    ReadSpatialStructure(&reader);
    ReadSpaceRelations(&reader);
    ReadTypeProperties(&reader);
    SortProperties(building);
    reader.nameAt = {};
    if (!ReadSpacesPlaces(&reader, progress, error)) {
        *building = IfcBuilding{};
        return false;
    }
    return JudgeDangling(file, building, error);
}

bool PropertyChoice::WantsSet(const std::string& set) const {
    if (all) return true;
    for (const auto& wanted : named)
        if (wanted.first == "*" || SameText(set, wanted.first.c_str())) return true;
    return false;
}

bool PropertyChoice::Wants(const std::string& set, const std::string& property) const {
    if (all) return true;
    for (const auto& [s, p] : named)
        if ((s == "*" || SameText(set, s.c_str())) && SameText(property, p.c_str())) return true;
    return false;
}

double SiPrefixFactor(const std::string& prefix, bool* known) {
    static const std::pair<const char*, double> prefixes[] = {
        {"EXA", 1e18},  {"PETA", 1e15},  {"TERA", 1e12},   {"GIGA", 1e9},   {"MEGA", 1e6},   {"KILO", 1e3},
        {"HECTO", 1e2}, {"DECA", 1e1},   {"DECI", 1e-1},   {"CENTI", 1e-2}, {"MILLI", 1e-3}, {"MICRO", 1e-6},
        {"NANO", 1e-9}, {"PICO", 1e-12}, {"FEMTO", 1e-15}, {"ATTO", 1e-18}};
    for (const auto& [name, factor] : prefixes)
        if (prefix == name) return factor;
    *known = false;
    return 1.0;
}

} // namespace Headless::Ifc
