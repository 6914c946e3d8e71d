// ProjectReading.cpp - the project file reader's checks of single values: types, ranges, points,
// parameters and layer flags, each refused with its place.
#include "ProjectReading.hpp"

#include "NumberText.hpp"
#include "TextFormat.hpp"

#include <charconv>
#include <cmath>

namespace Headless::ProjectReading {

using namespace ProjectFormat;

// Each check takes a JSON node and the place it was read from, and either returns the plain value
// or throws a Problem through Fail, so callers never test a result. Places grow by one step per
// level through Child. On top of these checks ReadParam builds a parameter, as a typed object or a
// bare value, and then tests its size. ReadSimpleParam and PlainPoint are quick paths that answer
// false instead of throwing and leave the wording of a refusal to the full readers. LineOfOffset
// and ErrorOffset serve text that does not parse at all.
[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    throw Problem{place, what};
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Gives the kind of a node in words that fit after "must be ..., not" in the refusals. Whatever
// passes none of the tests is reported as null.
std::string TypeName(const JsonNode& j) {
    if (j.is_string()) return "a text";
    if (j.is_boolean()) return "true or false";
    if (j.is_number()) return "a number";
    if (j.is_array()) return "a list";
    if (j.is_object()) return "an object";
    return "null";
}

// Refuses a non-object first, since its members are about to be walked, then stops at the first
// name outside the allowed list. A misspelt field is therefore an error rather than silently
// ignored. A missing field is not noticed here; callers test for those themselves.
void CheckKeys(const JsonNode& object, const std::string& place, std::initializer_list<const char*> allowed) {
    if (!object.is_object()) Fail(place, "must be an object, not " + TypeName(object));
    for (const auto& [name, value] : object.Members()) {
        bool known = false;
        for (const char* key : allowed)
            known = known || name == key;
        if (!known) Fail(place, "unknown field " + Quoted(std::string(name)));
    }
}

// Places are made for every value read, so each is one allocation of its final size.
std::string Child(const std::string& place, const std::string& key) {
    // The 1 is for the slash: the place "/zones" with the key "name" gives "/zones/name", 6 + 1 +
    // 4 = 11 characters.
    std::string child;
    child.reserve(place.size() + 1 + key.size());
    child.append(place).append(1, '/').append(key);
    return child;
}
std::string Child(const std::string& place, std::size_t index) {
    // The largest 64-bit index has 20 digits, so the buffer cannot run out and the error code of
    // to_chars needs no test. No terminator is written, which is why the length is carried along.
    char digits[24];
    const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
    std::string child;
    child.reserve(place.size() + 1 + length);
    child.append(place).append(1, '/').append(digits, length);
    return child;
}

// Takes a JSON number as it is, or a text that ParseNumber accepts, which is the form WriteNumber
// gives to NaN and the infinities. The result may therefore be non-finite; callers that cannot
// bear that must test it, as Coordinate does.
double Number(const JsonNode& j, const std::string& place) {
    if (j.is_number()) return j.Double();
    double value = 0;
    if (j.is_string() && ParseNumber(j.String(), &value)) // "nan", "inf": JSON has no spelling
        return value;
    Fail(place, "must be a number, not " + TypeName(j));
}

// Both bounds are inclusive. Callers rely on them to make the narrowing casts that follow
// harmless, so a wider range here needs a look at the type the result is cast to.
long long Integer(const JsonNode& j, const std::string& place, long long low, long long high) {
    if (!j.is_number_integer()) Fail(place, "must be a whole number, not " + TypeName(j));
    long long value = j.Integer();
    if (value < low || value > high)
        Fail(place, "must be between " + std::to_string(low) + " and " + std::to_string(high));
    return value;
}

std::string Text(const JsonNode& j, const std::string& place) {
    if (!j.is_string()) Fail(place, "must be a text, not " + TypeName(j));
    return std::string(j.String());
}

bool Bool(const JsonNode& j, const std::string& place) {
    if (!j.is_boolean()) Fail(place, "must be true or false, not " + TypeName(j));
    return j.Bool();
}

// Hands the node back so that a caller can check and use it in one expression; ReadTypedParam
// calls it for the check alone.
JsonNode List(const JsonNode& j, const std::string& place) {
    if (!j.is_array()) Fail(place, "must be a list, not " + TypeName(j));
    return j;
}

// A coordinate must be finite: one NaN or infinity would spread into every drawing and sum of its story.
double Coordinate(const JsonNode& j, const std::string& place) {
    // Number lets the texts for NaN and infinity through, so the finiteness test has to come after
    // it. The refusal then spells out the value that was read.
    double value = Number(j, place);
    if (!std::isfinite(value)) Fail(place, "must be a finite coordinate, not " + NumberText(value));
    return value;
}

// Never throws and builds no place, so it suits long lists of points. *c is written before the
// finiteness test, so its content counts only when the answer is true; after false the caller
// should go to Point for the refusal.
bool PlainPoint(const JsonNode& j, API_Coord* c) {
    if (!j.is_array() || j.size() != 2) return false;
    const JsonNode x = j[0];
    const JsonNode y = j[1];
    if (!x.is_number() || !y.is_number()) return false;
    *c = API_Coord{x.Double(), y.Double()};
    return std::isfinite(c->x) && std::isfinite(c->y);
}

// The shape is tested before either element is touched, so j[0] and j[1] exist. The braces
// evaluate from left to right: with both coordinates bad, the refusal names x, at place/0.
API_Coord Point(const JsonNode& j, const std::string& place) {
    if (!j.is_array() || j.size() != 2) Fail(place, "must be a point [x, y]");
    // A plain finite number needs no place; only a refusal spells one out.
    auto coordinate = [&](std::size_t i) {
        const JsonNode v = j[i];
        if (v.is_number())
            if (const double d = v.Double(); std::isfinite(d)) return d;
        // Reached for a non-finite number or anything that is not a number; Coordinate then raises
        // the refusal with the place of this one element.
        return Coordinate(v, Child(place, i));
    };
    return API_Coord{coordinate(0), coordinate(1)};
}

// Runs after the value is built, because the text limit counts UTF-16 units and not the bytes of
// the file. A text of exactly API_AddParStrLen units is already refused.
void CheckCapacity(const ParamValue& p, const std::string& place) {
    if (p.typeMod != API_ParArray && p.type == APIParT_CString && p.text.size() >= API_AddParStrLen)
        Fail(place, "is " + std::to_string(p.text.size()) +
                        " UTF-16 code units long; a text parameter holds " +
                        std::to_string(API_AddParStrLen - 1));
    // Negative rows count as 0 and columns below 1 as 1. The factors are widened before
    // multiplying: the reader allows up to 2^24 for each, and their product of 2^48 would overflow
    // 32 bits.
    if (p.typeMod == API_ParArray &&
        static_cast<std::size_t>(std::max(p.dim1, 0)) * static_cast<std::size_t>(std::max(p.dim2, 1)) >
            MaxArrayValues)
        Fail(place, "rows x cols must not exceed " + std::to_string(MaxArrayValues));
}

// The explicit form: an object with the type and, as needed, the value, rows, columns and the other kind's
// values.
void ReadTypedParam(const JsonNode& value, ParamValue* p, const std::string& place) {
    // Fills *p in a fixed order: type, then array or modifier, then values, then dimensions. The
    // values are read by what IsArray and IsString say of *p, so type and typeMod must be settled
    // first.
    CheckKeys(value, place, {"type", "array", "modifier", "rows", "cols", "value", "real", "text", "other"});
    if (!value.contains("type")) Fail(place, "needs a \"type\"");
    const JsonNode& type = value["type"];
    bool found = false;
    bool array = false;
    if (type.is_number_integer()) {
        // A numeric type is taken without a look in ParamTypes; this is how a type that has no
        // name comes back from a written file.
        p->type = static_cast<API_AddParID>(Integer(type, Child(place, "type"), 0, 1000));
        found = true;
    } else {
        std::string t = Text(type, Child(place, "type"));
        // A name settles two things at once, the type and whether it is an array of that type.
        for (const ParamType& known : ParamTypes)
            if (t == known.name) {
                p->type = known.type;
                array = known.array;
                found = true;
            }
    }
    if (!found) Fail(Child(place, "type"), "unknown parameter type " + type.dump());
    // The "or" means that "array": false cannot undo a type name that already stands for an array.
    // Bool comes first, so a value of the wrong kind is refused in either case.
    if (value.contains("array")) array = Bool(value["array"], Child(place, "array")) || array;
    p->typeMod = array ? API_ParArray : API_ParSimple;
    // Read after "array" so that it wins over it.
    if (value.contains("modifier"))
        p->typeMod = static_cast<Int32>(Integer(value["modifier"], Child(place, "modifier"), 0, 1000));
    // A missing value becomes a null node. A simple parameter then gets an empty text or 0, while
    // an array is refused by List, since null is not a list.
    const JsonNode& v = value.contains("value") ? value["value"] : JsonNode();
    std::string vplace = Child(place, "value");
    if (IsArray(*p)) {
        List(v, vplace);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (IsString(*p))
                p->texts.push_back(FromUtf8(Text(v[i], Child(vplace, i))));
            else
                p->reals.push_back(Number(v[i], Child(vplace, i)));
        }
        // Until "rows" or "cols" say otherwise, the array is one column with as many rows as
        // values: five numbers give 5 x 1.
        p->dim1 = static_cast<Int32>(IsString(*p) ? p->texts.size() : p->reals.size());
        p->dim2 = 1;
        // A text array may carry numbers beside its texts. They go to reals and do not change the
        // row count, which was taken from the texts just before.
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
    // Giving either dimension replaces both, and the one left out becomes 0 rather than keeping
    // the count from the values. The bound of 2^24 keeps the casts to Int32 in range.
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
}

// Bare forms: a text, a number, a list of numbers or texts, or a list of rows of numbers. A declared
// parameter's value takes its declared type, and must have its shape.
void ReadBareParam(const std::string& name, const JsonNode& value, const ParamValue* declared, ParamValue* p,
                   const std::string& place) {
    // The first element decides whether a list holds texts; the loop below then refuses an element
    // that does not fit.
    bool wantString = value.is_string() || (value.is_array() && !value.empty() && value[0].is_string());
    bool isArray = value.is_array();
    // An empty list has no element to judge by, so it takes the kind the library part declares,
    // and numbers when nothing is declared.
    if (value.is_array() && value.empty()) wantString = declared != nullptr && IsString(*declared);
    if (!value.is_string() && !value.is_number() && !value.is_array())
        Fail(place, "must be a text, a number, a list or a typed value, not " + TypeName(value));
    if (declared != nullptr) {
        // Nothing is converted to suit a declaration: a text for a declared number is refused,
        // even "nan". Such a value needs the typed form.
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
            p->text = FromUtf8(std::string(value.String()));
        else
            p->real = value.Double();
        return;
    }
    // One column is the default for a flat list; a first element that is itself a list replaces it
    // with that row's length. So [[1,2,3],[4,5,6]] ends as dim1 = 2, dim2 = 3 and six reals stored
    // row by row.
    p->dim2 = 1;
    // A cell's place is spelled out only when the cell is refused: arrays of a building's stamps read here.
    auto number = [](const JsonNode& j, auto place) { return j.is_number() ? j.Double() : Number(j, place()); };
    for (std::size_t i = 0; i < value.size(); ++i) {
        const JsonNode& cell = value[i];
        auto cplace = [&] { return Child(place, i); };
        if (wantString) {
            p->texts.push_back(FromUtf8(cell.is_string() ? std::string(cell.String()) : Text(cell, cplace())));
        } else if (cell.is_array()) {
            if (i == 0) p->dim2 = static_cast<Int32>(cell.size());
            // The first row sets the width and passes its own comparison, so the empty test is
            // what refuses [[]].
            if (cell.size() != static_cast<std::size_t>(p->dim2) || cell.empty())
                Fail(cplace(), "every row must have the same number of values as the first");
            for (std::size_t k = 0; k < cell.size(); ++k)
                p->reals.push_back(number(cell[k], [&] { return Child(cplace(), k); }));
        } else {
            // In [[1,2],3] the first row made dim2 = 2, so the bare 3 is refused here.
            if (p->dim2 != 1) Fail(cplace(), "must be a row like the first");
            p->reals.push_back(number(cell, cplace));
        }
    }
    p->dim1 = static_cast<Int32>(value.size());
}

// Makes every test before the first call on the builder, so after false nothing has been added and
// ReadParam can read the same value from the start.
bool ReadSimpleParam(std::string_view name, const JsonNode& value, const ParamValue* declared,
                     ParamStore::Builder* out) {
    if (name.empty() || name.size() >= API_NameLen) return false;
    if (value.is_string()) {
        if (declared != nullptr && (!IsString(*declared) || IsArray(*declared))) return false;
        const std::string_view text = value.String();
        if (text.size() >= API_AddParStrLen) return false;
        // A byte of 0x80 or more belongs to a longer UTF-8 sequence. With ASCII alone, bytes and
        // UTF-16 units are equal in number, which makes the length test above agree with
        // CheckCapacity.
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        out->Begin(name, declared != nullptr ? declared->type : APIParT_CString, API_ParSimple, 0, 0);
        out->SetAsciiText(text);
        return true;
    }
    if (value.is_number()) {
        if (declared != nullptr && (IsString(*declared) || IsArray(*declared))) return false;
        out->Begin(name, declared != nullptr ? declared->type : APIParT_RealNum, API_ParSimple, 0, 0,
                   value.Double());
        return true;
    }
    return false;
}

// Starts from a fresh ParamValue, so nothing of an earlier value in *p survives. The declaration
// reaches only the bare form; an object states its own type and is not compared with it.
void ReadParam(const std::string& name, const JsonNode& value, const ParamValue* declared, ParamValue* p,
               const std::string& place) {
    if (name.empty() || name.size() >= API_NameLen)
        Fail(place, "parameter name must have 1 to " + std::to_string(API_NameLen - 1) + " characters");
    *p = ParamValue();
    p->name = name;
    if (value.is_object())
        ReadTypedParam(value, p, place);
    else
        ReadBareParam(name, value, declared, p, place);
    CheckCapacity(*p, place);
}

// Combines the raw number with the two named switches. The range runs from -32768 to 65535 so that
// the same 16 bits may be given signed or unsigned: 65535 and -1 both end as -1.
Int16 ReadLayerFlags(const JsonNode& object, const std::string& place) {
    bool hasFlags = object.contains("flags");
    Int16 flags =
        hasFlags ? static_cast<Int16>(Integer(object["flags"], Child(place, "flags"), -32768, 65535)) : 0;
    for (auto [key, bit] :
         {std::pair<const char*, Int16>{"hidden", APILay_Hidden}, {"locked", APILay_Locked}}) {
        if (!object.contains(key)) continue;
        bool on = Bool(object[key], Child(place, key));
        // With "flags" present, a named switch may only repeat what the number says. Without it,
        // the switches build the value up from 0.
        if (hasFlags && on != ((flags & bit) != 0))
            Fail(Child(place, key), std::string("contradicts \"flags\""));
        flags = static_cast<Int16>(on ? (flags | bit) : (flags & ~bit));
    }
    return flags;
}

std::string LineOfOffset(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n';
    return std::to_string(line);
}

namespace {

// The parser reports a number too large for a double (1e999) as out_of_range, without a place; this
// reading, which builds nothing, finds where it stands.
class ErrorFinder : public nlohmann::json_sax<Json> {
public:
    std::size_t offset = 0;
    // The callbacks for values and structure return true, which tells the parser to go on; only
    // parse_error ends the reading.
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
        offset = position;
        return false;
    }
};

} // namespace

// Parses the whole text again from its start, so it is meant for the failure path. The result of
// sax_parse is not needed, because the finder has kept the position.
std::size_t ErrorOffset(const std::string& text) {
    ErrorFinder finder;
    Json::sax_parse(text, &finder);
    return finder.offset;
}

} // namespace Headless::ProjectReading
