// ModelIndex.cpp - an IFC file's relations and units, read once for the checks.
#include "ModelIndex.hpp"

#include "IfcBuilding.hpp"
#include "IfcSchemaTables.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace Headless::Ids {

using Ifc::StepEntity;
using Ifc::StepValue;

namespace {

// Reads an IFC file's relations and units once and turns them round, so a check can go from an
// element to its type, property sets, classifications, materials and wholes without searching the
// file. Build picks the schema, hands each relation and type object to IndexRelation, has
// ReadUnits work out the SI scales and then lets the reader drop its parsed instances. The maps
// hold instance numbers, not pointers, and so survive that. The getters look up those maps, while
// Attribute and Value read an instance through the schema and the scales.
const std::vector<StepId> NoIds;
// The empty lists give the getters something lasting to return by reference for an object without
// entries.
const std::vector<WholeLink> NoWholes;

// One table serves both directions, relation to name and name to relation, so a new relation needs
// a single row here.
constexpr std::pair<PartRelation, const char*> RelationNames[] = {
    {PartRelation::Aggregates, "IFCRELAGGREGATES"},
    {PartRelation::AssignsToGroup, "IFCRELASSIGNSTOGROUP"},
    {PartRelation::ContainedInSpatialStructure, "IFCRELCONTAINEDINSPATIALSTRUCTURE"},
    {PartRelation::Nests, "IFCRELNESTS"},
    {PartRelation::VoidsElement, "IFCRELVOIDSELEMENT"},
    {PartRelation::FillsElement, "IFCRELFILLSELEMENT"},
};

// The instances a parameter refers to: one reference or a list of them.
std::vector<StepId> Refs(const StepValue* value) {
    // Absent values and values of other kinds give an empty list, and list items that are not
    // references are passed over. Callers can thus treat single and list attributes alike.
    std::vector<StepId> out;
    if (value == nullptr) return out;
    if (value->kind == StepValue::Kind::Ref) out.push_back(value->ref);
    if (value->kind == StepValue::Kind::List)
        for (const StepValue& item : value->items)
            if (item.kind == StepValue::Kind::Ref) out.push_back(item.ref);
    return out;
}

std::string Shortest(double number) {
    char buffer[32];
    // Fifteen significant digits hide the rounding of a scaled number: 3 * 0.1, held as
    // 0.30000000000000004, reads "0.3".
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    return buffer;
}


} // namespace

const char* PartRelationName(PartRelation relation) {
    for (const auto& [r, name] : RelationNames)
        if (r == relation) return name;
    return "";
}

bool PartRelationNamed(const std::string& name, PartRelation* relation) {
    for (const auto& [r, n] : RelationNames)
        if (name == n) {
            *relation = r;
            return true;
        }
    return false;
}

// The index keeps a pointer to stepFile, which must outlive it. Build adds to the maps without
// clearing them, so call it once per index.
bool ModelIndex::Build(const Ifc::StepFile& stepFile, std::string* error) {
    // file and schema must be set before anything else, because IndexRelation, ReadUnits and
    // Attribute all read through them.
    file = &stepFile;
    schema = stepFile.schemas.empty() ? nullptr : SchemaNamed(stepFile.schemas.front());
    if (schema == nullptr) {
        *error = stepFile.fileName + ": the schema " +
                 (stepFile.schemas.empty() ? std::string("(none)") : stepFile.schemas.front()) +
                 " is not one the IDS check reads (IFC2X3, IFC4, IFC4X3)";
        return false;
    }
    std::istringstream units(Tables::MeasureUnits);
    // Measure and unit are read in pairs by white space; line ends do not matter.
    for (std::string measure, unit; units >> measure >> unit;) measureUnits[measure] = unit;
    static const char* const relations[] = {
        "IFCRELDEFINESBYTYPE",      "IFCRELDEFINESBYPROPERTIES",  "IFCRELASSOCIATESCLASSIFICATION",
        "IFCRELASSOCIATESMATERIAL", "IFCEXTERNALREFERENCERELATIONSHIP", "IFCRELAGGREGATES",
        "IFCRELASSIGNSTOGROUP",     "IFCRELASSIGNSTOGROUPBYFACTOR", "IFCRELCONTAINEDINSPATIALSTRUCTURE",
        "IFCRELNESTS",              "IFCRELVOIDSELEMENT",         "IFCRELFILLSELEMENT"};
    for (std::size_t i = 0; i < stepFile.Count(); ++i) {
        const std::string& type = stepFile.TypeAt(i);
        bool wanted = false;
        for (const char* r : relations) wanted = wanted || type == r;
        // The type name is tested before the instance is fetched, so other instances are not asked
        // for here. Type objects are let in because they list their property sets themselves, not
        // through a relation.
        if (wanted || schema->IsA(type, "IFCTYPEOBJECT")) {
            if (const StepEntity* rel = stepFile.At(i); rel != nullptr) IndexRelation(*rel);
        }
    }
    ReadUnits();
    // This comes last: the StepEntity pointers used during indexing are not kept past this point.
    stepFile.ForgetParsed();
    return true;
}

