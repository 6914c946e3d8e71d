// ImportMapping.cpp - the default mapping, mapping files and KEY=SOURCE settings.
#include "ImportMapping.hpp"

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Headless::Ifc {

namespace {

// The position of a key is its index in ImportMapping::areas, so the order matters.
const char* const AreaKeys[5] = {"area0", "area1", "area2", "area3", "area4"};

// A text that ParseSource refuses is dropped without a message. A misspelt default therefore shows
// only as a source that is missing from the list.
Sources Parsed(std::initializer_list<const char*> texts) {
    Sources sources;
    for (const char* text : texts) {
        ValueSource source;
        std::string ignored;
        if (ParseSource(text, &source, &ignored)) sources.push_back(source);
    }
    return sources;
}

// The list a key names, or nullptr.
Sources* ListOf(const std::string& key, ImportMapping* mapping) {
    // The result points into *mapping, so changes through it take effect at once. Keys are matched
    // exactly, including case.
    if (key == "top") return &mapping->top;
    if (key == "category") return &mapping->category;
    if (key == "skip") return &mapping->skip;
    for (int i = 0; i < 5; ++i)
        if (key == AreaKeys[i]) return &mapping->areas[i];
    return nullptr;
}

// Used only in error messages; a key added to ListOf has to be added here by hand.
std::string KnownKeys() {
    return "top, category, area0, area1, area2, area3, area4, skip";
}

// A pattern compiled quietly (a malformed one reports through ok() and error(), not the log), with memory
// for its automata bounded by the library's default.
std::shared_ptr<const re2::RE2> Compile(const std::string& pattern) {
    re2::RE2::Options options;
    options.set_log_errors(false);
    // Shared and const, so copies of a ValueSource use one compiled pattern instead of compiling
    // it again.
    return std::make_shared<const re2::RE2>(pattern, options);
}

// The sources that are one word: the space's own values, its zones and its outline.
bool IsWord(const std::string& from) {
    // None of these words has a dot, so none can be mistaken for Set.Property. Constants are not
    // listed: their text varies, and the callers test for their prefix themselves.
    static const char* const words[] = {"zone",       "unitZone",       "number", "name",
                                        "objectType", "predefinedType", "outline"};
    return std::find_if(std::begin(words), std::end(words), [&](const char* w) { return from == w; }) !=
           std::end(words);
}

} // namespace

bool FindPattern(const ValueSource& source, const std::string& text, std::string* value) {
    // Without a pattern any text counts as found, even an empty one.
    if (source.pattern.empty()) {
        *value = text;
        return true;
    }
    // A source that ParseSource filled brings its compiled pattern. One put together by hand is
    // compiled anew on each call, and a malformed pattern then simply finds nothing.
    std::shared_ptr<const re2::RE2> re = source.compiled ? source.compiled : Compile(source.pattern);
    if (!re->ok()) return false;
    re2::StringPiece groups[2];
    int count = re->NumberOfCapturingGroups() > 0 ? 2 : 1;
    if (!re->Match(text, 0, text.size(), re2::RE2::UNANCHORED, groups, count)) return false;
    // "^Unit (\S+)" on "Unit 12B left" gives "12B"; "^EXTERNAL$" has no group and gives the whole
    // match. A group that took no part, as in "A|(B)" on "A", has null data and also falls back to
    // the whole match.
    const re2::StringPiece& chosen = count == 2 && groups[1].data() != nullptr ? groups[1] : groups[0];
    value->assign(chosen.data() == nullptr ? "" : std::string(chosen.data(), chosen.size()));
    return true;
}

ImportMapping DefaultMapping() {
    ImportMapping m;
    // Only sources that name units: Pset_SpaceCommon.Reference is a type reference, in IFC4 exports a text
    // per room, so it counts only where it reads "Unit ...". A file's own zones come after the units an
    // earlier export wrote, so that a re-import keeps the TOPs as they were stamped.
    m.top = Parsed({"unitZone", "zone", "PSet_Revit_Other.OccupancyZoneName~^Unit (\\S+)",
                    "PSet_Revit_Other.OccupancyZoneName", "Pset_SpaceCommon.Reference~^Unit (\\S+)"});
    // LongName last: IFC4 files without category properties name the room's kind there.
    m.category = Parsed({"Pset_SpaceCommon.Category", "PSet_Revit_Identity Data.OmniClass Table 13 Category",
                         "objectType", "name"});
    // Measured quantities come before planned ones, and the outline's own area is last, for files
    // that state no area.
    Sources gross = Parsed({"Qto_SpaceBaseQuantities.GrossFloorArea", "BaseQuantities.GrossFloorArea",
                            "Pset_SpaceCommon.GrossPlannedArea", "GSA Space Areas.GSA BIM Area",
                            "PSet_Revit_Dimensions.Area", "outline"});
    Sources net = Parsed({"Qto_SpaceBaseQuantities.NetFloorArea", "BaseQuantities.NetFloorArea",
                          "Pset_SpaceCommon.NetPlannedArea", "GSA Space Areas.GSA BIM Area",
                          "PSet_Revit_Dimensions.Area", "outline"});
    // area1 to area3 share the net sources, and area4 has no source by default.
    m.areas = {gross, net, net, net, Sources{}};
    // Anchored at both ends, so only the exact text leaves a space out: "true" does, "True" and
    // "untrue" do not.
    m.skip = Parsed({"predefinedType~^EXTERNAL$", "Pset_SpaceCommon.IsExternal~^true$"});
    return m;
}

bool SourceProperty(const ValueSource& source, std::string_view* set, std::string_view* property) {
    const std::string_view from = source.from;
    const std::size_t dot = from.find('.');
    // The prefix is tested because a constant may contain a dot: "const:No.5" names no property.
    // Otherwise the first dot splits, so "A.B.C" is set "A" with property "B.C".
    if (IsWord(source.from) || from.rfind(ConstSourcePrefix, 0) == 0 || dot == std::string_view::npos)
        return false;
    *set = from.substr(0, dot);
    *property = from.substr(dot + 1);
    return true;
}

bool ParseSource(const std::string& text, ValueSource* source, std::string* problem) {
    // The first tilde splits, so a pattern may contain further tildes but a set or property name
    // cannot.
    std::size_t tilde = text.find('~');
    source->from = text.substr(0, tilde);
    source->pattern = tilde == std::string::npos ? "" : text.substr(tilde + 1);
    bool word = IsWord(source->from);
    // "const:" with nothing after it is no word and has no dot, so the check below refuses it.
    if (source->from.rfind(ConstSourcePrefix, 0) == 0)
        word = source->from.size() > std::char_traits<char>::length(ConstSourcePrefix);
    std::size_t dot = source->from.find('.');
    if (!word && (dot == std::string::npos || dot == 0 || dot + 1 == source->from.size())) {
        *problem = "\"" + source->from +
                   "\" names no value (zone, unitZone, number, name, objectType, predefinedType, outline, "
                   "const:TEXT or Set.Property)";
        return false;
    }
    // Clears what an earlier use of the same source left, since FindPattern prefers the compiled
    // pattern to the text.
    source->compiled.reset();
    // A trailing "~" compiles an empty pattern, which FindPattern treats as none.
    if (tilde != std::string::npos) {
        auto compiled = Compile(source->pattern);
        if (!compiled->ok()) {
            *problem = "\"" + source->pattern + "\" is not a regular expression (" + compiled->error() + ")";
            return false;
        }
        source->compiled = std::move(compiled);
    }
    return true;
}

bool ApplySetting(const std::string& setting, ImportMapping* mapping, std::vector<std::string>* seen,
                  std::string* problem) {
    std::size_t eq = setting.find('=');
    std::string key = setting.substr(0, eq);
    Sources* list = eq == std::string::npos ? nullptr : ListOf(key, mapping);
    if (list == nullptr) {
        *problem = "\"" + setting + "\": expected KEY=SOURCE with KEY one of " + KnownKeys();
        return false;
    }
    // With an empty *seen, "top=zone" followed by "top=number" gives the list zone, number with
    // the defaults gone. The caller must pass the same *seen for all settings that belong
    // together, or each one would clear the list again.
    if (std::find(seen->begin(), seen->end(), key) == seen->end()) {
        list->clear();
        seen->push_back(key);
    }
    // Only the first "=" splits, so a pattern may contain more of them.
    std::string text = setting.substr(eq + 1);
    // The key is already marked as seen, so "top=" alone leaves no sources and a later "top=zone"
    // adds to the empty list.
    if (text.empty()) return true;
    ValueSource source;
    if (!ParseSource(text, &source, problem)) return false;
    list->push_back(source);
    return true;
}

bool ParseMappingFile(const std::string& text, const std::string& fileName, ImportMapping* mapping,
                      std::string* error) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, tested below.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *error = fileName + ": a mapping file is one JSON object";
        return false;
    }
    // Work is done on a copy that is stored only after the last key, so a malformed file leaves
    // *mapping as it was. Keys the file does not name keep their present lists.
    ImportMapping read = *mapping;
    for (auto it = j.begin(); it != j.end(); ++it) {
        Sources* list = ListOf(it.key(), &read);
        std::string place = fileName + ":/" + it.key();
        if (list == nullptr) {
            *error = place + ": unknown key (known: " + KnownKeys() + ")";
            return false;
        }
        list->clear();
        // Read in place and never copied: a copy of a value nested without bound would recurse per level.
        const nlohmann::ordered_json& value = it.value();
        bool one = !value.is_array(); // one text for a list of one; null for none
        if (one && !value.is_string() && !value.is_null()) {
            *error = place + ": a source is a text";
            return false;
        }
        // Wraps a single text so that one loop serves both forms. For null it stays empty, which
        // leaves the key's list cleared.
        nlohmann::ordered_json single = nlohmann::ordered_json::array();
        if (one && value.is_string()) single.push_back(value);
        const nlohmann::ordered_json& items = one ? single : value;
        for (std::size_t i = 0; i < items.size(); ++i) {
            ValueSource source;
            std::string problem;
            // The third source of an array is reported as "map.json:/area0/2", a lone text as
            // "map.json:/area0".
            std::string at = one ? place : place + "/" + std::to_string(i);
            if (!items[i].is_string()) {
                *error = at + ": a source is a text";
                return false;
            }
            if (!ParseSource(items[i].get<std::string>(), &source, &problem)) {
                *error = at + ": " + problem;
                return false;
            }
            list->push_back(source);
        }
    }
    *mapping = read;
    return true;
}

bool ReadMappingFile(const std::string& path, ImportMapping* mapping, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the mapping file";
        return false;
    }
    // An empty file gives an empty text, which ParseMappingFile refuses as no JSON object.
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseMappingFile(buffer.str(), path, mapping, error);
}

} // namespace Headless::Ifc
