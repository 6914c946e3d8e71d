// ProjectFile.cpp - reads and writes project files (docs/project-format.md).
//
// The reader throws its own Problem internally and turns it into "file:place: problem" at the entry points,
// so that no check can forget to stop the load; nothing leaves this file as an exception.
#include "ProjectFile.hpp"

#include "AtomicFile.hpp"
#include "NumberText.hpp"
#include "TextFormat.hpp"

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <unordered_map>

namespace Headless {

namespace {

// A file may leave out "format", but one that is present must equal this text; ProjectToJson
// writes it into each project it builds.
constexpr const char* FormatName = "flatcard-project";
// Read compares the stated version for equality, so raising this number makes it refuse files that
// state the older one. A file without "version" is read as it stands.
constexpr int FormatVersion = 1;

// Problem does not derive from std::exception, so a handler for that type does not take it;
// ParamFromJson and ParseProject each catch it by its own type. The place is a slash path such as
// "/zones/0/polygon", and the other text is the sentence that follows it.
struct Problem {
    std::string place;
    std::string what;
};

// Being noreturn lets functions that return a value, such as Number or LayerIndex, end in a call
// to Fail without a return statement after it.
[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    throw Problem{place, what};
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Gives the second half of the "must be ..., not ..." messages. Whatever none of the tests takes
// is called null.
std::string TypeName(const Json& j) {
    if (j.is_string()) return "a text";
    if (j.is_boolean()) return "true or false";
    if (j.is_number()) return "a number";
    if (j.is_array()) return "a list";
    if (j.is_object()) return "an object";
    return "null";
}

// An unknown field stops the load, so a misspelt name cannot quietly leave a setting at its
// initial value. A new field of the format therefore has to be added to the caller's list as well
// as to the code that reads it.
void CheckKeys(const Json& object, const std::string& place, std::initializer_list<const char*> allowed) {
    // This doubles as the type check for the callers, which go on to use contains and operator[]
    // by key. On a const Json, operator[] with a missing key is undefined, which is why the
    // readers test contains before each optional field.
    if (!object.is_object()) Fail(place, "must be an object, not " + TypeName(object));
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known) Fail(place, "unknown field " + Quoted(it.key()));
    }
}

// Child("/zones", 0) gives "/zones/0", and adding "polygon" gives "/zones/0/polygon". Read passes
// literals such as "/stories" for the top level, because Child("/", "stories") would double the
// slash.
std::string Child(const std::string& place, const std::string& key) {
    return place + "/" + key;
}
std::string Child(const std::string& place, std::size_t index) {
    return place + "/" + std::to_string(index);
}

double Number(const Json& j, const std::string& place) {
    if (j.is_number()) return j.get<double>();
    double value = 0;
    if (j.is_string() && ParseNumber(j.get<std::string>(), &value)) // "nan", "inf": JSON has no spelling
        return value;
    Fail(place, "must be a number, not " + TypeName(j));
}

// Both bounds are inclusive, and the casts to narrower types in the callers rely on them. The
// parser's own type decides what is whole: 3 passes, while 3.0 is stored as a floating-point
// number and is refused.
long long Integer(const Json& j, const std::string& place, long long low, long long high) {
    if (!j.is_number_integer()) Fail(place, "must be a whole number, not " + TypeName(j));
    long long value = j.get<long long>();
    if (value < low || value > high)
        Fail(place, "must be between " + std::to_string(low) + " and " + std::to_string(high));
    return value;
}

std::string Text(const Json& j, const std::string& place) {
    if (!j.is_string()) Fail(place, "must be a text, not " + TypeName(j));
    return j.get<std::string>();
}

bool Bool(const Json& j, const std::string& place) {
    if (!j.is_boolean()) Fail(place, "must be true or false, not " + TypeName(j));
    return j.get<bool>();
}

// Returns the reference it was given, so a caller can check and bind in one expression without
// copying the list. The result lives only as long as the value passed in.
const Json& List(const Json& j, const std::string& place) {
    if (!j.is_array()) Fail(place, "must be a list, not " + TypeName(j));
    return j;
}

// Exactly two items are taken. A bad coordinate is reported one level deeper, with /0 for x and /1
// for y at the end of the place.
API_Coord Point(const Json& j, const std::string& place) {
    if (!j.is_array() || j.size() != 2) Fail(place, "must be a point [x, y]");
    return API_Coord{Number(j[0], Child(place, 0)), Number(j[1], Child(place, 1))};
}

Json PointJson(const API_Coord& c) {
    return Json::array({c.x, c.y});
}

// nlohmann writes a non-finite number as null, which Number would refuse on the way back. Such a
// value goes out as text instead, the spelling that Number hands to ParseNumber.
Json NumberJson(double value) {
    if (std::isfinite(value)) return value;
    return NumberText(value);
}

const char* ElementKind(API_ElemTypeID type) {
    switch (type) {
    case API_ZoneID:
        return "zone";
    case API_LabelID:
        return "label";
    case API_WallID:
        return "wall";
    default:
        return "element";
    }
}

// ---- parameters ----

struct ParamType {
    const char* name;
    API_AddParID type;
    bool array;
};
// The table serves both directions. "real" and "realarray" share one API type and differ in the
// array mark, so the reader takes "realarray" as a short form, while the writer skips the array
// rows and states "type": "real" with "array": true.
constexpr ParamType ParamTypes[] = {
    {"real", APIParT_RealNum, false},       {"integer", APIParT_Integer, false},
    {"length", APIParT_Length, false},      {"boolean", APIParT_Boolean, false},
    {"string", APIParT_CString, false},     {"realarray", APIParT_RealNum, true},
    {"stringarray", APIParT_CString, true},
};

// A type without a name is written as its number, the form the reader takes for it.
Json ParamTypeJson(API_AddParID type) {
    for (const ParamType& t : ParamTypes)
        if (t.type == type && !t.array) return t.name;
    return static_cast<int>(type);
}

bool IsString(const ParamValue& p) {
    return p.type == APIParT_CString;
}
// Only typeMod decides this, not the stored rows and columns. A parameter with any other modifier
// is handled as a single value throughout the reader and the writer.
bool IsArray(const ParamValue& p) {
    return p.typeMod == API_ParArray;
}

// The bare form reproduces the value exactly only in these shapes; anything else is written explicitly.
bool BareWritable(const ParamValue& p) {
    if (!IsArray(p)) {
        // The bare form has no room for dimensions, list values or, for a text, the number kept
        // beside it. Any of these sends the value to the explicit form.
        if (p.dim1 != 0 || p.dim2 != 0 || !p.reals.empty() || !p.texts.empty()) return false;
        if (IsString(p)) return p.real == 0.0;
        // A bare number read without a declaration becomes APIParT_RealNum, so other numeric types
        // cannot be written this way. A length of 2.5 goes out as an object with "type": "length"
        // and "value": 2.5.
        return p.type == APIParT_RealNum && p.text.empty() && std::isfinite(p.real);
    }
    // An array without rows is written explicitly, because a bare [] does not tell a list of
    // numbers from a list of texts.
    if (p.real != 0.0 || !p.text.empty() || p.dim1 <= 0) return false;
    // The bare reader gives a list of texts one column, so a text array of 2 rows and 2 columns
    // has to state its shape in the explicit form.
    if (IsString(p))
        return p.dim2 == 1 && p.reals.empty() && p.texts.size() == static_cast<std::size_t>(p.dim1);
    // The signs of dim1 and dim2 are tested before the product is formed, since a negative value
    // cast to size_t would become huge. The count must match exactly, as ParamJson indexes the
    // values by row and column.
    if (p.type != APIParT_RealNum || !p.texts.empty() || p.dim2 <= 0 ||
        p.reals.size() != static_cast<std::size_t>(p.dim1) * static_cast<std::size_t>(p.dim2))
        return false;
    // NumberJson would turn a non-finite item into a text, and a bare list that begins with a text
    // is read as a list of texts. Such arrays therefore need the explicit form with its stated
    // type.
    for (double r : p.reals)
        if (!std::isfinite(r)) return false;
    return true;
}

// The counterpart of ReadParamValue. The bare form is tried first, then an object that spells out
// type, shape and value; a change to either form has to be made in both functions.
Json ParamJson(const ParamValue& p) {
    if (BareWritable(p)) {
        if (!IsArray(p)) return IsString(p) ? Json(ToUtf8(p.text)) : Json(p.real);
        Json list = Json::array();
        if (IsString(p)) {
            for (const auto& t : p.texts)
                list.push_back(ToUtf8(t));
        } else if (p.dim2 == 1) {
            for (double r : p.reals)
                list.push_back(r);
        } else {
            // The values lie row after row. With 2 rows and 3 columns, the item at row 1, column 0
            // has index 1 * 3 + 0 = 3, so 1 to 6 are written as [[1,2,3],[4,5,6]].
            for (Int32 row = 0; row < p.dim1; ++row) {
                Json cells = Json::array();
                for (Int32 col = 0; col < p.dim2; ++col)
                    cells.push_back(p.reals[static_cast<std::size_t>(row * p.dim2 + col)]);
                list.push_back(cells);
            }
        }
        return list;
    }
    Json out = Json::object();
    out["type"] = ParamTypeJson(p.type);
    if (IsArray(p))
        out["array"] = true;
    else if (p.typeMod != API_ParSimple)
        out["modifier"] = p.typeMod;
    // Without them the reader takes an array's rows from its values, so an array always states both.
    if (p.dim1 != 0 || IsArray(p)) out["rows"] = p.dim1;
    // For a single value, a zero dimension is left out, and the reader sets the missing one of the
    // pair to 0. With dim1 = 0 and dim2 = 3, only "cols" is written and both come back as they
    // were.
    if (p.dim2 != 0 || IsArray(p)) out["cols"] = p.dim2;
    if (IsArray(p)) {
        Json list = Json::array();
        if (IsString(p))
            for (const auto& t : p.texts)
                list.push_back(ToUtf8(t));
        else
            for (double r : p.reals)
                list.push_back(NumberJson(r));
        out["value"] = list;
        // A real array keeps no texts and a string array no reals; anything else would be lost, so say it.
        if (IsString(p) ? !p.reals.empty() : !p.texts.empty())
            out["other"] = IsString(p) ? Json(p.reals) : Json::array();
    } else {
        out["value"] = IsString(p) ? Json(ToUtf8(p.text)) : NumberJson(p.real);
        // "value" holds the text of a text parameter and the number of any other. The second
        // member is written under its own name, and only when it is set, so ordinary parameters
        // stay short.
        if (IsString(p) && p.real != 0.0) out["real"] = NumberJson(p.real);
        if (!IsString(p) && !p.text.empty()) out["text"] = ToUtf8(p.text);
    }
    return out;
}

// A simple text parameter holds API_AddParStrLen - 1 UTF-16 code units; a longer one could reach the
// add-on only cut (a TOP ID cut is another TOP's), so the file is refused. An array's rows and columns
// size the handle the host allocates on every memo read, so their product is bounded as well.
constexpr std::size_t MaxArrayValues = std::size_t{1} << 20;

// Runs on the finished value, whether it came from the bare or the explicit form. The length is
// that of the decoded UTF-16 text and not of the UTF-8 in the file.
void CheckCapacity(const ParamValue& p, const std::string& place) {
    if (p.typeMod != API_ParArray && p.type == APIParT_CString && p.text.size() >= API_AddParStrLen)
        Fail(place, "is " + std::to_string(p.text.size()) +
                        " UTF-16 code units long; a text parameter holds " +
                        std::to_string(API_AddParStrLen - 1));
    // Negative rows count as 0 and columns below 1 as 1, so the casts cannot wrap. The limit is
    // 1048576 values: 1024 x 1024 passes and 1024 x 1025 is refused.
    if (p.typeMod == API_ParArray &&
        static_cast<std::size_t>(std::max(p.dim1, 0)) * static_cast<std::size_t>(std::max(p.dim2, 1)) >
            MaxArrayValues)
        Fail(place, "rows x cols must not exceed " + std::to_string(MaxArrayValues));
}

void ReadParamValue(const std::string& name, const Json& value, const ParamValue* declared, ParamValue* p,
                    const std::string& place);

// ReadParamValue returns from several places, so the capacity check stands in this wrapper, where
// none of those returns can skip it. Callers should use this function and not the inner one.
void ReadParam(const std::string& name, const Json& value, const ParamValue* declared, ParamValue* p,
               const std::string& place) {
    ReadParamValue(name, value, declared, p, place);
    CheckCapacity(*p, place);
}

// An object is an explicit value that carries its own type, and the declaration is not consulted
// for it. Anything else is a bare form, whose type comes from the declaration or, without one,
// from the JSON value itself.
void ReadParamValue(const std::string& name, const Json& value, const ParamValue* declared, ParamValue* p,
                    const std::string& place) {
    if (name.empty() || name.size() >= API_NameLen)
        Fail(place, "parameter name must have 1 to " + std::to_string(API_NameLen - 1) + " characters");
    *p = ParamValue();
    p->name = name;
    if (value.is_object()) {
        CheckKeys(value, place,
                  {"type", "array", "modifier", "rows", "cols", "value", "real", "text", "other"});
        if (!value.contains("type")) Fail(place, "needs a \"type\"");
        const Json& type = value["type"];
        bool found = false;
        bool array = false;
        // A type given as a number is accepted without a name in ParamTypes, so types that
        // ParamTypeJson had to write as numbers can be read again.
        if (type.is_number_integer()) {
            p->type = static_cast<API_AddParID>(Integer(type, Child(place, "type"), 0, 1000));
            found = true;
        } else {
            std::string t = Text(type, Child(place, "type"));
            for (const ParamType& known : ParamTypes)
                if (t == known.name) {
                    p->type = known.type;
                    array = known.array;
                    found = true;
                }
        }
        if (!found) Fail(Child(place, "type"), "unknown parameter type " + type.dump());
        // The mark is combined with "or": "realarray" stays an array even when "array": false
        // stands beside it.
        if (value.contains("array")) array = Bool(value["array"], Child(place, "array")) || array;
        p->typeMod = array ? API_ParArray : API_ParSimple;
        // "modifier" replaces the choice made from the type name and "array". It is read before
        // the values because the code below goes by typeMod, so it also decides whether "value"
        // must be a list.
        if (value.contains("modifier"))
            p->typeMod = static_cast<Int32>(Integer(value["modifier"], Child(place, "modifier"), 0, 1000));
        // One side of the conditional is a temporary, so the result is a temporary Json too, a
        // copy of the value or null. Binding it to a const reference keeps it alive to the end of
        // the branch.
        const Json& v = value.contains("value") ? value["value"] : Json();
        std::string vplace = Child(place, "value");
        if (IsArray(*p)) {
            // An array needs its "value", because the null that stands for a missing one is not a
            // list. A single value may leave it out and is then read as an empty text or 0.
            List(v, vplace);
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (IsString(*p))
                    p->texts.push_back(FromUtf8(Text(v[i], Child(vplace, i))));
                else
                    p->reals.push_back(Number(v[i], Child(vplace, i)));
            }
            // The shape is first taken from the values, as one column with a row for each. Six
            // numbers give 6 rows and 1 column unless "rows" or "cols" below says otherwise.
            p->dim1 = static_cast<Int32>(IsString(*p) ? p->texts.size() : p->reals.size());
            p->dim2 = 1;
            if (value.contains("other") && IsString(*p))
                for (std::size_t i = 0; i < value["other"].size(); ++i)
                    p->reals.push_back(Number(value["other"][i], Child(Child(place, "other"), i)));
        } else if (IsString(*p)) {
            p->text = FromUtf8(v.is_null() ? std::string() : Text(v, vplace));
            if (value.contains("real")) p->real = Number(value["real"], Child(place, "real"));
        } else {
            p->real = v.is_null() ? 0.0 : Number(v, vplace);
            if (value.contains("text")) p->text = FromUtf8(Text(value["text"], Child(place, "text")));
        }
        // Once either field is given, both are set from the file and the absent one becomes 0, not
        // the figure derived above. With "rows": 2 and "cols": 3, six values form two rows of
        // three.
        if (value.contains("rows") || value.contains("cols")) {
            p->dim1 = value.contains("rows")
                          ? static_cast<Int32>(Integer(value["rows"], Child(place, "rows"), 0, 1 << 24))
                          : 0;
            p->dim2 = value.contains("cols")
                          ? static_cast<Int32>(Integer(value["cols"], Child(place, "cols"), 0, 1 << 24))
                          : 0;
        } else if (!IsArray(*p)) {
            p->dim1 = p->dim2 = 0;
        }
        return;
    }
    // Bare forms: a text, a number, a list of numbers or texts, or a list of rows of numbers.
    bool wantString = value.is_string() || (value.is_array() && !value.empty() && value[0].is_string());
    bool isArray = value.is_array();
    // An empty list has no first item to judge by, so it takes the declared kind. Without a
    // declaration it counts as a list of numbers.
    if (value.is_array() && value.empty()) wantString = declared != nullptr && IsString(*declared);
    // Objects were handled above, so this refuses null, true and false. A boolean parameter is
    // therefore given as a number or as an explicit value.
    if (!value.is_string() && !value.is_number() && !value.is_array())
        Fail(place, "must be a text, a number, a list or a typed value, not " + TypeName(value));
    // Only text against number and list against single value are compared. A bare number thus fits
    // a declared length or integer and takes that exact type from the declaration below.
    if (declared != nullptr) {
        if (IsString(*declared) != wantString || IsArray(*declared) != isArray)
            Fail(place,
                 "wrong type: the library part declares " + Quoted(name) + " as " +
                     (IsArray(*declared) ? (IsString(*declared) ? "a list of texts" : "a list of numbers")
                                         : (IsString(*declared) ? "a text" : "a number")));
        p->type = declared->type;
    } else {
        p->type = wantString ? APIParT_CString : APIParT_RealNum;
    }
    p->typeMod = isArray ? API_ParArray : API_ParSimple;
    if (!isArray) {
        if (wantString)
            p->text = FromUtf8(value.get<std::string>());
        else
            p->real = value.get<double>();
        return;
    }
    p->dim2 = 1;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& cell = value[i];
        std::string cplace = Child(place, i);
        if (wantString) {
            p->texts.push_back(FromUtf8(Text(cell, cplace)));
        } else if (cell.is_array()) {
            // The first row fixes the number of columns: [[1,2,3],[4,5,6]] gives 3 columns and, at
            // the end, 2 rows. An empty first row sets 0 here and is refused by the next check.
            if (i == 0) p->dim2 = static_cast<Int32>(cell.size());
            if (cell.size() != static_cast<std::size_t>(p->dim2) || cell.empty())
                Fail(cplace, "every row must have the same number of values as the first");
            for (std::size_t k = 0; k < cell.size(); ++k)
                p->reals.push_back(Number(cell[k], Child(cplace, k)));
        } else {
            // A plain number counts as a row of one value. It may follow other single values, but
            // [[1,2],3] is refused, since the flat storage needs rows of equal length.
            if (p->dim2 != 1) Fail(cplace, "must be a row like the first");
            p->reals.push_back(Number(cell, cplace));
        }
    }
    p->dim1 = static_cast<Int32>(value.size());
}