void ModelIndex::IndexRelation(const StepEntity& rel) {
    const std::string& t = rel.type;
    // The lambdas read attributes by name, so the schema in use decides the parameter position.
    // relating takes the first reference, or 0 if there is none, and part drops links whose whole
    // is 0.
    auto related = [&](const char* name) { return Refs(Attribute(rel, name)); };
    auto relating = [&](const char* name) { auto r = Refs(Attribute(rel, name)); return r.empty() ? StepId(0) : r.front(); };
    auto part = [&](const std::vector<StepId>& parts, StepId whole, PartRelation relation) {
        if (whole == 0) return;
        for (StepId p : parts) wholes[p].push_back({whole, relation});
    };
    if (schema->IsA(t, "IFCTYPEOBJECT")) {
        // Stored under the type object's own number, in the same map that holds the sets of
        // occurrences.
        for (StepId pset : related("HasPropertySets")) propertySets[rel.id].push_back(pset);
    } else if (t == "IFCRELDEFINESBYTYPE") {
        // An element has one type; if several relations name it, the one latest in the file wins.
        for (StepId o : related("RelatedObjects")) types[o] = relating("RelatingType");
    } else if (t == "IFCRELDEFINESBYPROPERTIES") {
        // The definition is also read as a list, so a relation that gives several sets adds each
        // of them to each object.
        for (StepId o : related("RelatedObjects"))
            for (StepId pset : related("RelatingPropertyDefinition")) propertySets[o].push_back(pset);
    } else if (t == "IFCRELASSOCIATESCLASSIFICATION") {
        for (StepId o : related("RelatedObjects")) classifications[o].push_back(relating("RelatingClassification"));
    } else if (t == "IFCEXTERNALREFERENCERELATIONSHIP") {
        // Shares the map with the relation above, so Classifications returns both kinds of link
        // together.
        for (StepId o : related("RelatedResourceObjects")) classifications[o].push_back(relating("RelatingReference"));
    } else if (t == "IFCRELASSOCIATESMATERIAL") {
        for (StepId o : related("RelatedObjects")) materials[o].push_back(relating("RelatingMaterial"));
    } else if (t == "IFCRELAGGREGATES" || t == "IFCRELNESTS") {
        part(related("RelatedObjects"), relating("RelatingObject"),
             t == "IFCRELNESTS" ? PartRelation::Nests : PartRelation::Aggregates);
    } else if (t == "IFCRELASSIGNSTOGROUP" || t == "IFCRELASSIGNSTOGROUPBYFACTOR") {
        // Assignment by factor is filed as plain group membership; the factor is not kept.
        part(related("RelatedObjects"), relating("RelatingGroup"), PartRelation::AssignsToGroup);
    } else if (t == "IFCRELCONTAINEDINSPATIALSTRUCTURE") {
        part(related("RelatedElements"), relating("RelatingStructure"), PartRelation::ContainedInSpatialStructure);
    } else if (t == "IFCRELVOIDSELEMENT") {
        // The opening is the part and the building element the whole. In the next branch the
        // filling element is the part and the opening the whole, so a window reaches its wall in
        // two steps.
        part(related("RelatedOpeningElement"), relating("RelatingBuildingElement"), PartRelation::VoidsElement);
    } else if (t == "IFCRELFILLSELEMENT") {
        part(related("RelatedBuildingElement"), relating("RelatingOpeningElement"), PartRelation::FillsElement);
    }
}

