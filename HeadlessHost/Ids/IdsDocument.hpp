// IdsDocument.hpp - an information delivery specification (IDS 1.0) as read: its specifications, each with
// the facets that say which elements it applies to and what they require.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Headless::Ids {

class XsdPattern;

// A facet parameter: a simple value, or an xs:restriction of enumerated values, patterns, bounds and
// lengths. Bounds and enumerated values are kept as written; what they mean depends on the value compared.
struct IdsValue {
    bool present = false;
    bool restricted = false; // an xs:restriction, else a simpleValue
    std::string simple;
    std::string base; // the restriction's base, without its prefix ("string", "double", ...)
    std::vector<std::string> enumeration;
    std::vector<std::string> patterns;
    std::vector<std::shared_ptr<const XsdPattern>> compiled; // patterns, as the reader compiled them
    std::optional<std::string> minInclusive, maxInclusive, minExclusive, maxExclusive;
    std::optional<long long> length, minLength, maxLength;
    int line = 0;

    // The value in words for a report ("'A'", "one of 'A', 'B'", "matching 'X.*'", "at least 2").
    std::string Text() const;
    // The exact values this admits when it is a simple value or only an enumeration; else empty.
    std::vector<std::string> ExactValues() const;
};

enum class FacetKind { Entity = 1, Attribute, Classification, Property, Material, PartOf };
enum class Cardinality { Required = 1, Optional, Prohibited };

struct Facet {
    FacetKind kind = FacetKind::Entity;
    Cardinality cardinality = Cardinality::Required; // of a requirement; applicability facets are required
    int line = 0;
    IdsValue name;           // entity: the class; attribute: the attribute's name
    IdsValue predefinedType; // entity
    IdsValue value;          // attribute, classification, property, material
    IdsValue system;         // classification
    IdsValue propertySet, baseName; // property
    std::string dataType;           // property, upper case; empty for any
    std::string relation;           // partOf, upper case; empty for any of the six
    IdsValue partName, partType;    // partOf: the whole's entity and predefined type
    std::string uri, instructions;
};

struct Specification {
    std::string name, description, identifier, instructions;
    std::vector<std::string> ifcVersions; // as written: IFC2X3, IFC4, IFC4X3_ADD2
    Cardinality cardinality = Cardinality::Required;
    std::vector<Facet> applicability, requirements;
    int line = 0;
};

struct IdsDocument {
    std::string fileName;
    std::string title, description, author, version;
    std::vector<Specification> specifications;
};

const char* FacetKindName(FacetKind kind);
const char* CardinalityName(Cardinality cardinality);

} // namespace Headless::Ids
