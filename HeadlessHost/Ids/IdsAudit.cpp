// IdsAudit.cpp - a specification's facets read against the IFC schemas it names.
#include "IdsAudit.hpp"

#include "XsdValue.hpp"

#include <algorithm>
#include <set>

namespace Headless::Ids {

namespace {

// Searches the schema's type mappings for a name that IDS uses. Such a name need not be an entity
// of the schema itself, which is why AdmittedEntities asks here when the entity lookup finds
// nothing.
bool IsMappedName(const IfcSchema& schema, const std::string& name) {
    for (const TypeMapping& m : schema.TypeMappings())
        if (m.idsName == name) return true;
    return false;
}

std::string Where(int line, const std::string& problem) { return std::to_string(line) + ": " + problem; }

// Whether the entity, or the type object that IDS takes its predefined type from, has one.
bool HasPredefinedType(const IfcSchema& schema, const std::string& entity) {
    if (schema.Attribute(entity, "PredefinedType") != nullptr) return true;
    for (const TypeMapping& m : schema.TypeMappings())
        if (m.idsName == entity && schema.Attribute(m.type, "PredefinedType") != nullptr) return true;
    // Last resort is the type object found by naming convention: for IFCWALL this asks
    // IFCWALLTYPE.
    return schema.Attribute(entity + "TYPE", "PredefinedType") != nullptr;
}

// An entity facet and a partOf facet both end up here, each with its own name and predefined type.
// On false, *problem is set and carries the line of whichever part failed.
bool AuditEntity(const IdsValue& name, const IdsValue& predefinedType, const IfcSchema& schema, int line,
                 std::string* problem) {
    const std::vector<std::string> admitted = AdmittedEntities(name, schema);
    if (admitted.empty()) {
        std::string hint;
        if (!name.restricted && name.simple != schema.name) {
            std::string upper = name.simple;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            // The hint is given only when the upper-case form really is an entity: IfcWall gets it
            // when the schema has IFCWALL, a misspelt name does not.
            if (upper != name.simple && schema.Entity(upper) != nullptr) hint = " (IDS writes entity names in upper case)";
        }
        *problem = Where(line, "the entity " + name.Text() + " is no entity of " + schema.name + hint);
        return false;
    }
    // A name given without exact values, for instance by a pattern alone, is not held to the
    // predefined type rule.
    if (!predefinedType.present || !name.ExactValues().size()) return true;
    // One admitted entity with a predefined type is enough, so a list of names passes even if some
    // of them have none.
    for (const std::string& entity : admitted)
        if (HasPredefinedType(schema, entity)) return true;
    *problem = Where(predefinedType.line, "the entity " + name.Text() + " has no predefined type in " + schema.name);
    return false;
}

// Every simple and enumerated value, and every bound, of an IDS value is a lexical form of base.
bool AuditLexical(const IdsValue& value, const std::string& base, const std::string& what, std::string* problem) {
    // Bounds join the exact values in one list, so both get the same test and the same message.
    // Patterns are not in it and go untested.
    std::vector<std::string> texts = value.ExactValues();
    for (const auto* bound : {&value.minInclusive, &value.maxInclusive, &value.minExclusive, &value.maxExclusive})
        if (*bound) texts.push_back(**bound);
    for (const std::string& text : texts)
        if (!LexicallyValid(base, text)) {
            *problem = Where(value.line, "'" + text + "' is no " + base + " value, as " + what + " needs");
            return false;
        }
    return true;
}

// The names returned are the XML schema types that AuditLexical tests against. Entity, Select,
// List and Other would fall to "string" too, but AuditAttribute rejects those kinds before it
// asks.
const char* BaseOf(ValueKind kind) {
    switch (kind) {
    case ValueKind::Boolean:
    case ValueKind::Logical: return "boolean";
    case ValueKind::Integer: return "integer";
    case ValueKind::Real: return "double";
    default: return "string";
    }
}

// Collects the attributes the facet's name matches over all the given entities, then holds the
// facet's value against each one. The name must match on at least one entity, not on all of them.
bool AuditAttribute(const Facet& facet, const std::vector<std::string>& entities, const IfcSchema& schema,
                    std::string* problem) {
    std::vector<const SchemaAttribute*> matched;
    for (const std::string& entity : entities) {
        const SchemaEntity* e = schema.Entity(entity);
        // AdmittedEntities can return mapped IDS names that are no entity of the schema; those
        // contribute no attributes.
        if (e == nullptr) continue;
        for (const SchemaAttribute& a : e->attributes)
            if (!a.derived && SatisfiesText(facet.name, a.name)) matched.push_back(&a);
    }
    if (matched.empty()) {
        *problem = Where(facet.name.line, "the attribute " + facet.name.Text() + " is no attribute of " +
                                              (entities.size() == 1 ? entities.front() : "these entities") +
                                              " in " + schema.name +
                                              " (derived and inverse attributes cannot be checked)");
        return false;
    }
    // Without a value the facet only asks that the attribute exists, which is settled by now.
    if (!facet.value.present) return true;
    // The value must suit every matched attribute. If a name pattern matches one real and one text
    // attribute, a value that is no double fails, although the text attribute would take it.
    for (const SchemaAttribute* a : matched) {
        if (a->kind == ValueKind::Entity || a->kind == ValueKind::Select || a->kind == ValueKind::List ||
            a->kind == ValueKind::Other) {
            *problem = Where(facet.value.line, "the attribute " + a->name + " holds " +
                                                   (a->kind == ValueKind::Select ? "a choice of types" : "no simple value") +
                                                   ": its value cannot be checked");
            return false;
        }
        if (!AuditLexical(facet.value, BaseOf(a->kind), "the attribute " + a->name, problem)) return false;
    }
    return true;
}

bool AuditProperty(const Facet& facet, const IfcSchema& schema, std::string* problem) {
    // The property's name is not looked up in the schema, so without a data type there is nothing
    // to check it against.
    if (facet.dataType.empty()) return true;
    const std::string* base = schema.DataTypeBase(facet.dataType);
    if (base == nullptr) {
        *problem = Where(facet.line, facet.dataType + " is no data type of " + schema.name);
        return false;
    }
    return AuditLexical(facet.value, *base, facet.dataType, problem);
}

// Checks each facet by itself first, then whether applicability and requirements can hold
// together. The second step relies on the first having refused entity names the schema does not
// have.
bool AuditSpecification(const Specification& spec, const IfcSchema& schema, std::string* problem) {
    const Facet* appEntity = nullptr;
    // If there were several entity facets, the last would count, as in EntityFilter of the check.
    for (const Facet& f : spec.applicability)
        if (f.kind == FacetKind::Entity) appEntity = &f;
    // Without an entity facet every entity of the schema is a candidate, so an attribute facet
    // passes if any entity at all has the attribute.
    std::vector<std::string> applicable =
        appEntity != nullptr ? AdmittedEntities(appEntity->name, schema) : schema.EntityNames();
    // A copy, so that appending the requirements leaves the specification as it is. Both groups
    // are judged against the same applicable entities.
    auto facets = spec.applicability;
    facets.insert(facets.end(), spec.requirements.begin(), spec.requirements.end());
    for (const Facet& f : facets) {
        bool ok = true;
        // Facets of other kinds have no rule here and leave ok true.
        if (f.kind == FacetKind::Entity) ok = AuditEntity(f.name, f.predefinedType, schema, f.name.line, problem);
        else if (f.kind == FacetKind::PartOf) ok = AuditEntity(f.partName, f.partType, schema, f.partName.line, problem);
        else if (f.kind == FacetKind::Attribute) ok = AuditAttribute(f, applicable, schema, problem);
        else if (f.kind == FacetKind::Property) ok = AuditProperty(f, schema, problem);
        if (!ok) return false;
    }
    if (appEntity == nullptr) return true;
    const std::set<std::string> app(applicable.begin(), applicable.end());
    for (const Facet& f : spec.requirements) {
        if (f.kind != FacetKind::Entity) continue;
        const std::vector<std::string> wanted = AdmittedEntities(f.name, schema);
        // One shared name suffices. With an applicability of IFCWALL, a requirement of IFCWALL or
        // IFCSLAB passes and one of IFCSLAB alone fails. Names are compared as they stand, without
        // regard to subtypes.
        if (std::none_of(wanted.begin(), wanted.end(), [&](const std::string& e) { return app.count(e) != 0; })) {
            *problem = Where(f.name.line, "no element this specification applies to (" + appEntity->name.Text() +
                                              ") can be " + f.name.Text() + ": the requirement can never be met");
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> AdmittedEntities(const IdsValue& name, const IfcSchema& schema) {
    std::vector<std::string> out;
    if (!name.restricted) {
        // A plain name is matched exactly, case included, and gives one entry or none.
        if (schema.Entity(name.simple) != nullptr || IsMappedName(schema, name.simple)) out.push_back(name.simple);
        return out;
    }
    for (const std::string& entity : schema.EntityNames())
        if (SatisfiesText(name, entity)) out.push_back(entity);
    // Mapped names that are also entities were already tried in the loop above; skipping them here
    // keeps them from being listed twice.
    for (const TypeMapping& m : schema.TypeMappings())
        if (schema.Entity(m.idsName) == nullptr && SatisfiesText(name, m.idsName)) out.push_back(m.idsName);
    return out;
}

// Each specification is audited once for every IFC version it names and must pass under all of
// them: an entity found in only one of two named schemas fails the document. The first problem
// ends the audit.
bool AuditIds(const IdsDocument& document, std::string* problem) {
    for (const Specification& spec : document.specifications)
        for (const std::string& version : spec.ifcVersions) {
            const IfcSchema* schema = SchemaNamed(version);
            if (schema == nullptr) {
                *problem = Where(spec.line, "IFC version " + version + " is not one IDS checks");
                return false;
            }
            // AuditSpecification has filled *problem whenever it returns false, so the
            // specification's name can be appended to it.
            if (!AuditSpecification(spec, *schema, problem)) {
                *problem += " (specification '" + spec.name + "')";
                return false;
            }
        }
    return true;
}

} // namespace Headless::Ids