// ---- layers ----

Int16 ReadLayerFlags(const Json& object, const std::string& place) {
    bool hasFlags = object.contains("flags");
    // The range takes both the signed and the unsigned spelling of the same 16 bits: -1 and 65535
    // end up as the same flags.
    Int16 flags =
        hasFlags ? static_cast<Int16>(Integer(object["flags"], Child(place, "flags"), -32768, 65535)) : 0;
    for (auto [key, bit] :
         {std::pair<const char*, Int16>{"hidden", APILay_Hidden}, {"locked", APILay_Locked}}) {
        if (!object.contains(key)) continue;
        bool on = Bool(object[key], Child(place, key));
        // When "flags" is given too, the named field must agree with its bit, so neither quietly
        // wins over the other. Without "flags" there is nothing to compare, and the field just
        // sets or clears its bit.
        if (hasFlags && on != ((flags & bit) != 0))
            Fail(Child(place, key), std::string("contradicts \"flags\""));
        flags = static_cast<Int16>(on ? (flags | bit) : (flags & ~bit));
    }
    return flags;
}

void WriteLayerFlags(Json& out, Int16 flags) {
    out["hidden"] = (flags & APILay_Hidden) != 0;
    out["locked"] = (flags & APILay_Locked) != 0;
    // The number is written only when bits beyond hidden and locked are set. The step through
    // UInt16 keeps it positive: -32768 is written as 32768, which ReadLayerFlags turns back into
    // the same bits.
    if ((flags & ~(APILay_Hidden | APILay_Locked)) != 0)
        out["flags"] = static_cast<int>(static_cast<UInt16>(flags));
}

