// XsdValue.cpp - XSD patterns through libxml2, and IDS's value comparisons.
#include "XsdValue.hpp"

#include <libxml/xmlregexp.h>

#include <cmath>
#include <cstdlib>
#include <regex>

namespace Headless::Ids {

// Decides whether a value from the model meets an IDS facet parameter. Satisfies is the entry
// point: it settles absent parameters and valueless kinds first, hands a plain value to Equals,
// and otherwise requires the enumeration, patterns, bounds and length to hold together.
// SatisfiesText wraps a plain text as a String value and takes the same path. Wanted values and
// bounds arrive as text, so ParseXsdNumber turns them into doubles before Spread's tolerance is
// applied. A pattern must come from Compile before Matches can run it, and its compiled form lives
// until the XsdPattern is destroyed.
std::shared_ptr<const XsdPattern> XsdPattern::Compile(const std::string& pattern, std::string* problem) {
    xmlRegexpPtr compiled = xmlRegexpCompile(reinterpret_cast<const xmlChar*>(pattern.c_str()));
    if (compiled == nullptr) {
        *problem = "'" + pattern + "' is not an XSD regular expression";
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it. The destructor's null
    // check covers an object whose regexp is not yet set.
    std::shared_ptr<XsdPattern> out(new XsdPattern);
    out->regexp = compiled;
    return out;
}

bool XsdPattern::Matches(const std::string& text) const {
    // xmlRegexpExec returns 1 for a match, 0 for none and a negative number on error, so an error
    // counts as no match.
    return xmlRegexpExec(static_cast<xmlRegexpPtr>(regexp), reinterpret_cast<const xmlChar*>(text.c_str())) == 1;
}

XsdPattern::~XsdPattern() {
    if (regexp != nullptr) xmlRegFreeRegexp(static_cast<xmlRegexpPtr>(regexp));
}

std::string ModelValue::Describe() const {
    switch (kind) {
    case Kind::Null: return "empty";
    case Kind::String:
    case Kind::Enumeration: return "'" + text + "'";
    // Numbers print their stored text without quotes, which tells the number 42 from the string
    // '42'.
    case Kind::Integer:
    case Kind::Real: return text;
    case Kind::Boolean: return boolean ? "true" : "false";
    case Kind::Unknown: return "unknown";
    case Kind::Reference: return "a reference to " + text;
    case Kind::Other: return text.empty() ? "a value" : text;
    }
    return "";
}

// The expressions are static, so they are built once, on the first call. regex_match must consume
// the whole text, so trailing characters or spaces make it invalid.
bool LexicallyValid(const std::string& base, const std::string& text) {
    // The lexical forms IDS documents for its base types.
    static const std::regex boolean("true|false|0|1");
    static const std::regex integer("[+-]?[0-9]+");
    static const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})?");
    static const std::regex dateTime(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})?");
    static const std::regex time("[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})?");
    static const std::regex duration("[-+]?P([0-9]+Y)?([0-9]+M)?([0-9]+D)?(T([0-9]+H)?([0-9]+M)?([0-9]+S)?)?");
    if (base == "boolean") return std::regex_match(text, boolean);
    if (base == "integer") return std::regex_match(text, integer);
    if (base == "double" || base == "float" || base == "decimal") {
        double ignored = 0.0;
        return ParseXsdNumber(text, &ignored);
    }
    if (base == "date") return std::regex_match(text, date);
    if (base == "dateTime") return std::regex_match(text, dateTime);
    if (base == "time") return std::regex_match(text, time);
    if (base == "duration") return std::regex_match(text, duration);
    return true;
}

bool ParseXsdNumber(const std::string& text, double* out) {
    static const std::regex number("[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?");
    if (text == "NaN" || text == "INF" || text == "+INF" || text == "-INF") return false;
    if (!std::regex_match(text, number)) return false;
    *out = std::strtod(text.c_str(), nullptr);
    // A text such as 1e999 fits the pattern but overflows to infinity, so it is refused here. By
    // then *out has been overwritten, whereas a text that fails the pattern leaves it untouched.
    return std::isfinite(*out);
}

