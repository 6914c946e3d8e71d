// IfcSchema.cpp - the IFC schemas built once from the generated tables.
#include "IfcSchema.hpp"

#include "IfcSchemaTables.hpp"

#include <algorithm>
#include <sstream>

namespace Headless::Ids {

// Answers questions about IFC entities, attributes and data types from maps filled once out of
// text tables. SchemaNamed picks the schema and builds it on first use; LoadSchema splits the
// tables into words and has Resolve copy inherited attributes down, so that an attribute's index
// in an entity is its place in a STEP instance. Lookups compare names exactly as the tables write
// them, so callers must pass entity and data type names in upper case.
const SchemaEntity* IfcSchema::Entity(const std::string& upperName) const {
    auto it = entities.find(upperName);
    return it == entities.end() ? nullptr : &it->second;
}

// Climbs the supertype chain, starting with the entity itself. A root has an empty supertype, for
// which Entity finds nothing, and that ends the loop. An entity the schema does not know is not
// even its own subtype.
bool IfcSchema::IsA(const std::string& entity, const std::string& super) const {
    for (const SchemaEntity* e = Entity(entity); e != nullptr; e = Entity(e->supertype))
        if (e->name == super) return true;
    return false;
}

const SchemaAttribute* IfcSchema::Attribute(const std::string& entity, const std::string& attribute) const {
    const SchemaEntity* e = Entity(entity);
    if (e == nullptr) return nullptr;
    for (const SchemaAttribute& a : e->attributes)
        if (a.name == attribute) return &a;
    return nullptr;
}

// A derived attribute gives -1 like a missing one, although it still occupies its place among the
// parameters.
int IfcSchema::Position(const std::string& entity, const std::string& attribute) const {
    const SchemaAttribute* a = Attribute(entity, attribute);
    return a == nullptr || a->derived ? -1 : static_cast<int>(a->position);
}

const std::string* IfcSchema::DataTypeBase(const std::string& upperName) const {
    auto it = dataTypes.find(upperName);
    return it == dataTypes.end() ? nullptr : &it->second;
}

namespace {

// An entity's attributes: its supertype's (resolved first), then its own line's.
void Resolve(const std::string& name, std::unordered_map<std::string, std::vector<std::string>>& lines,
             std::unordered_map<std::string, SchemaEntity>& entities) {
    // This reference stays valid through the recursion below, because an unordered_map does not
    // move its elements when it grows.
    SchemaEntity& entity = entities[name];
    // A filled name marks an entity as resolved, so one reached earlier through a subtype is not
    // built twice. The name is set before the recursion for the same reason.
    if (!entity.name.empty()) return;
    std::vector<std::string>& words = lines[name];
    entity.name = name;
    entity.supertype = words.size() > 1 && words[1] != "-" ? words[1] : "";
    if (!entity.supertype.empty() && lines.count(entity.supertype) != 0) {
        Resolve(entity.supertype, lines, entities);
        entity.attributes = entities[entity.supertype].attributes;
    }
    // Words 0 and 1 are the entity and its supertype; attributes start at 2.
    for (std::size_t k = 2; k < words.size(); ++k) {
        const std::string& word = words[k];
        // A leading "-" adds no attribute but marks the inherited one as derived. It keeps its
        // slot, so later positions do not shift.
        if (word[0] == '-') {
            for (SchemaAttribute& a : entity.attributes)
                if (a.name == word.substr(1)) a.derived = true;
            continue;
        }
        const std::size_t colon = word.find(':');
        SchemaAttribute a;
        a.name = word.substr(0, colon);
        // In "Name:s:IFCLABEL" the colon is at 4, the kind is the "s" at 5 and the type name
        // starts at 7. "Name:s" ends after the kind and leaves typeName empty.
        a.kind = static_cast<ValueKind>(word[colon + 1]);
        if (colon + 2 < word.size()) a.typeName = word.substr(colon + 3);
        // The size before the push is the zero-based position, counted on from the inherited
        // attributes.
        a.position = entity.attributes.size();
        entity.attributes.push_back(a);
    }
}

std::vector<std::vector<std::string>> Lines(const char* text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        if (!row.empty()) out.push_back(std::move(row));
    }
    return out;
}

} // namespace

IfcSchema LoadSchema(const char* name, const char* entityTable, const char* typeTable, const char* mappingTable) {
    IfcSchema built;
    IfcSchema* schema = &built;
    schema->name = name;
    std::unordered_map<std::string, std::vector<std::string>> lines;
    for (auto& row : Lines(entityTable)) {
        schema->names.push_back(row[0]);
        // std::move is only a cast, so row[0] is still readable as the key; the row is emptied
        // when the assignment runs.
        lines[row[0]] = std::move(row);
    }
    std::sort(schema->names.begin(), schema->names.end());
    // Resolving needs the whole table in lines first, since a supertype may stand after its
    // subtypes.
    for (const std::string& entity : schema->names)
        Resolve(entity, lines, schema->entities);
    for (const auto& row : Lines(typeTable))
        if (row.size() == 2) schema->dataTypes[row[0]] = row[1];
    if (mappingTable != nullptr)
        for (const auto& row : Lines(mappingTable))
            if (row.size() == 3) schema->mappings.push_back({row[0], row[1], row[2]});
    return built;
}

const IfcSchema* SchemaNamed(const std::string& rawName) {
    std::string name = rawName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (name == "IFC2X3") {
        // A function-local static is built on the first request for this schema and lives until
        // the program ends, so callers may keep the pointer.
        static const IfcSchema s =
            LoadSchema("IFC2X3", Tables::Ifc2x3Entities, Tables::Ifc2x3DataTypes, Tables::Ifc2x3TypeMappings);
        return &s;
    }
    if (name == "IFC4") {
        static const IfcSchema s = LoadSchema("IFC4", Tables::Ifc4Entities, Tables::Ifc4DataTypes, nullptr);
        return &s;
    }
    // A prefix test, so IFC4X3_ADD2 gets the IFC4X3 tables; the two names above must match in
    // full.
    if (name.rfind("IFC4X3", 0) == 0) {
        static const IfcSchema s = LoadSchema("IFC4X3", Tables::Ifc4x3Entities, Tables::Ifc4x3DataTypes, nullptr);
        return &s;
    }
    return nullptr;
}

} // namespace Headless::Ids