// ---- the reader ----

class Reader {
public:
    // The model and the built-in parts are held by reference and must outlive the reader. The
    // pending lists and id tables are filled during one Read and never cleared, so each project
    // needs a Reader of its own.
    Reader(Model& model, const std::vector<LibraryPart>& builtIns) : model(model), builtIns(builtIns) {}

    // The order of the steps matters, and the order of the fields in the file does not. Holders
    // are checked against the team, and elements against stories, layers, categories and library
    // parts, so those are read first; references between elements are resolved after all of them
    // are in the model.
    void Read(const Json& root, LoadedProject* result) {
        CheckKeys(root, "/",
                  {"format", "version", "teamwork", "stories", "currentStory", "layers", "layerCombinations",
                   "currentLayerCombination", "suspendGroups", "zoneCategories", "library", "defaults",
                   "zones", "labels", "walls", "selection", "preferences"});
        if (root.contains("format") && Text(root["format"], "/format") != FormatName)
            Fail("/format", "must be " + Quoted(FormatName));
        if (root.contains("version") && Integer(root["version"], "/version", 0, 1000) != FormatVersion)
            Fail("/version", "this host reads version " + std::to_string(FormatVersion));
        auto get = [&](const char* key) -> const Json* { return root.contains(key) ? &root[key] : nullptr; };
        if (auto* j = get("teamwork")) ReadTeam(*j);
        if (auto* j = get("stories")) ReadStories(*j);
        if (auto* j = get("currentStory")) {
            model.currentStory = static_cast<short>(Integer(*j, "/currentStory", -32768, 32767));
            CheckStory(model.currentStory, "/currentStory");
        } else if (!model.stories.empty()) {
            // Without "currentStory" the first story in the list is used, whatever its index. This
            // is settled before the elements are read, because an element that names no story is
            // put on the current one.
            model.currentStory = model.stories.front().index;
        }
        if (auto* j = get("layers")) ReadLayers(*j);
        if (auto* j = get("layerCombinations")) ReadCombinations(*j);
        if (auto* j = get("currentLayerCombination")) {
            // 0 stands for no current combination and is taken here, because CombinationIndex
            // accepts indices from 1 up and would refuse it.
            model.currentLayerCombination = j->is_number_integer() && j->get<long long>() == 0
                                                ? 0
                                                : CombinationIndex(*j, "/currentLayerCombination");
        }
        if (auto* j = get("suspendGroups")) model.suspendGroups = Bool(*j, "/suspendGroups");
        if (auto* j = get("zoneCategories")) ReadCategories(*j);
        // Called even when the file has no "library", since this step also puts the built-in parts
        // into the model. It precedes the defaults and the labels, which may name a part.
        ReadLibrary(get("library"));
        if (auto* j = get("defaults")) ReadDefaults(*j);
        // The three lists are read in this order, whatever their order in the file. A label may
        // still name a wall that is read after it, because parents and links are only noted at
        // this point.
        for (const char* key : {"zones", "labels", "walls"})
            if (auto* j = get(key)) ReadElements(*j, std::string("/") + key);
        ResolveReferences();
        if (auto* j = get("selection")) {
            List(*j, "/selection");
            for (std::size_t i = 0; i < j->size(); ++i)
                model.selection.push_back(Resolve((*j)[i], Child("/selection", i)));
        }
        // The team is read before any element exists, so its references were set aside with their
        // places and are resolved now.
        for (auto& [ref, place] : refusedRefs)
            model.team.refuseReservation.push_back(Resolve(ref, place));
        if (auto* j = get("preferences")) result->preferences = ReadPreferences(*j);
    }

private:
    Model& model;
    const std::vector<LibraryPart>& builtIns;
    // Filled by ReadElements as each element enters the model; Resolve looks here first, and the
    // duplicate check uses it as well.
    std::unordered_map<std::string, API_Guid> byId;
    // Remembers where each GUID was first used, so that the message about a duplicate can name
    // both places.
    std::unordered_map<API_Guid, std::string> placeOf;
    // Group names belong to the file alone: the first use of a name draws a new GUID, and later
    // elements with the same name share it.
    std::unordered_map<std::string, API_Guid> groups;
    std::vector<std::pair<Json, std::string>> refusedRefs;
    // The element is held by GUID and not by address, because ReadElement fills a local variable
    // that ReadElements then moves into the model. The links are copied, to be resolved in
    // ResolveReferences.
    struct PendingLinks {
        API_Guid from;
        Json links;
        std::string place;
    };
    std::vector<PendingLinks> pendingLinks;
    struct PendingParent {
        API_Guid label;
        Json ref;
        std::string place;
    };
    std::vector<PendingParent> pendingParents;

