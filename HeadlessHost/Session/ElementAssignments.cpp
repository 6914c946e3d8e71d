// ElementAssignments.cpp - key=value words on an element: zone settings, label settings, parameters.
#include "ElementAssignments.hpp"

#include "ElementQueries.hpp"
#include "JsonNesting.hpp"
#include "NumberText.hpp"
#include "PartVocabulary.hpp"
#include "ProjectFile.hpp"
#include "TextFormat.hpp"

#include <cmath>
#include <optional>

namespace Headless {

namespace {

// Turns key=value words into changes on one element. ApplyAssignments hands each word that is not
// skipped to Assign, which tries the shared keys first (story, layer, top), then the zone's or
// label's own settings, and takes what is left as a parameter name for SetParam. A refusal comes
// back as false with *problem filled, and ends the list. Nothing is rolled back: changes made by
// earlier words stay on the element, so a caller who needs all or nothing must work on a copy.
bool Num(const std::string& text, double* value) {
    return ParseNumber(text, value);
}

} // namespace

// "x,y", both finite: a point is where an element stands, and NaN or an infinity is nowhere.
bool ParsePoint(const std::string& text, API_Coord* point) {
    // Splits at the first comma. x may already be stored when y is refused, so *point means
    // nothing after false.
    auto comma = text.find(',');
    return comma != std::string::npos && Num(text.substr(0, comma), &point->x) &&
           Num(text.substr(comma + 1), &point->y) && std::isfinite(point->x) && std::isfinite(point->y);
}

// Gives one part more than there are separators, and so never an empty list: "a,,b" gives "a", ""
// and "b", "a," gives "a" and "", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

// A script value as the project file would hold it: quoted text stays text, [..] and {..} are JSON.
bool ValueJson(const std::string& value, bool quoted, Json* out, std::string* problem) {
    if (!quoted && !value.empty() && (value[0] == '[' || value[0] == '{')) {
        // The depth is measured on the text before the parser runs, so a value nested too deep is
        // never parsed.
        if (JsonNestingPastLimit(value) != std::string_view::npos) {
            *problem = "the value nests deeper than " + std::to_string(JsonNestingLimit) + " levels";
            return false;
        }
        // The parser throws on malformed text; catching it here keeps the method's contract of
        // false with *problem.
        try {
            *out = Json::parse(value);
            return true;
        } catch (const std::exception&) {
            *problem = "\"" + value + "\" is not a JSON value";
            return false;
        }
    }
    // Unquoted 2.5 becomes a number and quoted "2.5" stays text. A value that is not a finite
    // number stays text as well, since JSON has no form for NaN or infinity.
    double number = 0;
    if (!quoted && Num(value, &number) && std::isfinite(number))
        *out = number;
    else
        *out = value;
    return true;
}

// Every label gets the stamp's parameter name, whichever library part it uses. The empty name for
// other elements is what Assign turns into a refusal.
std::string TopParamName(const Model& model, const Element& e) {
    return e.type == API_ZoneID                              ? Vocabulary::RoomTopId
           : IsStampLabel(model, e) || e.type == API_LabelID ? Vocabulary::StampTopId
                                                             : "";
}

// The value is converted by the declaration of the parameter: the element's own when it has one,
// else that of the label's library part. The element is changed only after the conversion
// succeeds, so a refused value leaves it as it was.
bool SetParam(const Model& model, Element& e, const std::string& name, const std::string& value, bool quoted,
              std::string* problem) {
    const std::size_t index = e.params.IndexOf(name);
    // An own copy, so that declared points to something that lives until the method ends.
    const std::optional<ParamValue> existing =
        index == ParamStore::npos ? std::nullopt : std::optional<ParamValue>(e.params[index]);
    const ParamValue* declared = existing ? &*existing : nullptr;
    // The search runs on after a match, so with several matching declarations the last one counts.
    if (declared == nullptr && e.type == API_LabelID)
        for (const LibraryPart& part : model.library)
            if (part.index == e.libInd)
                for (const ParamValue& d : part.params)
                    if (d.name == name) declared = &d;
    Json json;
    // A number meant for a text parameter is put back below from value itself, not printed from
    // the parsed number, so 007 keeps its zeros. For an array of texts the number is left as it
    // is.
    if (!ValueJson(value, quoted, &json, problem)) return false;
    // A TOP ID such as 12 is still a text when the parameter is one.
    if (json.is_number() &&
        (declared == nullptr ? name == Vocabulary::RoomTopId || name == Vocabulary::StampTopId
                             : declared->type == APIParT_CString && declared->typeMod != API_ParArray))
        json = value;
    ParamValue p;
    if (!ParamFromJson(name, json, declared, &p, problem)) {
        *problem = name + ": " + *problem;
        return false;
    }
    // The index found at the top still holds, because nothing has changed e.params since.
    if (existing)
        e.params.Set(index, p);
    else
        e.params.push_back(p);
    return true;
}

// Takes the full long long, so Assign narrows to short only a number that some story really has.
bool StoryExists(const Model& model, long long index) {
    for (const Story& s : model.stories)
        if (s.index == index) return true;
    return false;
}

// An index goes before a name: "3" is layer 3 when there is one, and only otherwise a layer named
// "3". Among layers of the same name the first in the map's order is taken.
bool LayerIndex(const Model& model, const std::string& ref, API_AttributeIndex* index) {
    long long number = 0;
    if (ParseInt(ref, &number) && model.layers.count(static_cast<API_AttributeIndex>(number))) {
        *index = static_cast<API_AttributeIndex>(number);
        return true;
    }
    for (const auto& [i, layer] : model.layers)
        if (layer.name == ref) {
            *index = i;
            return true;
        }
    return false;
}

namespace {

// What a setting of one kind of element came to: not one of its keys, taken, or refused.
enum class Setting { NotMine = 1, Done, Refused };

// A zone's own keys: number, name, category, area0 to area4, areas, position, polygon.
Setting AssignZoneSetting(Model& model, Element& e, const std::string& key, const std::string& value,
                          std::string* problem) {
    double number = 0;
    long long integer = 0;
    if (key == "number" || key == "name") {
        std::u16string text = FromUtf8(value);
        // The length is counted in UTF-16 units after the conversion, not in the bytes of value,
        // and a text as long as the limit is already refused.
        if (text.size() >= (key == "number" ? API_UniNumberLen : API_UniLongNameLen)) {
            *problem = key + " is too long";
            return Setting::Refused;
        }
        (key == "number" ? e.number : e.name) = text;
        return Setting::Done;
    }
    if (key == "category") {
        auto found = model.zoneCategories.end();
        // Category 0 is taken without a lookup; another number must be in the table and not
        // deleted. The order of the tests matters: found is read only after it is known not to be
        // the end.
        if (!ParseInt(value, &integer) ||
            (integer != 0 && ((found = model.zoneCategories.find(static_cast<API_AttributeIndex>(integer))) ==
                                  model.zoneCategories.end() ||
                              found->second.deleted))) {
            *problem = "zone category " + value + " does not exist";
            return Setting::Refused;
        }
        e.category = static_cast<API_AttributeIndex>(integer);
        return Setting::Done;
    }
    // "area3" sets areas[3]. "areas" has five characters and the same start, but its last is no
    // digit, so it goes on to its own branch.
    if (key.size() == 5 && key.rfind("area", 0) == 0 && key[4] >= '0' && key[4] <= '4') {
        // The other four keep their values, derived from the outline until now or given.
        if (!Num(value, &number)) {
            *problem = key + " must be a number";
            return Setting::Refused;
        }
        e.areas[static_cast<std::size_t>(key[4] - '0')] = number;
        // From here on a polygon no longer derives the areas. "polygon=... area0=12" derives all
        // five and then replaces the first; "area0=12 polygon=..." keeps 12 and leaves the other
        // four as they were.
        e.areasGiven = true;
        return Setting::Done;
    }
    if (key == "areas") {
        auto parts = Split(value, ',');
        if (parts.size() != 5) {
            *problem = "areas are five numbers: area0,area1,area2,area3,area4";
            return Setting::Refused;
        }
        for (std::size_t i = 0; i < 5; ++i)
            if (!Num(parts[i], &e.areas[i])) {
                *problem = "areas: \"" + parts[i] + "\" is not a number";
                return Setting::Refused;
            }
        e.areasGiven = true;
        return Setting::Done;
    }
    if (key == "position") {
        if (!ParsePoint(value, &e.pos)) {
            *problem = "position is x,y, two finite numbers";
            return Setting::Refused;
        }
        return Setting::Done;
    }
    if (key == "polygon") {
        // All three are emptied together, so that neither companion list outlives the outline it
        // belonged to.
        e.polygon.clear();
        e.pends.clear();
        e.vertexIds.clear();
        for (const std::string& point : Split(value, ';')) {
            API_Coord c{};
            if (!ParsePoint(point, &c)) {
                *problem = "polygon is x,y;x,y;... of finite numbers (\"" + point + "\" is not a point)";
                return Setting::Refused;
            }
            e.polygon.push_back(c);
        }
        // Split gives at least one part, and each part has added a point or ended the method, so
        // front and back exist. The outline is stored closed: "0,0;4,0;4,3" gets its first point
        // again and has four entries, while "0,0;4,0" comes to three and is refused below.
        if (e.polygon.front().x != e.polygon.back().x || e.polygon.front().y != e.polygon.back().y)
            e.polygon.push_back(e.polygon.front());
        if (e.polygon.size() < 4) {
            *problem = "an outline needs at least three corners";
            return Setting::Refused;
        }
        if (!e.areasGiven) e.areas = DeriveZoneAreas(e.polygon);
        return Setting::Done;
    }
    return Setting::NotMine;
}

// A label's own keys: part, class, at.
Setting AssignLabelSetting(Model& model, Element& e, const std::string& key, const std::string& value,
                           std::string* problem) {
    if (key == "part") {
        const LibraryPart* part = FindLibraryPart(model, value);
        if (part == nullptr) {
            *problem = "no library part \"" + value + "\"";
            return Setting::Refused;
        }
        // The whole parameter list is replaced, so parameters set by earlier words are lost: part
        // must come before them in the list.
        e.libInd = part->index;
        e.labelClass = APILblClass_Symbol;
        e.params = part->params; // a label takes the new part's parameters, as with the label tool
        return Setting::Done;
    }
    // Changes the class alone; the library part and the parameters stay on the label.
    if (key == "class") {
        if (value != "symbol" && value != "text") {
            *problem = "class is symbol or text";
            return Setting::Refused;
        }
        e.labelClass = value == "text" ? APILblClass_Text : APILblClass_Symbol;
        return Setting::Done;
    }
    if (key == "at") {
        if (!ParsePoint(value, &e.begC)) {
            *problem = "at is x,y, two finite numbers";
            return Setting::Refused;
        }
        // All three points move to the one spot, so none is left at the label's former place.
        e.midC = e.endC = e.begC;
        return Setting::Done;
    }
    return Setting::NotMine;
}

} // namespace

// One key=value on an element (set, place, arrive); false and *problem when the key or value is wrong.
bool Assign(Model& model, Element& e, const std::string& key, const std::string& value, bool quoted,
            std::string* problem) {
    long long integer = 0;
    // story, layer and top are taken before the element's own keys and before parameter names, so
    // a parameter with one of these names cannot be set through this method.
    if (key == "story") {
        if (!ParseInt(value, &integer) || !StoryExists(model, integer)) {
            *problem = "story " + value + " does not exist";
            return false;
        }
        e.floor = static_cast<short>(integer);
        return true;
    }
    if (key == "layer") {
        if (!LayerIndex(model, value, &e.layer)) {
            *problem = "layer \"" + value + "\" does not exist";
            return false;
        }
        return true;
    }
    if (key == "top") {
        std::string name = TopParamName(model, e);
        if (name.empty()) {
            *problem = "a " + std::string(e.type == API_WallID ? "wall" : "element") + " has no TOP ID";
            return false;
        }
        // Passed as quoted, so a TOP ID such as 12 or [a] is taken as text and not read as a
        // number or JSON.
        return SetParam(model, e, name, value, true, problem);
    }
    // Only NotMine lets the key go on to SetParam; a refused zone or label key is never retried as
    // a parameter. Walls have no keys of their own here and go straight on.
    Setting setting = e.type == API_ZoneID    ? AssignZoneSetting(model, e, key, value, problem)
                      : e.type == API_LabelID ? AssignLabelSetting(model, e, key, value, problem)
                                              : Setting::NotMine;
    if (setting != Setting::NotMine) return setting == Setting::Done;
    return SetParam(model, e, key, value, quoted, problem);
}

bool ApplyAssignments(Model& model, Element& e, const std::vector<Assignment>& assignments,
                      const std::vector<std::string>& skip, std::string* problem) {
    for (const Assignment& a : assignments) {
        // A skipped word is not checked at all, so a wrong value under such a key raises no
        // problem.
        bool skipped = false;
        for (const std::string& s : skip)
            skipped = skipped || a.key == s;
        if (!skipped && !Assign(model, e, a.key, a.value, a.quoted, problem)) return false;
    }
    return true;
}

std::string Option(const std::vector<Assignment>& assignments, const std::string& wanted, bool* given) {
    // The first match counts here, while ApplyAssignments lets a later word overwrite an earlier
    // one: with "story=1 story=2" this gives 1, and the element ends on story 2.
    for (const Assignment& a : assignments)
        if (a.key == wanted) {
            if (given != nullptr) *given = true;
            return a.value;
        }
    // given tells a key that is absent from one written with an empty value; both return an empty
    // string.
    if (given != nullptr) *given = false;
    return {};
}

} // namespace Headless
