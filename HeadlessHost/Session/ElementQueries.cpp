// ElementQueries.cpp - resolving element references and queries against the model.
#include "ElementQueries.hpp"

#include "PartVocabulary.hpp"
#include "RoomFacts.hpp"
#include "StampDrawing.hpp"
#include "TextFormat.hpp"

#include <cstring>
#include <iterator>

namespace Headless {

namespace {

// Turns the references that scripts write into element GUIDs. ResolveElements tries the whole-word
// queries first, then the prefixed ones that filter by TOP ID, then an element's id and last a
// GUID, and appends what it finds to the caller's vector. Queries by type go through AddOfType
// over the model's list for that type, with IsStampLabel and TopIdOf as the tests.
// ResolveElementList runs several references in turn and drops the repeats.
const char* const Prefixes[] = {"stamps:", "stamp:", "rooms:"};
// IsQuery answers from these two tables, but ResolveElements has a branch of its own for each
// word. A word added only here would count as a query and yet be looked up as an id.
const char* const Words[] = {"stamps", "rooms", "zones", "labels", "walls", "selection"};

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// keep empty: every element of the type, found from the model's dense lists without visiting each.
void AddOfType(const Model& model, API_ElemTypeID type, bool withDeleted,
               const std::function<bool(const Element&)>& keep, std::vector<API_Guid>* out) {
    const std::vector<std::size_t>& slots = model.SlotsOfType(type);
    // Room for the case that every slot passes, on top of what the caller's vector already holds.
    out->reserve(out->size() + slots.size());
    for (std::size_t slot : slots)
        if ((withDeleted || model.AliveAt(slot)) && (!keep || keep(model.At(slot))))
            out->push_back(model.GuidAt(slot));
}

} // namespace

const char* const LiteralRefPrefix = "element:";

const std::vector<std::string>& QueryWords() {
    static const std::vector<std::string> words(std::begin(Words), std::end(Words));
    return words;
}

const std::vector<std::string>& QueryPrefixes() {
    static const std::vector<std::string> prefixes(std::begin(Prefixes), std::end(Prefixes));
    return prefixes;
}

bool IsQuery(const std::string& ref) {
    for (const char* prefix : Prefixes)
        if (StartsWith(ref, prefix)) return true;
    for (const char* word : Words)
        if (ref == word) return true;
    return false;
}

bool IsStampLabel(const Model& model, const Element& element) {
    return element.type == API_LabelID && IsStamp(element, FindStampLibIndex(model));
}

// A label that is not a stamp has no TOP ID here, even if it carries a parameter of the stamp's
// name.
std::optional<std::u16string> TopIdOf(const Model& model, const Element& element) {
    if (element.type == API_ZoneID) return RoomTopId(element);
    if (IsStampLabel(model, element))
        if (const std::size_t i = element.params.IndexOf(Vocabulary::StampTopId); i != ParamStore::npos)
            return std::u16string(element.params.Text(i));
    return std::nullopt;
}

const LibraryPart* FindLibraryPart(const Model& model, const std::string& ref) {
    std::string text = ref == "stamp" ? std::string(StampPartUnId) : ref;
    // A text that reads as a GUID is compared with the parts' GUIDs only; the name is tried only
    // when it does not. The pointer returned leads into model.library and lasts no longer than
    // that list stays unchanged.
    API_Guid guid = APIGuidFromString(text.c_str());
    for (const LibraryPart& part : model.library) {
        if (guid != APINULLGuid ? APIGuidFromString(part.unId.c_str()) == guid : part.name == FromUtf8(text))
            return &part;
    }
    return nullptr;
}

bool ResolveElements(const Model& model, const std::string& ref, bool withDeleted, std::vector<API_Guid>* out,
                     std::string* problem) {
    const std::function<bool(const Element&)> all; // every element of the type
    if (ref == "zones" || ref == "rooms") {
        AddOfType(model, API_ZoneID, withDeleted, all, out);
        return true;
    }
    if (ref == "labels") {
        AddOfType(model, API_LabelID, withDeleted, all, out);
        return true;
    }
    if (ref == "walls") {
        AddOfType(model, API_WallID, withDeleted, all, out);
        return true;
    }
    if (ref == "selection") {
        // Deleted elements are left out of the selection even with withDeleted.
        for (const API_Guid& guid : model.selection)
            if (model.FindAlive(guid) != nullptr) out->push_back(guid);
        return true;
    }
    if (ref == "stamps") {
        AddOfType(
            model, API_LabelID, withDeleted, [&](const Element& e) { return IsStampLabel(model, e); }, out);
        return true;
    }
    for (const char* prefix : Prefixes) {
        // The order of the prefixes does not matter: "stamps:A" does not start with "stamp:", as
        // its sixth character is an s.
        if (!StartsWith(ref, prefix)) continue;
        std::u16string top = FromUtf8(ref.substr(std::string(prefix).size()));
        bool rooms = StartsWith(ref, "rooms:");
        // Gathered apart from out, so that a "stamp:" reference with no match or several leaves
        // the caller's list untouched.
        std::vector<API_Guid> found;
        AddOfType(
            model, rooms ? API_ZoneID : API_LabelID, withDeleted,
            [&](const Element& e) {
                if (!rooms && !IsStampLabel(model, e)) return false;
                auto id = TopIdOf(model, e);
                return id.has_value() && *id == top;
            },
            &found);
        if (StartsWith(ref, "stamp:") && found.size() != 1) {
            *problem = "\"" + ref + "\" names " + std::to_string(found.size()) + " stamps, not one";
            return false;
        }
        out->insert(out->end(), found.begin(), found.end());
        return true;
    }
    // The queries above were matched against the whole reference, so "element:rooms" passes them
    // all and is looked up here as the id "rooms".
    std::string id = StartsWith(ref, LiteralRefPrefix) ? ref.substr(std::strlen(LiteralRefPrefix)) : ref;
    Model& editable = const_cast<Model&>(model); // FindById has no const form; it only looks
    if (const Element* e = editable.FindById(id); e != nullptr && (withDeleted || e->IsAlive())) {
        out->push_back(e->guid);
        return true;
    }
    API_Guid guid = APIGuidFromString(id.c_str());
    if (const Element* e = guid != APINULLGuid ? model.Find(guid) : nullptr;
        e != nullptr && (withDeleted || e->IsAlive())) {
        out->push_back(guid);
        return true;
    }
    // Looked up once more only to choose between the two messages.
    const Element* gone = editable.FindById(id);
    *problem = gone != nullptr ? "element \"" + id + "\" is deleted" : "no element \"" + id + "\"";
    return false;
}

bool ResolveElementList(const Model& model, const std::vector<std::string>& refs, bool withDeleted,
                        std::vector<API_Guid>* out, std::string* problem) {
    // One reference names each of its elements once: only a list of several can name one twice.
    if (refs.size() == 1) return ResolveElements(model, refs[0], withDeleted, out, problem);
    // Collected here first, so in a list of several one bad reference leaves out unchanged.
    std::vector<API_Guid> all;
    for (const std::string& ref : refs)
        if (!ResolveElements(model, ref, withDeleted, &all, problem)) return false;
    // The set is borrowed from the selection, not built here, so nothing else may use it until the
    // loop ends. The first naming decides the order: A, B, A gives A, B.
    GuidSet& seen = model.selection.Scratch();
    seen.Reserve(all.size());
    for (const API_Guid& guid : all)
        if (seen.Insert(guid)) out->push_back(guid);
    return true;
}

} // namespace Headless