namespace {

constexpr double Epsilon = 1.0e-6;

// How far from v a value may lie and still equal it: relative and absolute parts of one millionth. The
// limits themselves count as equal: a value written as the limit is read to the same double only within a
// rounding, which the last factor allows for.
double Spread(double v) { return (std::fabs(v) * Epsilon + Epsilon) * (1.0 + 1.0e-9); }

bool NearlyEqual(double x, double v) { return v - Spread(v) <= x && x <= v + Spread(v); }

bool Equals(const std::string& wanted, const ModelValue& value) {
    switch (value.kind) {
    case ModelValue::Kind::Integer:
    case ModelValue::Kind::Real: {
        double v = 0.0;
        return ParseXsdNumber(wanted, &v) && NearlyEqual(value.number, v);
    }
    case ModelValue::Kind::Boolean:
        // The comparison is case-sensitive, and a wanted text outside these four forms matches
        // neither true nor false.
        return value.boolean ? (wanted == "true" || wanted == "1") : (wanted == "false" || wanted == "0");
    case ModelValue::Kind::String:
    case ModelValue::Kind::Enumeration: return wanted == value.text;
    default: return false;
    }
}

std::size_t CodePoints(const std::string& text) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For é, stored as C3 A9,
    // only C3 counts, giving 1.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Inclusive bounds are stretched and exclusive ones shrunk by the tolerance, so that no value is both in
// a range and beyond it.
bool WithinBounds(const IdsValue& wanted, double x) {
    double v = 0.0;
    auto spread = Spread;
    // A bound that does not parse as a number fails the value instead of being ignored. With a
    // bound of 10 the spread is about 0.000011, so 10.000005 meets minInclusive but not
    // minExclusive.
    if (wanted.minInclusive && !(ParseXsdNumber(*wanted.minInclusive, &v) && x >= v - spread(v))) return false;
    if (wanted.maxInclusive && !(ParseXsdNumber(*wanted.maxInclusive, &v) && x <= v + spread(v))) return false;
    if (wanted.minExclusive && !(ParseXsdNumber(*wanted.minExclusive, &v) && x > v + spread(v))) return false;
    if (wanted.maxExclusive && !(ParseXsdNumber(*wanted.maxExclusive, &v) && x < v - spread(v))) return false;
    return true;
}

} // namespace

bool Satisfies(const IdsValue& wanted, const ModelValue& value) {
    if (!wanted.present) return true;
    // These kinds fail even when the parameter carries no restriction to compare with; only an
    // absent parameter accepts them.
    if (value.kind == ModelValue::Kind::Null || value.kind == ModelValue::Kind::Unknown ||
        value.kind == ModelValue::Kind::Reference || value.kind == ModelValue::Kind::Other)
        return false;
    if (!wanted.restricted) return Equals(wanted.simple, value);
    if (!wanted.enumeration.empty()) {
        bool any = false;
        for (const std::string& e : wanted.enumeration)
            any = any || Equals(e, value);
        if (!any) return false;
    }
    // One matching pattern is enough, but it does not excuse the value from the enumeration above
    // or the checks below.
    if (!wanted.compiled.empty()) {
        bool any = false;
        for (const auto& pattern : wanted.compiled)
            any = any || pattern->Matches(value.text);
        if (!any) return false;
    }
    // Bounds apply to numeric kinds only: a String holding "42" fails them.
    if (wanted.minInclusive || wanted.maxInclusive || wanted.minExclusive || wanted.maxExclusive)
        if (!value.IsNumber() || !WithinBounds(wanted, value.number)) return false;
    if (wanted.length || wanted.minLength || wanted.maxLength) {
        const long long n = static_cast<long long>(CodePoints(value.text));
        if ((wanted.length && n != *wanted.length) || (wanted.minLength && n < *wanted.minLength) ||
            (wanted.maxLength && n > *wanted.maxLength))
            return false;
    }
    return true;
}

bool SatisfiesText(const IdsValue& wanted, const std::string& text) {
    ModelValue value;
    // The default kind is Null, which Satisfies would reject for a parameter that is present.
    value.kind = ModelValue::Kind::String;
    value.text = text;
    return Satisfies(wanted, value);
}

} // namespace Headless::Ids
