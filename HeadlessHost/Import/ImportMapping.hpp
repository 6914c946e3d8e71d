// ImportMapping.hpp - which of a space's values give its TOP ID, its category and its five areas.
//
// The format and the default mapping are documented in docs/ifc-import.md.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace Headless::Ifc {

// Where one value comes from: "zone" (the file's own IfcZone the space is assigned to), "unitZone" (the
// unit zone an earlier export wrote), "const:TEXT" (TEXT for every space), "number", "name",
// "objectType", "predefinedType", "outline" (the footprint's area), or "Set.Property" (a property set or
// element quantity and one of its properties or quantities; "*" for the set takes any). An optional pattern
// (a regular expression of RE2's syntax, matched in time linear in the text) must be found in the text; its
// first group, or else the whole match, is the value.
struct ValueSource {
    std::string from;
    std::string pattern;
    std::shared_ptr<const re2::RE2> compiled; // the pattern, as ParseSource compiled it

    std::string Text() const { return pattern.empty() ? from : from + "~" + pattern; }
};

// The value source's pattern gives in text (its first group, or else the whole match); false when the
// pattern is not found (or does not compile). A source without pattern gives the text itself.
bool FindPattern(const ValueSource& source, const std::string& text, std::string* value);
// The property set ("*" for any) and the property a "Set.Property" source names (views into source.from);
// false for a source that names no property.
bool SourceProperty(const ValueSource& source, std::string_view* set, std::string_view* property);
using Sources = std::vector<ValueSource>; // tried in order; the first that gives a value wins
inline constexpr const char* ConstSourcePrefix = "const:";

struct ImportMapping {
    Sources top;
    Sources category;
    std::array<Sources, 5> areas; // area0 .. area4: zone quantity places 1, 14, 17, 18 and 26
    Sources skip;                 // a space any of these gives a value for is left out
};

ImportMapping DefaultMapping();

// "FROM" or "FROM~PATTERN". false and *problem when the source names nothing or the pattern is malformed.
[[nodiscard]] bool ParseSource(const std::string& text, ValueSource* source, std::string* problem);

// One setting "KEY=SOURCE" (keys top, category, area0 .. area4, skip; SOURCE may be empty for none). The
// first setting of a key replaces the mapping's list, later ones of the same key append; *seen tracks the
// keys.
[[nodiscard]] bool ApplySetting(const std::string& setting, ImportMapping* mapping, std::vector<std::string>* seen,
                  std::string* problem);

// A mapping file: a JSON object whose keys (top, category, area0 .. area4, skip) replace the defaults' lists,
// each a list of source texts (or one text). false and *error ("file: problem") when it is malformed.
[[nodiscard]] bool ParseMappingFile(const std::string& text, const std::string& fileName, ImportMapping* mapping,
                      std::string* error);
[[nodiscard]] bool ReadMappingFile(const std::string& path, ImportMapping* mapping, std::string* error);

} // namespace Headless::Ifc
