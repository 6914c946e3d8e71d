// ProjectWriter.cpp - writes a model as a project file, straight to text (docs/project-format.md). Every
// value is written in a form the reader takes back as the same value.
#include "ElementCoordinates.hpp"
#include "JsonTextWriter.hpp"
#include "NumberText.hpp"
#include "ProjectFile.hpp"

#include "AtomicFile.hpp"
#include "ProjectFormat.hpp"
#include "ProjectReading.hpp"
#include "TextFormat.hpp"

#include <cmath>
#include <fstream>

namespace Headless {

namespace {

using namespace ProjectFormat;

// Turns a model into JSON text in one pass: each function writes its own part straight to a
// JsonTextWriter, key first and value right after, so the order of calls is the order in the file.
// WriteProject runs the whole sequence, and the element and parameter functions also serve the
// conversions to Json. The forms chosen must match what ProjectReading accepts, so a change on one
// side needs the other. Before saving, SaveProjectFile asks UnwritableElement whether the reader
// would refuse an element, and replaces the old file only once the new text is complete.
void WriteNumber(JsonTextWriter& w, double value) {
    if (std::isfinite(value))
        w.Real(value);
    else
        w.String(NumberText(value)); // JSON has no spelling for NaN and the infinities
}

// Uses Real directly and not WriteNumber, because the reader refuses a point that is not finite
// even when it is spelled as text.
void WritePoint(JsonTextWriter& w, const API_Coord& c) {
    w.BeginArray();
    w.Real(c.x);
    w.Real(c.y);
    w.EndArray();
}

// A type without a name is written as its number, the form the reader takes for it.
void WriteParamType(JsonTextWriter& w, API_AddParID type) {
    // Names that stand for an array are passed over: the caller writes the array mark itself, and
    // one type may occur in the table in both forms.
    for (const ParamType& t : ParamTypes)
        if (t.type == type && !t.array) return w.String(t.name);
    w.Int(static_cast<int>(type));
}

// The bare form reproduces the value exactly only in these shapes; anything else is written explicitly. A
// bare value takes the type its library part declares, so it must be of that type and shape.
bool BareWritable(const ParamValue& p, const ParamValue* declared) {
    // Decides by comparing with what ReadBareParam would rebuild. Any field that the reader would
    // leave at its default must hold that default here, or the value has to take the typed form. A
    // new field in ParamValue needs a test here too.
    if (declared != nullptr && (declared->type != p.type || IsArray(*declared) != IsArray(p))) return false;
    if (!IsArray(p)) {
        // A bare simple value comes back with both dimensions 0 and no lists, so a text with dim1
        // = 3 must be written explicitly.
        if (p.dim1 != 0 || p.dim2 != 0 || !p.reals.empty() || !p.texts.empty()) return false;
        if (IsString(p)) return p.real == 0.0;
        // Reading an undeclared bare number gives APIParT_RealNum, so other numeric types are
        // written with their type. A non-finite number is excluded because its text spelling would
        // be read as a text parameter.
        return p.type == APIParT_RealNum && p.text.empty() && std::isfinite(p.real);
    }
    // An array without rows is left to the typed form, since a bare [] does not show whether it
    // holds texts or numbers.
    if (p.real != 0.0 || !p.text.empty() || p.dim1 <= 0) return false;
    if (IsString(p))
        return p.dim2 == 1 && p.reals.empty() && p.texts.size() == static_cast<std::size_t>(p.dim1);
    // The count of reals must be exactly rows times columns: 2 x 3 needs six. WriteBareParam
    // indexes by that product without a test of its own.
    if (p.type != APIParT_RealNum || !p.texts.empty() || p.dim2 <= 0 ||
        p.reals.size() != static_cast<std::size_t>(p.dim1) * static_cast<std::size_t>(p.dim2))
        return false;
    for (double r : p.reals)
        if (!std::isfinite(r)) return false;
    return true;
}

// Must be called only after BareWritable has agreed, which vouches for the shape and the finite
// numbers.
void WriteBareParam(JsonTextWriter& w, const ParamValue& p) {
    if (!IsArray(p)) return IsString(p) ? w.String(ToUtf8(p.text)) : w.Real(p.real);
    w.BeginArray();
    if (IsString(p)) {
        for (const auto& t : p.texts)
            w.String(ToUtf8(t));
    } else if (p.dim2 == 1) {
        // A single column is written flat, as [1,2,3] and not [[1],[2],[3]]; the reader gives a
        // flat list dim2 = 1.
        for (double r : p.reals)
            w.Real(r);
    } else {
        for (Int32 row = 0; row < p.dim1; ++row) {
            w.BeginArray();
            // Values are stored row by row: with 3 columns, row 1 and column 2 is element 1 * 3 +
            // 2 = 5. The reader appends them in the same order.
            for (Int32 col = 0; col < p.dim2; ++col)
                w.Real(p.reals[static_cast<std::size_t>(row * p.dim2 + col)]);
            w.EndArray();
        }
    }
    w.EndArray();
}

// Writes the explicit form that ReadTypedParam takes, naming only the fields that differ from what
// that reader would assume.
void WriteTypedParam(JsonTextWriter& w, const ParamValue& p) {
    w.BeginObject();
    w.Key("type");
    WriteParamType(w, p.type);
    if (IsArray(p)) {
        w.Key("array");
        // The type name written above never implies an array, so the mark has to be stated.
        w.Bool(true);
    } else if (p.typeMod != API_ParSimple) {
        w.Key("modifier");
        w.Int(p.typeMod);
    }
    // Without them the reader takes an array's rows from its values, so an array always states both.
    if (p.dim1 != 0 || IsArray(p)) {
        w.Key("rows");
        w.Int(p.dim1);
    }
    // A simple value leaves out a dimension of 0. If only the other one is written, the reader
    // sets the missing one to 0, so the pair comes back unchanged.
    if (p.dim2 != 0 || IsArray(p)) {
        w.Key("cols");
        w.Int(p.dim2);
    }
    w.Key("value");
    if (IsArray(p)) {
        w.BeginArray();
        if (IsString(p))
            for (const auto& t : p.texts)
                w.String(ToUtf8(t));
        else
            for (double r : p.reals)
                WriteNumber(w, r);
        w.EndArray();
        // A real array keeps no texts and a string array no reals; anything else would be lost, so say it.
        if (IsString(p) ? !p.reals.empty() : !p.texts.empty()) {
            w.Key("other");
            w.BeginArray();
            if (IsString(p))
                for (double r : p.reals)
                    WriteNumber(w, r);
            w.EndArray();
        }
    } else {
        IsString(p) ? w.String(ToUtf8(p.text)) : WriteNumber(w, p.real);
        // A text parameter may also hold a number, and a number a text. The second value is
        // written only when it is not 0 or not empty, the defaults the reader starts from.
        if (IsString(p) && p.real != 0.0) {
            w.Key("real");
            WriteNumber(w, p.real);
        }
        if (!IsString(p) && !p.text.empty()) {
            w.Key("text");
            w.String(ToUtf8(p.text));
        }
    }
    w.EndObject();
}

// A simple text or real in the bare form, read from the store without decoding it (most of a room's
// parameters); false when the value needs the general path (BareWritable's other cases, or typed).
bool WroteSimpleBare(JsonTextWriter& w, const ParamStore& params, std::size_t i, const ParamValue* declared) {
    // Applies the tests of BareWritable for a simple value directly to the store, so the two must
    // be changed together. It writes nothing before the last test has passed; after false the
    // caller still owes the value for the key it has written.
    const API_AddParID type = params.Type(i);
    if (params.TypeMod(i) == API_ParArray) return false;
    if (declared != nullptr && (declared->type != type || IsArray(*declared))) return false;
    if (params.Dim1(i) != 0 || params.Dim2(i) != 0 || !params.Reals(i).empty() || params.TextCount(i) != 0)
        return false;
    const double real = params.Real(i);
    if (type == APIParT_CString) {
        if (real != 0.0) return false;
        w.String(params.Text(i));
        return true;
    }
    if (type != APIParT_RealNum || !params.Text(i).empty() || !std::isfinite(real)) return false;
    w.Real(real);
    return true;
}

// part: the library part of a label, whose declarations its bare values would take; null otherwise.
void WriteParams(JsonTextWriter& w, const ParamStore& params, const LibraryPart* part) {
    w.BeginObject();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::uint32_t name = params.NameId(i);
        bool seen = false; // a second record of one name cannot be an object key; the first is read
        // Names are compared by their ids in the store, not by their characters. Each record looks
        // back over the ones before it, and the first of a name wins.
        for (std::size_t k = 0; k < i && !seen; ++k)
            seen = params.NameId(k) == name;
        if (seen) continue;
        w.Key(params.Name(i));
        const ParamValue* declared = Declared(part, params.Name(i));
        if (WroteSimpleBare(w, params, i, declared)) continue;
        // Only here is the record copied out of the store as a whole, for values that the quick
        // path declined.
        const ParamValue p = params[i];
        if (BareWritable(p, declared))
            WriteBareParam(w, p);
        else
            WriteTypedParam(w, p);
    }
    w.EndObject();
}

// The two named switches are always written, and the raw number only when a bit beyond them is
// set. The reader insists that the number and the switches agree, which holds because they come
// from the same value.
void WriteLayerFlags(JsonTextWriter& w, Int16 flags) {
    w.Key("hidden");
    w.Bool((flags & APILay_Hidden) != 0);
    w.Key("locked");
    w.Bool((flags & APILay_Locked) != 0);
    if ((flags & ~(APILay_Hidden | APILay_Locked)) != 0) {
        w.Key("flags");
        // The cast makes the number non-negative: -32768 goes out as 32768, which lies within the
        // range ReadLayerFlags takes and is cast back to -32768.
        w.Int(static_cast<UInt16>(flags));
    }
}

// Index 0 means that the element has no library part. Null is also the answer when the index
// matches no part in the model, so callers must test it.
const LibraryPart* PartOf(const Model& model, const Element& e) {
    if (e.libInd == 0) return nullptr;
    for (const LibraryPart& part : model.library)
        if (part.index == e.libInd) return &part;
    return nullptr;
}

// A category the project no longer has (all were removed) is written as such, so the file opens again.
void WriteZoneCategory(JsonTextWriter& w, const Model& model, API_AttributeIndex category) {
    // Category 0 is written as a plain number without a lookup. One that is marked deleted is
    // treated like one that is absent: both get the object with "missing".
    auto found = model.zoneCategories.find(category);
    if (category == 0 || (found != model.zoneCategories.end() && !found->second.deleted)) {
        w.Int(category);
        return;
    }
    w.BeginObject();
    w.Key("index");
    w.Int(category);
    w.Key("missing");
    w.Bool(true);
    w.EndObject();
}

void WriteZoneMembers(JsonTextWriter& w, const Model& model, const Element& e) {
    w.Key("number");
    w.String(ToUtf8(e.number));
    w.Key("name");
    w.String(ToUtf8(e.name));
    w.Key("category");
    WriteZoneCategory(w, model, e.category);
    w.Key("position");
    WritePoint(w, e.pos);
    // The three lists are left out when empty, so a zone without a polygon has no such keys at
    // all.
    if (!e.polygon.empty()) {
        w.Key("polygon");
        w.BeginArray();
        for (const API_Coord& c : e.polygon)
            WritePoint(w, c);
        w.EndArray();
    }
    if (!e.pends.empty()) {
        w.Key("pends");
        w.BeginArray();
        for (Int32 end : e.pends)
            w.Int(end);
        w.EndArray();
    }
    if (!e.vertexIds.empty()) {
        w.Key("vertexIds");
        w.BeginArray();
        for (UInt32 id : e.vertexIds)
            w.Int(id);
        w.EndArray();
    }
    // Decided by areasGiven and not by the numbers, so areas that were given as zeros are still
    // written. An area may be non-finite, hence WriteNumber.
    if (e.areasGiven) {
        w.Key("areas");
        w.BeginArray();
        for (double a : e.areas)
            WriteNumber(w, a);
        w.EndArray();
    }
}

void WriteLabelMembers(JsonTextWriter& w, const Model& model, const Element& e, bool isDefault) {
    w.Key("class");
    w.String(e.labelClass == APILblClass_Text ? "text" : "symbol");
    if (const LibraryPart* part = PartOf(model, e)) {
        // A part whose identifier gives the null GUID cannot be found by it, so its name is
        // written instead.
        API_Guid guid = APIGuidFromString(part->unId.c_str());
        w.Key("part");
        w.String(guid != APINULLGuid ? GuidText(guid) : ToUtf8(part->name));
    }
    if (!isDefault && e.parent != APINULLGuid) {
        // Find is used and not FindAlive, so a parent marked as deleted can still be named by its
        // id. One not found at all is written by its GUID. SaveProjectFile stops before either
        // case.
        const Element* parent = model.Find(e.parent);
        w.Key("parent");
        w.String(parent != nullptr ? ElementRef(*parent) : GuidText(e.parent));
    }
    auto same = [](const API_Coord& a, const API_Coord& b) { return a.x == b.x && a.y == b.y; };
    // The comparison is exact, so no small difference between the points is lost. When begin,
    // middle and end are all (1, 2), one "position" of [1, 2] stands for them; otherwise the three
    // are written in that order.
    if (same(e.begC, e.midC) && same(e.begC, e.endC)) {
        w.Key("position");
        WritePoint(w, e.begC);
    } else {
        w.Key("points");
        w.BeginArray();
        WritePoint(w, e.begC);
        WritePoint(w, e.midC);
        WritePoint(w, e.endC);
        w.EndArray();
    }
}

void WriteLinks(JsonTextWriter& w, const Model& model, const Element& e) {
    w.Key("links");
    w.BeginArray();
    for (const Link& link : e.links) {
        const Element* to = model.FindAlive(link.to);
        if (to == nullptr) continue; // a link to a deleted element goes with it
        // A link without flags is shortened to the bare reference; the object form appears only
        // when there is a number to carry.
        if (link.flags == 0) {
            w.String(ElementRef(*to));
            continue;
        }
        w.BeginObject();
        w.Key("to");
        w.String(ElementRef(*to));
        w.Key("flags");
        w.Int(link.flags);
        w.EndObject();
    }
    w.EndArray();
}

// The members of one element (or of a default, which has no identity, holder, group or links).
void WriteElementMembers(JsonTextWriter& w, const Model& model, const Element& e, bool isDefault) {
    // A default shares this function with real elements, so whatever belongs to one element alone
    // must stay behind !isDefault.
    if (!isDefault) {
        w.Key("id");
        w.String(e.id);
        w.Key("guid");
        w.String(GuidText(e.guid));
    }
    // A default keeps story 0 when the project has no such story; the reader would refuse to name it.
    bool storyExists = model.stories.empty();
    // Starts out true when the project has no stories, so the default's number is then written as
    // it is. A real element writes its story whatever the outcome.
    for (const Story& s : model.stories)
        storyExists = storyExists || s.index == e.floor;
    if (!isDefault || storyExists) {
        w.Key("story");
        w.Int(e.floor);
    }
    // Likewise a layer that the project lacks is left out: the reader names only layers that exist.
    if (auto layer = model.layers.find(e.layer); layer != model.layers.end()) {
        w.Key("layer");
        // The key is already out, so exactly one value must follow: the name, or the index for a
        // layer whose name is empty.
        layer->second.name.empty() ? w.Int(e.layer) : w.String(layer->second.name);
    }
    w.Key("locked");
    w.Bool(e.locked);
    if (!isDefault) {
        if (!e.holder.empty()) {
            w.Key("holder");
            w.String(e.holder);
        }
        if (e.group != APINULLGuid) {
            w.Key("group");
            w.String(GuidText(e.group));
        }
        w.Key("observed");
        w.Bool(e.observed);
    }
    if (e.type == API_ZoneID) {
        WriteZoneMembers(w, model, e);
    } else if (e.type == API_LabelID) {
        WriteLabelMembers(w, model, e, isDefault);
    } else if (e.type == API_WallID) {
        w.Key("begin");
        WritePoint(w, e.wallBeg);
        w.Key("end");
        WritePoint(w, e.wallEnd);
        w.Key("thickness");
        WriteNumber(w, e.thickness);
    }
    w.Key("params");
    // Only a label's values are measured against a library part. For zones and walls the part is
    // null, and the bare form then stands for a plain text or real.
    WriteParams(w, e.params, e.type == API_LabelID ? PartOf(model, e) : nullptr);
    // The test looks at the stored links, before WriteLinks drops those to deleted elements, so
    // the list in the file may turn out empty.
    if (!isDefault && !e.links.empty()) WriteLinks(w, model, e);
}

// withKind is for an element written on its own, where no surrounding list tells its type or shows
// that it is alive. In the project's lists both would be superfluous.
void WriteElementObject(JsonTextWriter& w, const Model& model, const Element& e, bool withKind) {
    w.BeginObject();
    if (withKind) {
        w.Key("type");
        w.String(ElementKind(e.type));
    }
    WriteElementMembers(w, model, e, false);
    if (withKind && !e.IsAlive()) {
        w.Key("deleted");
        w.Bool(true);
    }
    w.EndObject();
}

void WriteDefault(JsonTextWriter& w, const char* key, const Model& model, const Element& e) {
    w.Key(key);
    w.BeginObject();
    WriteElementMembers(w, model, e, true);
    w.EndObject();
}

// A list of references to living elements (the selection, the refused reservations).
void WriteRefs(JsonTextWriter& w, const Model& model, const auto& guids) {
    w.BeginArray();
    for (const API_Guid& g : guids)
        if (const Element* e = model.FindAlive(g)) w.String(ElementRef(*e));
    w.EndArray();
}

// Only a project that chose its area profiles says so: other files stay as they were.
void WriteAreaProfiles(JsonTextWriter& w, const Model& model) {
    // Either one being filled is enough, and then both "use" and "settings" are written, one of
    // them perhaps empty.
    if (model.areaProfiles.empty() && model.areaSettings.empty()) return;
    w.Key("areaProfiles");
    w.BeginObject();
    w.Key("use");
    w.BeginArray();
    for (const std::string& name : model.areaProfiles)
        w.String(name);
    w.EndArray();
    w.Key("settings");
    w.BeginObject();
    for (const auto& [key, value] : model.areaSettings) {
        w.Key(key);
        WriteNumber(w, value);
    }
    w.EndObject();
    w.EndObject();
}

void WriteTeam(JsonTextWriter& w, const Model& model) {
    w.Key("teamwork");
    w.BeginObject();
    w.Key("shared");
    w.Bool(model.team.shared);
    w.Key("me");
    w.String(model.team.me);
    w.Key("members");
    w.BeginArray();
    for (const std::string& member : model.team.members)
        w.String(member);
    w.EndArray();
    // Left out when the model's list is empty. The test comes before WriteRefs drops deleted
    // elements, so an empty list can still be written.
    if (!model.team.refuseReservation.empty()) {
        w.Key("refuseReservation");
        WriteRefs(w, model, model.team.refuseReservation);
    }
    w.EndObject();
}

void WriteLayers(JsonTextWriter& w, const Model& model) {
    w.Key("layers");
    w.BeginArray();
    for (const auto& [index, layer] : model.layers) {
        w.BeginObject();
        w.Key("index");
        w.Int(index);
        w.Key("name");
        w.String(layer.name);
        WriteLayerFlags(w, layer.flags);
        w.EndObject();
    }
    w.EndArray();
    w.Key("layerCombinations");
    w.BeginArray();
    for (const auto& [index, combination] : model.layerCombinations) {
        w.BeginObject();
        w.Key("index");
        w.Int(index);
        w.Key("name");
        w.String(combination.name);
        w.Key("layers");
        w.BeginArray();
        // A combination names its layers by index, unlike an element, which uses the layer's name
        // where there is one.
        for (const auto& [layer, flags] : combination.layerFlags) {
            w.BeginObject();
            w.Key("layer");
            w.Int(layer);
            WriteLayerFlags(w, flags);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("currentLayerCombination");
    w.Int(model.currentLayerCombination);
}

void WriteAttributes(JsonTextWriter& w, const Model& model) {
    w.Key("stories");
    w.BeginArray();
    for (const Story& s : model.stories) {
        w.BeginObject();
        w.Key("index");
        w.Int(s.index);
        w.Key("name");
        w.String(ToUtf8(s.name));
        w.Key("level");
        WriteNumber(w, s.level);
        w.EndObject();
    }
    w.EndArray();
    w.Key("currentStory");
    w.Int(model.currentStory);
    WriteLayers(w, model);
    w.Key("suspendGroups");
    w.Bool(model.suspendGroups);
    w.Key("zoneCategories");
    w.BeginArray();
    for (const auto& [index, category] : model.zoneCategories) {
        w.BeginObject();
        w.Key("index");
        w.Int(index);
        w.Key("code");
        w.String(ToUtf8(category.code));
        w.Key("name");
        w.String(category.name);
        // A deleted category keeps its entry with a mark, while zones that still use it write
        // theirs as missing.
        if (category.deleted) {
            w.Key("deleted");
            w.Bool(true);
        }
        w.EndObject();
    }
    w.EndArray();
}

void WriteLibrary(JsonTextWriter& w, const Model& model) {
    w.Key("library");
    w.BeginArray();
    for (const LibraryPart& part : model.library) {
        if (part.builtInResId != 0) continue; // the add-on brings these again when it registers
        w.BeginObject();
        w.Key("guid");
        w.String(GuidText(APIGuidFromString(part.unId.c_str())));
        w.Key("name");
        w.String(ToUtf8(part.name));
        w.Key("params");
        // No part is passed, because these parameters are the declarations themselves. A type
        // other than plain text or real must therefore be spelled out, or the later check of label
        // values would go by the wrong type.
        WriteParams(w, part.params, nullptr);
        w.EndObject();
    }
    w.EndArray();
}

void WritePreferences(JsonTextWriter& w, const PreferencesRecord& preferences) {
    w.Key("preferences");
    w.BeginObject();
    w.Key("version");
    w.Int(preferences.version);
    w.Key("size");
    // The count of bytes, not of hex digits: three bytes give size 3 and six digits.
    w.Int(static_cast<long long>(preferences.bytes.size()));
    w.Key("platformSign");
    char a = static_cast<char>(preferences.platformSign >> 8),
         b = static_cast<char>(preferences.platformSign & 0xFF);
    // Two printable characters are written as a text, anything else as a number: 0x4142 splits
    // into 0x41 and 0x42 and becomes "AB", while 0x0041 has a zero first half and becomes 65.
    // Space is left out, as the range starts at 0x21.
    if (a >= 0x21 && a < 0x7F && b >= 0x21 && b < 0x7F)
        w.String(std::string{a, b});
    else
        w.Int(preferences.platformSign);
    w.Key("bytes");
    w.String(BytesHex(preferences.bytes, HexDigits::Upper));
    w.EndObject();
}

// Shared settings come first and the elements that refer to them by index, name or GUID after
// them. The selection follows the elements it names. Null preferences leave that section out.
void WriteProject(JsonTextWriter& w, const Model& model, const PreferencesRecord* preferences) {
    w.BeginObject();
    w.Key("format");
    w.String(FormatName);
    w.Key("version");
    w.Int(FormatVersion);
    WriteTeam(w, model);
    WriteAttributes(w, model);
    WriteAreaProfiles(w, model);
    WriteLibrary(w, model);
    w.Key("defaults");
    w.BeginObject();
    WriteDefault(w, "zone", model, model.zoneDefault);
    WriteDefault(w, "label", model, model.labelDefault);
    w.EndObject();
    for (auto [key, type] : {std::pair<const char*, API_ElemTypeID>{"zones", API_ZoneID},
                             {"labels", API_LabelID},
                             {"walls", API_WallID}}) {
        w.Key(key);
        w.BeginArray();
        // The elements of each type keep the order ElementsOfType gives; deleted ones are skipped,
        // so they do not survive a save.
        for (const API_Guid& g : model.ElementsOfType(type))
            if (const Element* e = model.FindAlive(g)) WriteElementObject(w, model, *e, false);
        w.EndArray();
    }
    w.Key("selection");
    WriteRefs(w, model, model.selection);
    if (preferences != nullptr) WritePreferences(w, *preferences);
    w.EndObject();
}

} // namespace

std::string GuidText(const API_Guid& guid) {
    // The converted characters belong to a temporary that lives until the end of this statement.
    // The returned string copies them in time; keeping the pointer in a variable would not work.
    return APIGuidToString(guid).ToCStr().Get();
}

// The one place that decides how an element is referred to: by its id, or by its GUID when it has
// none. Links, parents, the selection and the messages of a failed save go through it.
std::string ElementRef(const Element& element) {
    return element.id.empty() ? GuidText(element.guid) : element.id;
}

// Writes text and parses it again, so the Json has the same forms as a saved file and there is
// only one set of rules to keep. With no library part, values are written as undeclared.
Json ParamsToJson(const ParamList& params) {
    std::string text;
    JsonTextWriter w(&text);
    WriteParams(w, params, nullptr);
    return Json::parse(text);
}

// Also takes a deleted element, which is then marked as such, since this form may be asked for one
// that no list contains.
Json ElementToJson(const Model& model, const Element& element) {
    std::string text;
    JsonTextWriter w(&text);
    WriteElementObject(w, model, element, true);
    return Json::parse(text);
}

std::string ProjectText(const Model& model, const PreferencesRecord* preferences) {
    std::string text;
    JsonTextWriter w(&text);
    WriteProject(w, model, preferences);
    return text;
}

Json ProjectToJson(const Model& model, const PreferencesRecord* preferences) {
    return Json::parse(ProjectText(model, preferences));
}

// Returns the first obstacle in words, or an empty string when there is none. It looks at living
// elements only, because deleted ones are not written.
std::string UnwritableElement(const Model& model) {
    for (auto type : {API_ZoneID, API_LabelID, API_WallID})
        for (const API_Guid& g : model.ElementsOfType(type)) {
            const Element* e = model.FindAlive(g);
            if (e == nullptr) continue;
            const char* kind = type == API_ZoneID ? "zone" : type == API_LabelID ? "label" : "wall";
            const std::string named = std::string(kind) + " " + ProjectReading::Quoted(ElementRef(*e));
            if (std::string at = NonFiniteCoordinate(*e); !at.empty())
                return named + " has a coordinate that is not a finite number (" + at + ")";
            // A label without a parent is fine; one whose parent is deleted or unknown would leave
            // a reference that leads nowhere in the file.
            if (type == API_LabelID && e->parent != APINULLGuid && model.FindAlive(e->parent) == nullptr)
                return named + " is attached to an element that no longer exists";
        }
    return std::string();
}

// error must not be null: it is written directly on the first refusal and handed on to the file
// for the others. The check of the model comes before the file is opened, so a refused save
// touches nothing on disk.
bool SaveProjectFile(const std::string& path, const Model& model, const PreferencesRecord* preferences,
                     std::string* error) {
    // What the reader would refuse is not written: the old file stays, and the save says why.
    if (std::string why = UnwritableElement(model); !why.empty()) {
        *error = "cannot save " + path + ": " + why + "; nothing was written";
        return false;
    }
    AtomicFile file(path); // the old file stays whole until the new one is
    if (!file.Open(error)) return false;
    {
        // Sends the text to the file in blocks, so a large project is not held in memory as one
        // string.
        JsonTextWriter w([&file](std::string_view block) { file.Write(block); });
        WriteProject(w, model, preferences);
        // Hands over what is still held in the writer's last block. It must come before the
        // closing line break, or that would land in the middle of the text.
        w.Flush();
    }
    file.Write("\n");
    // Only a successful commit puts the new file in the place of the old, so its result is the
    // result of the save.
    return file.Commit(error);
}

} // namespace Headless
