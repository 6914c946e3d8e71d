// XsdValue.hpp - comparing a model's value with an IDS facet parameter: XSD regular expressions, the
// lexical forms of XSD's base types, and IDS's rules for equal numbers, bounds and lengths.
#pragma once

#include "IdsDocument.hpp"

#include <memory>
#include <string>

namespace Headless::Ids {

// An XSD regular expression (libxml2's implementation of XSD's own syntax), matched against a whole text.
class XsdPattern {
public:
    // nullptr and *problem when the pattern is not an XSD regular expression.
    static std::shared_ptr<const XsdPattern> Compile(const std::string& pattern, std::string* problem);
    bool Matches(const std::string& text) const;
    ~XsdPattern();
    XsdPattern(const XsdPattern&) = delete;
    XsdPattern& operator=(const XsdPattern&) = delete;

private:
    XsdPattern() = default;
    void* regexp = nullptr; // xmlRegexpPtr, owned
};

// A value of the model, as a facet compares it.
struct ModelValue {
    enum class Kind { Null = 1, String, Integer, Real, Boolean, Unknown, Enumeration, Reference, Other };
    Kind kind = Kind::Null;
    std::string text;     // strings and enumerations as written; numbers in their shortest form
    double number = 0.0;  // Integer and Real, in SI units where the value is a measure
    bool boolean = false; // Boolean
    std::string typeName; // a typed value's defined type, upper case (IFCLABEL); empty when untyped

    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    // "'A101'", "42.5", "true", "unknown", "a reference"
    std::string Describe() const;
};

// Whether text is a valid lexical form of the XSD base type (boolean, integer, double, date, dateTime,
// time, duration; any text for string and the others).
bool LexicallyValid(const std::string& base, const std::string& text);
// A number in XSD double's form ("42", "-1.5e3"); false for anything else.
bool ParseXsdNumber(const std::string& text, double* out);

// Whether the model's value satisfies the facet parameter.
bool Satisfies(const IdsValue& wanted, const ModelValue& value);
// Whether a plain text (an entity name, a property set's name) satisfies it.
bool SatisfiesText(const IdsValue& wanted, const std::string& text);

} // namespace Headless::Ids