    void ReadTeam(const Json& j) {
        CheckKeys(j, "/teamwork", {"shared", "me", "members", "refuseReservation"});
        if (j.contains("shared")) model.team.shared = Bool(j["shared"], "/teamwork/shared");
        if (j.contains("me")) model.team.me = Text(j["me"], "/teamwork/me");
        if (model.team.me.empty()) Fail("/teamwork/me", "must not be empty");
        // When "teamwork" is given, the model's initial members are dropped even if it lists none.
        // Without "teamwork" this method is not called and they stay.
        model.team.members.clear();
        if (j.contains("members")) {
            List(j["members"], "/teamwork/members");
            std::set<std::string> seen;
            for (std::size_t i = 0; i < j["members"].size(); ++i) {
                std::string member = Text(j["members"][i], Child("/teamwork/members", i));
                if (member.empty() || !seen.insert(member).second)
                    Fail(Child("/teamwork/members", i), "member names must be unique and not empty");
                model.team.members.push_back(member);
            }
        }
        if (j.contains("refuseReservation")) {
            List(j["refuseReservation"], "/teamwork/refuseReservation");
            for (std::size_t i = 0; i < j["refuseReservation"].size(); ++i)
                refusedRefs.emplace_back(j["refuseReservation"][i], Child("/teamwork/refuseReservation", i));
        }
    }