// SI units per unit of the unit instance (a named unit of the assignment, or a conversion's base).
double ModelIndex::UnitScale(const StepEntity& unit, int depth) const {
    // Conversion units can refer to one another, so the depth limit ends a circular chain with a
    // neutral scale.
    if (depth > 8) return 1.0;
    if (unit.type == "IFCSIUNIT") {
        const StepValue* prefix = Attribute(unit, "Prefix");
        const std::string name = Attribute(unit, "Name") != nullptr ? Attribute(unit, "Name")->text : "";
        bool known = true;
        double factor = prefix != nullptr ? Ifc::SiPrefixFactor(prefix->text, &known) : 1.0;
        // The prefix belongs to the metre, so it is squared or cubed with it: with a factor of
        // 0.001, a square millimetre is 1e-6 and a cubic one 1e-9.
        if (name == "SQUARE_METRE") return factor * factor;
        if (name == "CUBIC_METRE") return factor * factor * factor;
        // The SI unit of mass is the kilogram, so a plain gram is 1e-3 and a kilogram 1000 * 1e-3
        // = 1.
        if (name == "GRAM") return factor * 1e-3;
        return factor;
    }
    if (unit.type == "IFCCONVERSIONBASEDUNIT" || unit.type == "IFCCONVERSIONBASEDUNITWITHOFFSET") {
        const std::vector<StepId> measure = Refs(Attribute(unit, "ConversionFactor"));
        const StepEntity* m = measure.empty() ? nullptr : file->Find(measure.front());
        if (m == nullptr) return 1.0;
        const StepValue* value = Attribute(*m, "ValueComponent");
        while (value != nullptr && value->kind == StepValue::Kind::Typed && !value->items.empty()) value = &value->items[0];
        const std::vector<StepId> base = Refs(Attribute(*m, "UnitComponent"));
        const StepEntity* b = base.empty() ? nullptr : file->Find(base.front());
        // An inch given as 25.4 of a millimetre becomes 25.4 * 0.001 = 0.0254. A missing or
        // non-numeric value counts as 1, as does a missing base unit.
        const double v = value != nullptr && value->IsNumber() ? value->number : 1.0;
        return v * (b != nullptr ? UnitScale(*b, depth + 1) : 1.0);
    }
    return 1.0;
}

void ModelIndex::ReadUnits() {
    for (std::size_t i = 0; i < file->Count(); ++i) {
        // IFCPROJECT is tested by name as well because IFC2X3 has no IFCCONTEXT above it.
        if (!schema->IsA(file->TypeAt(i), "IFCCONTEXT") && file->TypeAt(i) != "IFCPROJECT") continue;
        const StepEntity* project = file->At(i);
        if (project == nullptr) continue;
        for (StepId assignment : Refs(Attribute(*project, "UnitsInContext"))) {
            const StepEntity* a = file->Find(assignment);
            if (a == nullptr) continue;
            for (StepId u : Refs(Attribute(*a, "Units"))) {
                const StepEntity* unit = file->Find(u);
                const StepValue* type = unit == nullptr ? nullptr : Attribute(*unit, "UnitType");
                // Units without a UnitType, such as a monetary unit, are left out; values that
                // depend on them stay unscaled.
                if (type != nullptr && type->kind == StepValue::Kind::Enum) unitScales[type->text] = UnitScale(*unit, 0);
            }
        }
        // The first project or context that can be fetched decides the units, and later ones are
        // not read.
        return;
    }
}

StepId ModelIndex::TypeObject(StepId element) const {
    auto it = types.find(element);
    return it == types.end() ? 0 : it->second;
}

// The sets of an element's type are not merged in. A caller that wants them asks again with the
// number from TypeObject. The reference stays good as long as the index does.
const std::vector<StepId>& ModelIndex::PropertySets(StepId object) const {
    auto it = propertySets.find(object);
    return it == propertySets.end() ? NoIds : it->second;
}

