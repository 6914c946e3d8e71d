// IdsDocument.cpp - facet parameters in words, for reports.
#include "IdsDocument.hpp"

namespace Headless::Ids {

// Puts facet parameters and the enums around them into words for reports. An absent value reads
// "any", a simple one is quoted, and a restriction joins its parts with ", ": an enumeration of A
// and B with maxLength 3 gives "one of 'A', 'B', at most 3 characters long". A restriction with no
// parts reads "any" too. Bounds appear as the file wrote them, without being read as numbers.
std::string IdsValue::Text() const {
    if (!present) return "any";
    if (!restricted) return "'" + simple + "'";
    std::string out;
    auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (!enumeration.empty()) {
        std::string list;
        for (const std::string& e : enumeration)
            list += (list.empty() ? "'" : ", '") + e + "'";
        add("one of " + list);
    }
    for (const std::string& p : patterns)
        add("matching '" + p + "'");
    if (minInclusive) add("at least " + *minInclusive);
    if (minExclusive) add("more than " + *minExclusive);
    if (maxInclusive) add("at most " + *maxInclusive);
    if (maxExclusive) add("less than " + *maxExclusive);
    if (length) add(std::to_string(*length) + " characters long");
    if (minLength) add("at least " + std::to_string(*minLength) + " characters long");
    if (maxLength) add("at most " + std::to_string(*maxLength) + " characters long");
    return out.empty() ? "any" : out;
}

// An absent value and a restriction without an enumeration both give an empty list, so empty does
// not mean that nothing is admitted.
std::vector<std::string> IdsValue::ExactValues() const {
    if (!present) return {};
    if (!restricted) return {simple};
    return enumeration;
}

const char* FacetKindName(FacetKind kind) {
    switch (kind) {
    case FacetKind::Entity: return "entity";
    case FacetKind::Attribute: return "attribute";
    case FacetKind::Classification: return "classification";
    case FacetKind::Property: return "property";
    case FacetKind::Material: return "material";
    case FacetKind::PartOf: return "partOf";
    }
    // Reached for a number outside the enum, such as a cast 0, since the enumerators start at 1.
    return "";
}

const char* CardinalityName(Cardinality cardinality) {
    switch (cardinality) {
    case Cardinality::Required: return "required";
    case Cardinality::Optional: return "optional";
    case Cardinality::Prohibited: return "prohibited";
    }
    return "";
}

} // namespace Headless::Ids
