// IfcSchema.hpp - the IFC schemas an IDS names: entities, their supertypes and explicit attributes, and the
// data types a property may have, read from the generated tables.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace Headless::Ids {

// What an attribute holds, as far as a value check cares.
enum class ValueKind : char {
    Entity = 'e',
    Select = 'x',
    List = 'L',
    Enumeration = 'n',
    Boolean = 'b',
    Logical = 'l',
    Integer = 'i',
    Real = 'r',
    String = 's',
    Other = 'o',
};

struct SchemaAttribute {
    std::string name;
    std::size_t position = 0; // in the STEP instance's parameters
    ValueKind kind = ValueKind::Other;
    std::string typeName; // a simple value's defined type or enumeration, upper case; else empty
    bool derived = false; // a subtype derives it: written "*", never checkable
};

struct SchemaEntity {
    std::string name;      // upper case
    std::string supertype; // upper case; empty for a root
    std::vector<SchemaAttribute> attributes; // all, inherited first, in STEP order
};

// IFC2X3's occurrence entities that IDS names after their type objects (IFCAIRTERMINAL for an
// IFCFLOWTERMINAL typed by an IFCAIRTERMINALTYPE).
struct TypeMapping {
    std::string idsName, occurrence, type;
};

class IfcSchema {
public:
    std::string name; // IFC2X3, IFC4 or IFC4X3

    const SchemaEntity* Entity(const std::string& upperName) const;
    // Whether entity is super or one of its subtypes.
    bool IsA(const std::string& entity, const std::string& super) const;
    // The entity's explicit attribute of that name (case as the schema writes it), or nullptr.
    const SchemaAttribute* Attribute(const std::string& entity, const std::string& attribute) const;
    // Its position, or -1 when the entity has no such attribute.
    int Position(const std::string& entity, const std::string& attribute) const;
    // The XSD base type ("double", "integer", "string", "boolean", ...) of a data type, or nullptr when the
    // schema has no such data type.
    const std::string* DataTypeBase(const std::string& upperName) const;
    const std::vector<std::string>& EntityNames() const { return names; }
    const std::vector<TypeMapping>& TypeMappings() const { return mappings; }

private:
    friend IfcSchema LoadSchema(const char*, const char*, const char*, const char*);
    std::unordered_map<std::string, SchemaEntity> entities;
    std::unordered_map<std::string, std::string> dataTypes;
    std::vector<std::string> names; // sorted
    std::vector<TypeMapping> mappings;
};

// The schema of a FILE_SCHEMA or ifcVersion name (IFC2X3, IFC4, IFC4X3 and IFC4X3_ADD2 and the other IFC4X3
// releases), or nullptr for one it does not know.
const IfcSchema* SchemaNamed(const std::string& name);

} // namespace Headless::Ids
