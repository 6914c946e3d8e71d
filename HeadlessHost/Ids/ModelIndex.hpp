// ModelIndex.hpp - what an IDS check asks of an IFC file beyond one instance: its schema, the relations
// that give an element its type, property sets, classifications, materials and wholes, and its units.
//
// Built once per file from the STEP reader; holds instance numbers only, so the reader's parsed instances
// can be forgotten while a large file is checked.
#pragma once

#include "IfcSchema.hpp"
#include "StepFile.hpp"
#include "XsdValue.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace Headless::Ids {

using Ifc::StepId;

// The six relations by which an element is part of a whole.
enum class PartRelation { Aggregates = 1, AssignsToGroup, ContainedInSpatialStructure, Nests, VoidsElement, FillsElement };
const char* PartRelationName(PartRelation relation); // IFCRELAGGREGATES, ...
bool PartRelationNamed(const std::string& name, PartRelation* relation);

struct WholeLink {
    StepId whole = 0;
    PartRelation relation = PartRelation::Aggregates;
};

class ModelIndex {
public:
    // false and *error ("file: problem") when the file's schema is none IDS checks.
    [[nodiscard]] bool Build(const Ifc::StepFile& file, std::string* error);

    const Ifc::StepFile& File() const { return *file; }
    const IfcSchema& Schema() const { return *schema; }

    StepId TypeObject(StepId element) const;                          // 0 when it has none
    const std::vector<StepId>& PropertySets(StepId object) const;     // by relation, or a type's own
    const std::vector<StepId>& Classifications(StepId object) const;  // references and classifications
    const std::vector<StepId>& Materials(StepId object) const;        // material definitions
    const std::vector<WholeLink>& Wholes(StepId part) const;          // direct wholes

    // The parameter of an instance's attribute by name, or nullptr when it has no such attribute or it is
    // absent.
    const Ifc::StepValue* Attribute(const Ifc::StepEntity& entity, const std::string& name) const;
    std::string TextAttribute(const Ifc::StepEntity& entity, const std::string& name) const;
    // A STEP value as a facet compares it; measures converted to SI units.
    ModelValue Value(const Ifc::StepValue& value) const;
    // The same for a value the schema declares of a defined type (an untyped measure, an enumeration).
    ModelValue Value(const Ifc::StepValue& value, const std::string& typeName) const;

private:
    const Ifc::StepFile* file = nullptr;
    const IfcSchema* schema = nullptr;
    std::unordered_map<StepId, StepId> types;
    std::unordered_map<StepId, std::vector<StepId>> propertySets, classifications, materials;
    std::unordered_map<StepId, std::vector<WholeLink>> wholes;
    std::unordered_map<std::string, double> unitScales; // IfcUnitEnum name -> SI units per project unit
    std::unordered_map<std::string, std::string> measureUnits; // measure -> IfcUnitEnum name

    void IndexRelation(const Ifc::StepEntity& rel);
    void ReadUnits();
    double UnitScale(const Ifc::StepEntity& unit, int depth) const;
};

} // namespace Headless::Ids