const std::vector<StepId>& ModelIndex::Classifications(StepId object) const {
    auto it = classifications.find(object);
    return it == classifications.end() ? NoIds : it->second;
}

const std::vector<StepId>& ModelIndex::Materials(StepId object) const {
    auto it = materials.find(object);
    return it == materials.end() ? NoIds : it->second;
}

// Gives direct wholes only; for indirect ones the caller repeats the lookup with each whole found.
const std::vector<WholeLink>& ModelIndex::Wholes(StepId part) const {
    auto it = wholes.find(part);
    return it == wholes.end() ? NoWholes : it->second;
}

const StepValue* ModelIndex::Attribute(const StepEntity& entity, const std::string& name) const {
    const int position = schema->Position(entity.type, name);
    const StepValue* value = position < 0 ? nullptr : entity.Arg(static_cast<std::size_t>(position));
    // An omitted parameter and one marked as derived are treated like an attribute the entity does
    // not have, so callers need one null test.
    if (value == nullptr || value->kind == StepValue::Kind::Null || value->kind == StepValue::Kind::Derived)
        return nullptr;
    return value;
}

std::string ModelIndex::TextAttribute(const StepEntity& entity, const std::string& name) const {
    const StepValue* value = Attribute(entity, name);
    // An absent attribute, a value that is not plain text and an empty text all give "", so use
    // Attribute where the difference matters.
    return value != nullptr && value->kind == StepValue::Kind::Text ? value->text : "";
}

ModelValue ModelIndex::Value(const StepValue& value, const std::string& typeName) const {
    // A value that carries its own type keeps it, and the declared type is ignored. Otherwise the
    // value is wrapped in the declared type, so that the other overload can find its unit.
    if (typeName.empty() || value.kind == StepValue::Kind::Typed) return Value(value);
    StepValue typed;
    typed.kind = StepValue::Kind::Typed;
    typed.text = typeName;
    typed.items.push_back(value);
    return Value(typed);
}

ModelValue ModelIndex::Value(const StepValue& value) const {
    ModelValue out;
    const StepValue* v = &value;
    // One layer of type is removed and remembered; the name decides the scaling below.
    if (v->kind == StepValue::Kind::Typed && v->items.size() == 1) {
        out.typeName = v->text;
        v = &v->items[0];
    }
    switch (v->kind) {
    case StepValue::Kind::Integer:
    case StepValue::Kind::Real: {
        out.kind = v->kind == StepValue::Kind::Integer ? ModelValue::Kind::Integer : ModelValue::Kind::Real;
        out.number = v->number;
        // Scaling needs both a unit for the measure and a scale for that unit in the project. A
        // length of 2800 with a scale of 0.001 becomes 2.8, while a number without a type name
        // stays as written.
        if (auto unit = measureUnits.find(out.typeName); unit != measureUnits.end())
            if (auto scale = unitScales.find(unit->second); scale != unitScales.end()) out.number *= scale->second;
        // Made after the scaling, so text and number agree.
        out.text = Shortest(out.number);
        break;
    }
    case StepValue::Kind::Text:
        out.kind = ModelValue::Kind::String;
        out.text = v->text;
        break;
    case StepValue::Kind::Enum:
        // STEP writes booleans and logicals as enumeration values, so T and F are told apart from
        // real enumerations by their text alone. U becomes Unknown and has no text.
        if (v->text == "T" || v->text == "F") {
            out.kind = ModelValue::Kind::Boolean;
            out.boolean = v->text == "T";
            out.text = out.boolean ? "true" : "false";
        } else if (v->text == "U") {
            out.kind = ModelValue::Kind::Unknown;
        } else {
            out.kind = ModelValue::Kind::Enumeration;
            out.text = v->text;
        }
        break;
    case StepValue::Kind::Ref:
        out.kind = ModelValue::Kind::Reference;
        out.text = "#" + std::to_string(v->ref);
        break;
    case StepValue::Kind::Null:
    case StepValue::Kind::Derived: out.kind = ModelValue::Kind::Null; break;
    // Lists land here, as do typed values that do not hold exactly one item.
    default: out.kind = ModelValue::Kind::Other; break;
    }
    return out;
}

} // namespace Headless::Ids