    void ReadStories(const Json& j) {
        List(j, "/stories");
        model.stories.clear();
        std::set<short> seen;
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string place = Child("/stories", i);
            CheckKeys(j[i], place, {"index", "name", "level"});
            Story story;
            if (!j[i].contains("index")) Fail(place, "needs an \"index\"");
            story.index = static_cast<short>(Integer(j[i]["index"], Child(place, "index"), -32768, 32767));
            if (!seen.insert(story.index).second)
                Fail(Child(place, "index"), "story " + std::to_string(story.index) + " is given twice");
            if (j[i].contains("name")) story.name = FromUtf8(Text(j[i]["name"], Child(place, "name")));
            if (j[i].contains("level")) story.level = Number(j[i]["level"], Child(place, "level"));
            model.stories.push_back(story);
        }
    }

    void CheckStory(short index, const std::string& place) const {
        // A project without stories accepts any story index. ElementBody follows the same rule
        // when it decides whether a default may name its story.
        if (model.stories.empty()) return;
        for (const Story& s : model.stories)
            if (s.index == index) return;
        Fail(place, "story " + std::to_string(index) + " does not exist");
    }

    void ReadLayers(const Json& j) {
        List(j, "/layers");
        model.layers.clear();
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string place = Child("/layers", i);
            CheckKeys(j[i], place, {"index", "name", "hidden", "locked", "flags"});
            Layer layer;
            if (!j[i].contains("index")) Fail(place, "needs an \"index\"");
            layer.index =
                static_cast<API_AttributeIndex>(Integer(j[i]["index"], Child(place, "index"), 1, 1 << 20));
            if (model.layers.count(layer.index))
                Fail(Child(place, "index"), "layer " + std::to_string(layer.index) + " is given twice");
            if (j[i].contains("name")) layer.name = Text(j[i]["name"], Child(place, "name"));
            // Names must differ because LayerIndex finds a layer by name and takes the first
            // match. Layers without a name are exempt and are reached by index.
            for (const auto& [index, other] : model.layers)
                if (!layer.name.empty() && other.name == layer.name)
                    Fail(Child(place, "name"), "layer name " + Quoted(layer.name) + " is given twice");
            layer.flags = ReadLayerFlags(j[i], place);
            model.layers[layer.index] = layer;
        }
    }

    // A number is an index and a text is a name, so "3" in quotes looks for a layer called 3.
    // Either way the layer must already have been read.
    API_AttributeIndex LayerIndex(const Json& ref, const std::string& place) const {
        if (ref.is_number_integer()) {
            auto index = static_cast<API_AttributeIndex>(Integer(ref, place, 1, 1 << 20));
            if (!model.layers.count(index)) Fail(place, "layer " + std::to_string(index) + " does not exist");
            return index;
        }
        std::string name = Text(ref, place);
        for (const auto& [index, layer] : model.layers)
            if (layer.name == name) return index;
        Fail(place, "layer " + Quoted(name) + " does not exist");
    }

    void ReadCombinations(const Json& j) {
        List(j, "/layerCombinations");
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string place = Child("/layerCombinations", i);
            CheckKeys(j[i], place, {"index", "name", "layers"});
            LayerCombination combination;
            if (!j[i].contains("index")) Fail(place, "needs an \"index\"");
            combination.index =
                static_cast<API_AttributeIndex>(Integer(j[i]["index"], Child(place, "index"), 1, 1 << 20));
            if (model.layerCombinations.count(combination.index))
                Fail(Child(place, "index"),
                     "layer combination " + std::to_string(combination.index) + " is given twice");
            if (j[i].contains("name")) combination.name = Text(j[i]["name"], Child(place, "name"));
            if (j[i].contains("layers")) {
                const Json& states = List(j[i]["layers"], Child(place, "layers"));
                for (std::size_t k = 0; k < states.size(); ++k) {
                    std::string sp = Child(Child(place, "layers"), k);
                    CheckKeys(states[k], sp, {"layer", "hidden", "locked", "flags"});
                    if (!states[k].contains("layer")) Fail(sp, "needs a \"layer\"");
                    // Each state must name a layer that exists, which is why layers are read
                    // before combinations. Layers that a combination does not mention simply have
                    // no entry in it.
                    combination.layerFlags.emplace_back(LayerIndex(states[k]["layer"], Child(sp, "layer")),
                                                        ReadLayerFlags(states[k], sp));
                }
            }
            model.layerCombinations[combination.index] = combination;
        }
    }

    API_AttributeIndex CombinationIndex(const Json& ref, const std::string& place) const {
        if (ref.is_number_integer()) {
            auto index = static_cast<API_AttributeIndex>(Integer(ref, place, 1, 1 << 20));
            if (!model.layerCombinations.count(index))
                Fail(place, "layer combination " + std::to_string(index) + " does not exist");
            return index;
        }
        std::string name = Text(ref, place);
        for (const auto& [index, combination] : model.layerCombinations)
            if (combination.name == name) return index;
        Fail(place, "layer combination " + Quoted(name) + " does not exist");
    }

    void ReadCategories(const Json& j) {
        List(j, "/zoneCategories");
        model.zoneCategories.clear();
        model.zoneCategoryCount = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string place = Child("/zoneCategories", i);
            CheckKeys(j[i], place, {"index", "code", "name", "deleted"});
            ZoneCategory category;
            if (!j[i].contains("index")) Fail(place, "needs an \"index\"");
            category.index =
                static_cast<API_AttributeIndex>(Integer(j[i]["index"], Child(place, "index"), 1, 1 << 20));
            if (model.zoneCategories.count(category.index))
                Fail(Child(place, "index"),
                     "zone category " + std::to_string(category.index) + " is given twice");
            if (j[i].contains("code")) category.code = FromUtf8(Text(j[i]["code"], Child(place, "code")));
            if (category.code.size() >= API_UniNumberLen)
                Fail(Child(place, "code"),
                     "is longer than " + std::to_string(API_UniNumberLen - 1) + " characters");
            if (j[i].contains("name")) category.name = Text(j[i]["name"], Child(place, "name"));
            if (j[i].contains("deleted")) category.deleted = Bool(j[i]["deleted"], Child(place, "deleted"));
            model.zoneCategories[category.index] = category;
            // This is the highest index and not the number of entries: categories 1 and 5 give 5.
            // Deleted categories count too, since they keep their index.
            model.zoneCategoryCount = std::max(model.zoneCategoryCount, category.index);
        }
    }

    void ReadLibrary(const Json* j) {
        model.library.clear();
        // The built-in parts go in before the file's own, so the check below also refuses a file
        // part whose GUID one of them already has.
        for (const LibraryPart& part : builtIns)
            model.AddLibraryPart(part);
        if (j == nullptr) return;
        List(*j, "/library");
        for (std::size_t i = 0; i < j->size(); ++i) {
            std::string place = Child("/library", i);
            const Json& entry = (*j)[i];
            CheckKeys(entry, place, {"guid", "name", "params"});
            LibraryPart part;
            if (!entry.contains("guid")) Fail(place, "needs a \"guid\"");
            std::string guid = Text(entry["guid"], Child(place, "guid"));
            API_Guid parsed = APIGuidFromString(guid.c_str());
            if (parsed == APINULLGuid) Fail(Child(place, "guid"), Quoted(guid) + " is not a GUID");
            // The GUID is written back from its parsed form, so differently spelled texts of one
            // GUID give the same unId and the search for duplicates finds them.
            part.unId = "{" + GuidText(parsed) + "}";
            if (model.FindLibPart(part.unId) != nullptr)
                Fail(Child(place, "guid"), "library part " + GuidText(parsed) + " is given twice");
            if (entry.contains("name")) part.name = FromUtf8(Text(entry["name"], Child(place, "name")));
            // No declaration is passed, because these parameters are themselves the declarations
            // that labels are checked against later. A bare number here declares a real.
            if (entry.contains("params"))
                part.params = ReadParams(entry["params"], Child(place, "params"), nullptr);
            model.AddLibraryPart(part);
        }
    }

    // Labels pass their library part, whose parameters supply the types for bare values and the
    // defaults for those left out. A name that the part does not declare is still accepted and
    // typed from its JSON value.
    ParamList ReadParams(const Json& j, const std::string& place, const LibraryPart* part) {
        if (!j.is_object()) Fail(place, "must be an object of parameter values, not " + TypeName(j));
        ParamList params;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const ParamValue* declared = nullptr;
            if (part != nullptr)
                for (const ParamValue& d : part->params)
                    if (d.name == it.key()) {
                        declared = &d;
                        break;
                    }
            ParamValue p;
            ReadParam(it.key(), it.value(), declared, &p, Child(place, it.key()));
            params.push_back(std::move(p));
        }
        // The part's other parameters follow with their defaults, as a newly placed label would have them.
        if (part != nullptr)
            for (const ParamValue& d : part->params)
                if (!j.contains(d.name)) params.push_back(d);
        return params;
    }

    // A text that parses as a GUID is matched by GUID alone, and any other text by name. The
    // pointer leads into model.library, so it holds only while that list does not change; the list
    // is complete before the defaults and elements are read.
    const LibraryPart* FindPart(const Json& ref, const std::string& place) const {
        std::string text = Text(ref, place);
        API_Guid guid = APIGuidFromString(text.c_str());
        for (const LibraryPart& part : model.library) {
            if (guid != APINULLGuid && APIGuidFromString(part.unId.c_str()) == guid) return &part;
            if (guid == APINULLGuid && part.name == FromUtf8(text)) return &part;
        }
        Fail(place, "no library part " + Quoted(text) +
                        " (the add-on's own parts are there only when it is loaded)");
    }

    void ReadDefaults(const Json& j) {
        CheckKeys(j, "/defaults", {"zone", "label"});
        if (j.contains("zone"))
            ReadElement(j["zone"], "/defaults/zone", API_ZoneID, &model.zoneDefault, true);
        if (j.contains("label"))
            ReadElement(j["label"], "/defaults/label", API_LabelID, &model.labelDefault, true);
    }

    void ReadElements(const Json& j, const std::string& place) {
        List(j, place);
        API_ElemTypeID type = place == "/zones" ? API_ZoneID : place == "/labels" ? API_LabelID : API_WallID;
        for (std::size_t i = 0; i < j.size(); ++i) {
            Element element;
            std::string ep = Child(place, i);
            // The id is added to the place to make messages easier to follow, as in /zones/0 (zone
            // "A")/polygon. The types are tested first because the item has not been checked yet.
            if (j[i].is_object() && j[i].contains("id") && j[i]["id"].is_string())
                ep +=
                    " (" + std::string(ElementKind(type)) + " " + Quoted(j[i]["id"].get<std::string>()) + ")";
            ReadElement(j[i], ep, type, &element, false);
            if (!element.id.empty() && byId.count(element.id)) Fail(ep, "duplicate id " + Quoted(element.id));
            if (element.guid != APINULLGuid && placeOf.count(element.guid))
                Fail(ep,
                     "duplicate GUID " + GuidText(element.guid) + " (also " + placeOf[element.guid] + ")");
            // The element is moved from here, so the id and GUID for the tables are taken from the
            // one Add returns. The duplicate checks have to stand before this line, while the
            // local still holds its values.
            Element& added = model.Add(std::move(element));
            byId[added.id] = added.guid;
            placeOf[added.guid] = ep;
        }
    }

    void ReadElement(const Json& j, const std::string& place, API_ElemTypeID type, Element* e,
                     bool isDefault) {
        std::vector<const char*> common = {"story", "layer", "locked", "params"};
        // Fields that identify one element or tie it to others are left out of the list for a
        // default, so a default that gives an id or links is refused as having an unknown field.
        if (!isDefault)
            for (const char* key : {"id", "guid", "holder", "group", "observed", "links"})
                common.push_back(key);
        std::vector<const char*> specific;
        if (type == API_ZoneID)
            specific = {"number", "name", "category", "position", "polygon", "pends", "vertexIds", "areas"};
        else if (type == API_LabelID)
            specific = {"class", "part", "parent", "position", "points"};
        else
            specific = {"begin", "end", "thickness"};
        if (!j.is_object()) Fail(place, "must be an object, not " + TypeName(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* key : common)
                known = known || it.key() == key;
            for (const char* key : specific)
                known = known || it.key() == key;
            if (!known) Fail(place, "unknown field " + Quoted(it.key()) + " for a " + ElementKind(type));
        }
        // A default is read over what the model already holds, so fields it does not name keep
        // their values. A listed element starts afresh.
        if (!isDefault) *e = Element();
        e->type = type;
        auto has = [&](const char* key) { return j.contains(key); };
        auto at = [&](const char* key) { return Child(place, key); };
        if (has("id")) {
            e->id = Text(j["id"], at("id"));
            if (e->id.empty()) Fail(at("id"), "must not be empty");
        }
        if (has("guid")) {
            std::string text = Text(j["guid"], at("guid"));
            e->guid = APIGuidFromString(text.c_str());
            if (e->guid == APINULLGuid) Fail(at("guid"), Quoted(text) + " is not a GUID");
        }
        if (has("story")) {
            e->floor = static_cast<short>(Integer(j["story"], at("story"), -32768, 32767));
            CheckStory(e->floor, at("story"));
        } else if (!isDefault) {
            e->floor = model.currentStory;
        }
        // An element that names no layer keeps the initial one if the project has it and otherwise
        // goes to the first layer of the project. A default is left as it was.
        if (has("layer"))
            e->layer = LayerIndex(j["layer"], at("layer"));
        else if (!isDefault && !model.layers.empty() && !model.layers.count(e->layer))
            e->layer = model.layers.begin()->first;
        if (has("locked")) e->locked = Bool(j["locked"], at("locked"));
        if (has("holder")) {
            e->holder = Text(j["holder"], at("holder"));
            // The holder may be empty, the user named in "me" or one of the members, which is why
            // the team has to be read before the elements.
            bool member = e->holder.empty() || e->holder == model.team.me;
            for (const std::string& m : model.team.members)
                member = member || m == e->holder;
            if (!member) Fail(at("holder"), Quoted(e->holder) + " is not a team member");
        }
        if (has("group")) {
            std::string name = Text(j["group"], at("group"));
            // A text that is a GUID is used directly, the form ElementBody writes. Any other text
            // is a name from the file, which is replaced by a GUID and does not come back on
            // saving.
            API_Guid guid = APIGuidFromString(name.c_str());
            if (guid == APINULLGuid) {
                auto found = groups.find(name);
                guid = found != groups.end() ? found->second : (groups[name] = model.NewGuid());
            }
            e->group = guid;
        }
        if (has("observed")) e->observed = Bool(j["observed"], at("observed"));
        if (type == API_ZoneID)
            ReadZone(j, place, e);
        else if (type == API_LabelID)
            ReadLabel(j, place, e);
        else
            ReadWall(j, place, e);
        // A label's parameters are read in ReadLabel, where its library part is known and can
        // supply types and defaults. Zones and walls have no part, so theirs are typed from the
        // values alone.
        if (type != API_LabelID && has("params")) e->params = ReadParams(j["params"], at("params"), nullptr);
        if (has("links")) {
            if (e->guid == APINULLGuid)
                e->guid = model.NewGuid(); // the links are resolved once every element has its GUID
            pendingLinks.push_back({e->guid, List(j["links"], at("links")), at("links")});
        }
    }

    void ReadZone(const Json& j, const std::string& place, Element* e) {
        auto at = [&](const char* key) { return Child(place, key); };
        if (j.contains("number")) e->number = FromUtf8(Text(j["number"], at("number")));
        if (e->number.size() >= API_UniNumberLen)
            Fail(at("number"), "is longer than " + std::to_string(API_UniNumberLen - 1) + " characters");
        if (j.contains("name")) e->name = FromUtf8(Text(j["name"], at("name")));
        if (e->name.size() >= API_UniLongNameLen)
            Fail(at("name"), "is longer than " + std::to_string(API_UniLongNameLen - 1) + " characters");
        if (j.contains("category")) {
            // 0 means no category and is accepted without a lookup. Any other index must belong to
            // a category that exists and is not marked deleted.
            e->category = static_cast<API_AttributeIndex>(Integer(j["category"], at("category"), 0, 1 << 20));
            auto found = model.zoneCategories.find(e->category);
            if (e->category != 0 && (found == model.zoneCategories.end() || found->second.deleted))
                Fail(at("category"), "zone category " + std::to_string(e->category) + " does not exist");
        }
        if (j.contains("position")) e->pos = Point(j["position"], at("position"));
        if (j.contains("polygon")) {
            const Json& points = List(j["polygon"], at("polygon"));
            e->polygon.clear();
            for (std::size_t i = 0; i < points.size(); ++i)
                e->polygon.push_back(Point(points[i], Child(at("polygon"), i)));
            // The outline is stored closed. Three corners A, B, C become A, B, C, A, hence the
            // minimum of four points below. With "pends" no point is added, because the ends refer
            // to the points as they were given.
            bool closed = !e->polygon.empty() && e->polygon.front().x == e->polygon.back().x &&
                          e->polygon.front().y == e->polygon.back().y;
            if (!j.contains("pends") && !e->polygon.empty() && !closed)
                e->polygon.push_back(e->polygon.front());
            if (e->polygon.size() < 4) Fail(at("polygon"), "an outline needs at least three corners");
        }
        if (j.contains("pends")) {
            const Json& ends = List(j["pends"], at("pends"));
            e->pends.clear();
            for (std::size_t i = 0; i < ends.size(); ++i)
                e->pends.push_back(static_cast<Int32>(
                    Integer(ends[i], Child(at("pends"), i), 0, static_cast<long long>(e->polygon.size()))));
            // The ends are checked against the stored points, so the polygon has to be read first.
            // For 10 points the list must begin with 0 and end with 10.
            if (e->pends.empty() || e->pends.front() != 0 ||
                e->pends.back() != static_cast<Int32>(e->polygon.size()))
                Fail(at("pends"), "must start with 0 and end with the number of points");
        }
        if (j.contains("vertexIds")) {
            const Json& ids = List(j["vertexIds"], at("vertexIds"));
            e->vertexIds.clear();
            for (std::size_t i = 0; i < ids.size(); ++i)
                e->vertexIds.push_back(
                    static_cast<UInt32>(Integer(ids[i], Child(at("vertexIds"), i), 0, 0xFFFFFFFFll)));
        }
        if (j.contains("areas")) {
            const Json& areas = j["areas"];
            if (!areas.is_array() || areas.size() != 5)
                Fail(at("areas"), "must be the five areas [area0, area1, area2, area3, area4]");
            for (std::size_t i = 0; i < 5; ++i)
                e->areas[i] = Number(areas[i], Child(at("areas"), i));
            // Marks the areas as stated, and ElementBody writes them only then. Derived areas stay
            // out of the file and are worked out again from the outline on the next load.
            e->areasGiven = true;
        } else if (!e->polygon.empty()) {
            e->areas = e->pends.empty() ? DeriveZoneAreas(e->polygon) : DeriveZoneAreas(e->polygon, e->pends);
        }
    }

    void ReadLabel(const Json& j, const std::string& place, Element* e) {
        auto at = [&](const char* key) { return Child(place, key); };
        if (j.contains("class")) {
            std::string c = Text(j["class"], at("class"));
            if (c != "symbol" && c != "text") Fail(at("class"), "must be \"symbol\" or \"text\"");
            e->labelClass = c == "text" ? APILblClass_Text : APILblClass_Symbol;
        }
        // The part comes from the file or, failing that, from the index the element already has. A
        // default label can thus change single parameters and still have them checked against its
        // present part.
        const LibraryPart* part = nullptr;
        if (j.contains("part")) {
            part = FindPart(j["part"], at("part"));
            e->libInd = part->index;
        } else if (e->libInd != 0) {
            part = model.LibPartByIndex(e->libInd);
        }
        // Given parameters are completed with the part's defaults, and a newly named part without
        // parameters brings all its defaults. With neither field given, the list is left alone,
        // which keeps the values of a default label.
        if (j.contains("params"))
            e->params = ReadParams(j["params"], at("params"), part);
        else if (part != nullptr && j.contains("part"))
            e->params = part->params;
        if (j.contains("position") && j.contains("points"))
            Fail(place, "gives both \"position\" and \"points\"");
        // One position puts all three placement points on the same spot. ElementBody goes the
        // other way and writes "position" when the three are equal.
        if (j.contains("position")) e->begC = e->midC = e->endC = Point(j["position"], at("position"));
        if (j.contains("points")) {
            const Json& points = j["points"];
            if (!points.is_array() || points.size() != 3)
                Fail(at("points"), "must be the three placement points [begin, middle, end]");
            e->begC = Point(points[0], Child(at("points"), 0));
            e->midC = Point(points[1], Child(at("points"), 1));
            e->endC = Point(points[2], Child(at("points"), 2));
        }
        // The parent may be an element that has not been read yet, so only the reference is kept.
        // A label without a GUID receives one now, since the pending entry refers to it that way.
        if (j.contains("parent"))
            pendingParents.push_back(
                {e->guid == APINULLGuid ? (e->guid = model.NewGuid()) : e->guid, j["parent"], at("parent")});
    }

    void ReadWall(const Json& j, const std::string& place, Element* e) {
        auto at = [&](const char* key) { return Child(place, key); };
        if (j.contains("begin")) e->wallBeg = Point(j["begin"], at("begin"));
        if (j.contains("end")) e->wallEnd = Point(j["end"], at("end"));
        if (j.contains("thickness")) e->thickness = Number(j["thickness"], at("thickness"));
    }

    // Ids of the file come first, so an id that looks like a GUID still means the element that
    // carries it. Only then is the text tried as a GUID of a live element in the model.
    API_Guid Resolve(const Json& ref, const std::string& place) {
        std::string text = Text(ref, place);
        auto found = byId.find(text);
        if (found != byId.end()) return found->second;
        API_Guid guid = APIGuidFromString(text.c_str());
        if (guid != APINULLGuid && model.FindAlive(guid) != nullptr) return guid;
        Fail(place, "refers to a missing element " + Quoted(text));
    }

    void ResolveReferences() {
        for (const PendingParent& p : pendingParents) {
            API_Guid parent = Resolve(p.ref, p.place);
            if (parent == p.label) Fail(p.place, "a label cannot be attached to itself");
            Element& label = *model.FindAlive(p.label);
            label.parent = parent;
            // The parent's type is stored beside its GUID, so it can be filled in only now, when
            // the parent is certain to be in the model.
            label.parentType = model.FindAlive(parent)->type;
        }
        for (const PendingLinks& pending : pendingLinks) {
            Element& from = *model.FindAlive(pending.from);
            for (std::size_t i = 0; i < pending.links.size(); ++i) {
                const Json& link = pending.links[i];
                std::string place = Child(pending.place, i);
                Link made{APINULLGuid, 0};
                // A link is either a plain reference, which leaves the flags at 0, or an object
                // with "to" and optional "flags". ElementBody picks between the two by the same
                // rule.
                if (link.is_object()) {
                    CheckKeys(link, place, {"to", "flags"});
                    if (!link.contains("to")) Fail(place, "needs a \"to\"");
                    made.to = Resolve(link["to"], Child(place, "to"));
                    if (link.contains("flags"))
                        made.flags = static_cast<GSFlags>(
                            Integer(link["flags"], Child(place, "flags"), 0, 0xFFFFFFFFll));
                } else {
                    made.to = Resolve(link, place);
                }
                if (made.to == pending.from) Fail(place, "an element cannot be linked to itself");
                // The comparison uses resolved GUIDs, so naming one target first by id and then by
                // GUID still counts as giving the link twice.
                for (const Link& existing : from.links)
                    if (existing.to == made.to)
                        Fail(place, "the link to " +
                                        Quoted(Text(link.is_object() ? link["to"] : link, place)) +
                                        " is given twice");
                from.links.push_back(made);
            }
        }
    }

    std::optional<StoredPreferences> ReadPreferences(const Json& j) {
        CheckKeys(j, "/preferences", {"version", "size", "platformSign", "bytes"});
        StoredPreferences prefs;
        if (!j.contains("version")) Fail("/preferences", "needs a \"version\"");
        prefs.version =
            static_cast<Int32>(Integer(j["version"], "/preferences/version", -2147483648ll, 2147483647ll));
        if (j.contains("platformSign")) {
            const Json& sign = j["platformSign"];
            if (sign.is_string()) {
                std::string s = sign.get<std::string>();
                if (s.size() != 2)
                    Fail("/preferences/platformSign", "must be two letters such as \"mm\", or a number");
                // The first letter becomes the high byte: "mm" gives 0x6D6D, which is 28013.
                // ProjectToJson takes the number apart in the same order.
                prefs.platformSign = static_cast<UInt16>((static_cast<unsigned char>(s[0]) << 8) |
                                                         static_cast<unsigned char>(s[1]));
            } else {
                prefs.platformSign =
                    static_cast<UInt16>(Integer(sign, "/preferences/platformSign", 0, 0xFFFF));
            }
        }
        std::string hex = j.contains("bytes") ? Text(j["bytes"], "/preferences/bytes") : std::string();
        std::string digits;
        // Spaces are dropped before the digits are paired, so "0A FF" and "0AFF" give the same two
        // bytes, 10 and 255.
        for (char c : hex)
            if (c != ' ') digits.push_back(c);
        if (digits.size() % 2 != 0) Fail("/preferences/bytes", "must be pairs of hexadecimal digits");
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            long long byte = 0;
            if (!ParseInt("0x" + digits.substr(i, 2), &byte))
                Fail("/preferences/bytes", "must be pairs of hexadecimal digits");
            prefs.bytes.push_back(static_cast<unsigned char>(byte));
        }
        // "size" is only a cross-check on the bytes and is not stored, so a file whose bytes were
        // edited has to have its size changed or removed too.
        if (j.contains("size") &&
            Integer(j["size"], "/preferences/size", 0, 1 << 20) != static_cast<long long>(prefs.bytes.size()))
            Fail("/preferences/size",
                 "contradicts the " + std::to_string(prefs.bytes.size()) + " bytes given");
        return prefs;
    }
};

// ---- the writer ----

Json ElementBody(const Model& model, const Element& e, bool isDefault) {
    // The counterpart of ReadElement: a field written here must be in that method's lists, or the
    // saved project cannot be loaded. Identity, holder, group, observed state and links are left
    // out for a default, because the reader refuses or does not need them there.
    Json out = Json::object();
    if (!isDefault) {
        out["id"] = e.id;
        out["guid"] = GuidText(e.guid);
    }
    // A default keeps story 0 when the project has no such story; the reader would refuse to name it.
    bool storyExists = model.stories.empty();
    for (const Story& s : model.stories)
        storyExists = storyExists || s.index == e.floor;
    if (!isDefault || storyExists) out["story"] = e.floor;
    // Likewise a layer that the project lacks is left out: the reader names only layers that exist.
    if (auto layer = model.layers.find(e.layer); layer != model.layers.end())
        out["layer"] = !layer->second.name.empty() ? Json(layer->second.name) : Json(e.layer);
    out["locked"] = e.locked;
    if (!isDefault) {
        if (!e.holder.empty()) out["holder"] = e.holder;
        if (e.group != APINULLGuid) out["group"] = GuidText(e.group);
        out["observed"] = e.observed;
    }
    if (e.type == API_ZoneID) {
        out["number"] = ToUtf8(e.number);
        out["name"] = ToUtf8(e.name);
        out["category"] = e.category;
        out["position"] = PointJson(e.pos);
        // An empty outline is left out, since the reader would refuse a "polygon" with fewer than
        // four points.
        if (!e.polygon.empty()) {
            Json points = Json::array();
            for (const API_Coord& c : e.polygon)
                points.push_back(PointJson(c));
            out["polygon"] = points;
        }
        if (!e.pends.empty()) out["pends"] = e.pends;
        if (!e.vertexIds.empty()) out["vertexIds"] = e.vertexIds;
        if (e.areasGiven) {
            Json areas = Json::array();
            for (double a : e.areas)
                areas.push_back(NumberJson(a));
            out["areas"] = areas;
        }
    } else if (e.type == API_LabelID) {
        out["class"] = e.labelClass == APILblClass_Text ? "text" : "symbol";
        for (const LibraryPart& part : model.library)
            if (part.index == e.libInd && e.libInd != 0) {
                // The part is named by its GUID or, if its unId does not parse as one, by its
                // name; FindPart accepts both. Index 0 means that the label has no part.
                API_Guid guid = APIGuidFromString(part.unId.c_str());
                out["part"] = guid != APINULLGuid ? GuidText(guid) : ToUtf8(part.name);
            }
        if (!isDefault && e.parent != APINULLGuid) {
            const Element* parent = model.Find(e.parent);
            out["parent"] = parent != nullptr ? ElementRef(*parent) : GuidText(e.parent);
        }
        auto same = [](const API_Coord& a, const API_Coord& b) { return a.x == b.x && a.y == b.y; };
        if (same(e.begC, e.midC) && same(e.begC, e.endC))
            out["position"] = PointJson(e.begC);
        else
            out["points"] = Json::array({PointJson(e.begC), PointJson(e.midC), PointJson(e.endC)});
    } else if (e.type == API_WallID) {
        out["begin"] = PointJson(e.wallBeg);
        out["end"] = PointJson(e.wallEnd);
        out["thickness"] = NumberJson(e.thickness);
    }
    out["params"] = ParamsToJson(e.params);
    if (!isDefault && !e.links.empty()) {
        Json links = Json::array();
        for (const Link& link : e.links) {
            const Element* to = model.FindAlive(link.to);
            if (to == nullptr) continue; // a link to a deleted element goes with it
            if (link.flags == 0)
                links.push_back(ElementRef(*to));
            else
                links.push_back(Json{{"to", ElementRef(*to)}, {"flags", link.flags}});
        }
        out["links"] = links;
    }
    return out;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        // The high half of the byte comes first: 0xAF gives index 10 and then 15, written as AF.
        // No spaces are put between the pairs.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string LineOfOffset(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n';
    return std::to_string(line);
}

// The parser reports a number too large for a double (1e999) as out_of_range, without a place; this
// reading, which builds nothing, finds where it stands.
class ErrorFinder : public nlohmann::json_sax<Json> {
public:
    std::size_t offset = 0;
    // Returning true tells the parser to go on. None of these callbacks keeps anything, so the
    // pass needs no memory for a document.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        // Keeps the position of the first error, and the false below ends the reading there.
        offset = position;
        return false;
    }
};

std::size_t ErrorOffset(const std::string& text) {
    ErrorFinder finder;
    Json::sax_parse(text, &finder);
    return finder.offset;
}

} // namespace

std::string GuidText(const API_Guid& guid) {
    // The characters are copied into the returned string within this one statement, while the
    // temporaries that hold them still exist.
    return APIGuidToString(guid).ToCStr().Get();
}

std::string ElementRef(const Element& element) {
    // Resolve accepts both forms. The id is preferred because ElementBody writes it as a field of
    // its own, which keeps references in a saved file readable.
    return element.id.empty() ? GuidText(element.guid) : element.id;
}

Json ParamsToJson(const ParamList& params) {
    Json out = Json::object();
    for (const ParamValue& p : params)
        if (!out.contains(p.name)) // a second record of one name cannot be an object key; the first is read
            out[p.name] = ParamJson(p);
    return out;
}

bool ParamFromJson(const std::string& name, const Json& value, const ParamValue* declared, ParamValue* out,
                   std::string* problem) {
    try {
        // With an empty starting place, a problem inside the value is reported as, say, "/type:
        // ..." and one with the value as a whole as the bare sentence. After a failure, *out may
        // be partly filled.
        ReadParam(name, value, declared, out, "");
        return true;
    } catch (const Problem& p) {
        *problem = p.place.empty() ? p.what : p.place + ": " + p.what;
        return false;
    }
}

Json ElementToJson(const Model& model, const Element& element) {
    Json out = Json::object();
    out["type"] = ElementKind(element.type);
    // The body needs a variable of its own, because items() refers to the object it is called on
    // and a temporary could be gone before the loop runs.
    Json body = ElementBody(model, element, false);
    for (auto& [key, value] : body.items())
        out[key] = value;
    // "deleted" and the "type" set above are not fields that ReadElement accepts, so this form is
    // for showing an element and not for pasting into a project file.
    if (!element.IsAlive()) out["deleted"] = true;
    return out;
}

LoadedProject ParseProject(const std::string& text, const std::string& fileName,
                           const std::vector<LibraryPart>& builtInParts, std::string* error) {
    LoadedProject result;
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // nlohmann puts an identifier in brackets before its message, and cutting at "parse error"
        // removes it. Its byte count starts at 1, so one is taken off to get an offset, with 0
        // kept as it is so that the unsigned value cannot wrap.
        auto at = what.find("parse error");
        *error = fileName + ":" + LineOfOffset(text, e.byte == 0 ? 0 : e.byte - 1) +
                 ": invalid JSON: " + (at == std::string::npos ? what : what.substr(at));
        return result;
    } catch (const Json::exception& e) { // a number out of range
        std::string what = e.what();
        // Here the text after the closing bracket and the space that follows it is kept, hence the
        // step of 2.
        auto at = what.find(']');
        *error = fileName + ":" + LineOfOffset(text, ErrorOffset(text)) +
                 ": invalid JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
        return result;
    }
    // The model is built apart from the result and handed over only after the whole file has been
    // read. A failed load thus returns an empty model pointer with *error set, and the half-filled
    // model is freed on the way out.
    auto model = std::make_unique<Model>();
    try {
        Reader reader(*model, builtInParts);
        reader.Read(root, &result);
    } catch (const Problem& p) {
        *error = fileName + ":" + p.place + ": " + p.what;
        result.preferences.reset();
        return result;
    } catch (const std::exception& e) { // nlohmann's own type errors, should a check above be missing
        *error = fileName + ": " + e.what();
        result.preferences.reset();
        return result;
    }
    result.model = std::move(model);
    return result;
}

LoadedProject LoadProjectFile(const std::string& path, const std::vector<LibraryPart>& builtInParts,
                              std::string* error) {
    // Binary mode keeps the bytes as they are in the file. Line numbers are unaffected by carriage
    // returns, as LineOfOffset counts newlines alone.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open the project file";
        return {};
    }
    std::stringstream buffer;
    // The whole file is taken into memory before parsing. An empty file gives an empty text, which
    // the parser then reports as invalid JSON.
    buffer << in.rdbuf();
    return ParseProject(buffer.str(), path, builtInParts, error);
}

// The counterpart of Reader::Read, and its keys must stay within the list checked there.
// References are written only for elements that are alive, because Resolve would refuse the others
// when the file is loaded again.
Json ProjectToJson(const Model& model, const StoredPreferences* preferences) {
    Json out = Json::object();
    out["format"] = FormatName;
    out["version"] = FormatVersion;
    Json team = Json::object();
    team["shared"] = model.team.shared;
    team["me"] = model.team.me;
    team["members"] = model.team.members;
    if (!model.team.refuseReservation.empty()) {
        Json refused = Json::array();
        for (const API_Guid& g : model.team.refuseReservation)
            if (const Element* e = model.FindAlive(g)) refused.push_back(ElementRef(*e));
        team["refuseReservation"] = refused;
    }
    out["teamwork"] = team;
    Json stories = Json::array();
    for (const Story& s : model.stories)
        stories.push_back(Json{{"index", s.index}, {"name", ToUtf8(s.name)}, {"level", NumberJson(s.level)}});
    out["stories"] = stories;
    out["currentStory"] = model.currentStory;
    Json layers = Json::array();
    for (const auto& [index, layer] : model.layers) {
        Json l = Json{{"index", index}, {"name", layer.name}};
        WriteLayerFlags(l, layer.flags);
        layers.push_back(l);
    }
    out["layers"] = layers;
    Json combinations = Json::array();
    for (const auto& [index, combination] : model.layerCombinations) {
        Json states = Json::array();
        // The layers of a combination are written by index, so they are found again even when a
        // layer has no name.
        for (const auto& [layer, flags] : combination.layerFlags) {
            Json s = Json{{"layer", layer}};
            WriteLayerFlags(s, flags);
            states.push_back(s);
        }
        combinations.push_back(Json{{"index", index}, {"name", combination.name}, {"layers", states}});
    }
    out["layerCombinations"] = combinations;
    out["currentLayerCombination"] = model.currentLayerCombination;
    out["suspendGroups"] = model.suspendGroups;
    Json categories = Json::array();
    for (const auto& [index, category] : model.zoneCategories) {
        Json c = Json{{"index", index}, {"code", ToUtf8(category.code)}, {"name", category.name}};
        if (category.deleted) c["deleted"] = true;
        categories.push_back(c);
    }
    out["zoneCategories"] = categories;
    Json library = Json::array();
    for (const LibraryPart& part : model.library) {
        if (part.builtInResId != 0) continue; // the add-on brings these again when it registers
        API_Guid guid = APIGuidFromString(part.unId.c_str());
        library.push_back(Json{
            {"guid", GuidText(guid)}, {"name", ToUtf8(part.name)}, {"params", ParamsToJson(part.params)}});
    }
    out["library"] = library;
    out["defaults"] = Json{{"zone", ElementBody(model, model.zoneDefault, true)},
                           {"label", ElementBody(model, model.labelDefault, true)}};
    for (auto [key, type] : {std::pair<const char*, API_ElemTypeID>{"zones", API_ZoneID},
                             {"labels", API_LabelID},
                             {"walls", API_WallID}}) {
        Json list = Json::array();
        // Deleted elements are skipped, so saving and loading a project drops them for good.
        for (const API_Guid& g : model.ElementsOfType(type))
            if (const Element* e = model.FindAlive(g)) list.push_back(ElementBody(model, *e, false));
        out[key] = list;
    }
    Json selection = Json::array();
    for (const API_Guid& g : model.selection)
        if (const Element* e = model.FindAlive(g)) selection.push_back(ElementRef(*e));
    out["selection"] = selection;
    if (preferences != nullptr) {
        Json prefs = Json::object();
        prefs["version"] = preferences->version;
        prefs["size"] = preferences->bytes.size();
        char a = static_cast<char>(preferences->platformSign >> 8),
             b = static_cast<char>(preferences->platformSign & 0xFF);
        // The sign is written as two letters only when both bytes are visible ASCII characters.
        // 0x6D6D becomes "mm", while 0x006D has a zero byte and is written as the number 109.
        // Bytes from 0x80 up fail the test whether char is signed or not.
        if (a >= 0x21 && a < 0x7F && b >= 0x21 && b < 0x7F)
            prefs["platformSign"] = std::string{a, b};
        else
            prefs["platformSign"] = preferences->platformSign;
        prefs["bytes"] = Hex(preferences->bytes);
        out["preferences"] = prefs;
    }
    return out;
}

bool SaveProjectFile(const std::string& path, const Model& model, const StoredPreferences* preferences,
                     std::string* error) {
    // The complete text is built in memory before the file is touched, indented by two spaces and
    // ended with a newline.
    return WriteFileAtomically(path, ProjectToJson(model, preferences).dump(2) + "\n", error);
}

} // namespace Headless
