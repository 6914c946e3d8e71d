// ProjectReader.cpp - reads a project file into a new model: the document's structure, references between
// elements resolved once every element is there, and refusals with the file and the place.
//
// About 750 lines, one class: every part of the reader shares its state (ids and places met, groups,
// references waiting for their elements), and cutting it would hand that state around; single values and
// parameters are in ProjectReading.cpp, the cut into items in ProjectChunks.cpp.
#include "JsonNesting.hpp"
#include "JsonNode.hpp"
#include "ProjectChunks.hpp"
#include "ProjectReading.hpp"

#include "NumberText.hpp"
#include "TextFormat.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace Headless {

namespace {

using namespace ProjectFormat;
using namespace ProjectReading;

// Turns a project file's text into a new model, or into one refusal that names the place.
// ParseProject first has the text parsed, if possible as a small frame plus separate element
// items, and then runs a Reader over it. The Reader takes the sections in order of dependence, not
// in the order of the file, and checks each value against what is already in the model. References
// between elements are put aside while the lists are read and resolved afterwards. A failed check
// leaves through Fail and ends the reading as a Problem, which ParseProject turns into the error
// text.
class Reader {
public:
    // chunks: the file's element items, to be parsed one by one with itemParser; null when the whole file
    // was parsed at once (its lists are then in the document).
    Reader(Model& model, const std::vector<LibraryPart>& builtIns, const std::string& text,
           const ProjectChunks* chunks, simdjson::dom::parser& itemParser)
        : model(model), builtIns(builtIns), text(text), chunks(chunks), itemParser(itemParser) {}

    // The order of the calls matters. Layers come before the combinations that name them, and
    // team, stories, layers, categories and library before the defaults and elements that are
    // checked against them. Selection and refused reservations name elements, so they wait until
    // the lists are read.
    void Read(const JsonNode& root, LoadedProject* result) {
        CheckKeys(root, "/",
                  {"format", "version", "teamwork", "stories", "currentStory", "layers", "layerCombinations",
                   "currentLayerCombination", "suspendGroups", "zoneCategories", "library", "defaults",
                   "zones", "labels", "walls", "selection", "preferences", "areaProfiles"});
        // A file without "format" or "version" is accepted; only a wrong value is refused.
        if (root.contains("format") && Text(root["format"], "/format") != FormatName)
            Fail("/format", "must be " + Quoted(FormatName));
        if (root.contains("version") && Integer(root["version"], "/version", 0, 1000) != FormatVersion)
            Fail("/version", "this host reads version " + std::to_string(FormatVersion));
        // Tells a missing member from one written as null: the missing one leaves the model's own
        // value alone, while null is passed on to the section's reader like any other value.
        auto get = [&](const char* key) -> std::optional<JsonNode> {
            if (!root.contains(key)) return std::nullopt;
            return root[key];
        };
        // Must run before the first NewGuid call, which comes while elements are read.
        ReserveFileGuids(root);
        if (auto j = get("teamwork")) ReadTeam(*j);
        if (auto j = get("stories")) ReadStories(*j);
        if (auto j = get("currentStory")) {
            model.currentStory = static_cast<short>(Integer(*j, "/currentStory", -32768, 32767));
            CheckStory(model.currentStory, "/currentStory");
        } else if (!model.stories.empty()) {
            // Without a "currentStory" the first story listed is taken, not the lowest: stories
            // given as 3, 0, 1 make 3 current. Elements that name no story are put on this one, so
            // it has to be settled before they are read.
            model.currentStory = model.stories.front().index;
        }
        if (auto j = get("layers")) ReadLayers(*j);
        if (auto j = get("layerCombinations")) ReadCombinations(*j);
        if (auto j = get("currentLayerCombination")) {
            // The number 0 is accepted without a lookup. CombinationIndex takes numbers from 1 up
            // and would refuse it.
            model.currentLayerCombination = j->is_number_integer() && j->Integer() == 0
                                                ? 0
                                                : CombinationIndex(*j, "/currentLayerCombination");
        }
        if (auto j = get("suspendGroups")) model.suspendGroups = Bool(*j, "/suspendGroups");
        if (auto j = get("zoneCategories")) ReadCategories(*j);
        // Called even when the file has no "library", since this is also what puts the built-in
        // parts into the model.
        if (auto library = get("library"))
            ReadLibrary(&*library);
        else
            ReadLibrary(nullptr);
        if (auto j = get("defaults")) ReadDefaults(*j);
        for (const char* key : {"zones", "labels", "walls"}) {
            // When the text was cut, the frame holds only an empty array for the list, and the
            // items come from the spans. If a later member of the same name is not an array, the
            // cut has dropped the spans, and the document's own value is read and refused.
            if (chunks != nullptr && chunks->lists.count(key) != 0)
                ReadElementItems(chunks->lists.at(key), std::string("/") + key);
            else if (auto j = get(key))
                ReadElements(*j, std::string("/") + key);
        }
        ResolveReferences();
        if (auto j = get("selection")) {
            List(*j, "/selection");
            for (std::size_t i = 0; i < j->size(); ++i)
                model.selection.push_back(Resolve((*j)[i], Child("/selection", i)));
        }
        // These nodes were stored while the team was read. They are still valid because they
        // belong to the document's parser, not to itemParser, which has parsed other texts since.
        for (auto& [ref, place] : refusedRefs)
            model.team.refuseReservation.push_back(Resolve(ref, place));
        if (auto j = get("preferences")) result->preferences = ReadPreferences(*j);
        if (auto j = get("areaProfiles")) ReadAreaProfiles(*j);
        // Runs after the last link has been added, so that the index covers them all.
        model.IndexLinks();
    }

private:
    Model& model;
    const std::vector<LibraryPart>& builtIns;
    // The spans in chunks are offsets into exactly this text. It is held by reference, so it must
    // stay alive and unchanged for as long as the Reader is used.
    const std::string& text;
    const ProjectChunks* chunks;
    // Reused for item after item and later for the stored references. Each parse ends the life of
    // the nodes from the one before, so nothing read from an item may be kept as a node.
    simdjson::dom::parser& itemParser;
    // Element ids to GUIDs, filled as list elements are added. It serves both the check for
    // duplicate ids and the lookup of references.
    std::unordered_map<std::string, API_Guid> byId;
    // Where an element stood in the file, spelled out only when a later one repeats its GUID.
    struct ItemPlace {
        API_ElemTypeID type;
        bool named; // the file gave it an id, which its place then shows
        std::size_t index;
    };
    std::unordered_map<API_Guid, ItemPlace> placeOf;
    // Group names that are not GUIDs, each with the GUID made for it, so that elements naming the
    // same group end up with the same one.
    std::unordered_map<std::string, API_Guid> groups;
    std::vector<std::pair<JsonNode, std::string>> refusedRefs;
    // References are resolved once every element is there; they are kept as JSON text, since the parsed
    // item they stand in is gone by then.
    struct PendingLinks {
        API_Guid from;
        std::string links;
        std::string place;
    };
    // Filled by ReadElement and worked off by ResolveReferences. The element is known by its GUID,
    // because it is moved into the model after its links are noted.
    std::vector<PendingLinks> pendingLinks;
    struct PendingParent {
        API_Guid label;
        std::string ref;
        std::string place;
    };
    std::vector<PendingParent> pendingParents;
    ParamStore::Builder paramBuilder; // one for every element's parameters: its buffers keep their room

    // {"use": ["woflv", "profiles/mine.json"], "settings": {"woflv.balcony-weight": 0.5}}; the profiles
    // themselves are read when figures are made, and their own errors named then.
    void ReadAreaProfiles(const JsonNode& j) {
        const std::string place = "/areaProfiles";
        CheckKeys(j, place, {"use", "settings"});
        if (j.contains("use")) {
            const JsonNode use = List(j["use"], Child(place, "use"));
            // The names are kept in the order of the file and are not checked for existence here.
            for (std::size_t i = 0; i < use.size(); ++i)
                model.areaProfiles.push_back(Text(use[i], Child(Child(place, "use"), i)));
        }
        if (j.contains("settings")) {
            const JsonNode settings = j["settings"];
            if (!settings.is_object()) Fail(Child(place, "settings"), "must be an object");
            for (const auto& [key, value] : settings.Members())
                model.areaSettings[std::string(key)] =
                    Number(value, Child(Child(place, "settings"), std::string(key)));
        }
    }

    // Every GUID the file gives, wherever it stands, is kept from the GUIDs made for elements, groups and
    // links that have none: a made GUID must never meet one that comes later in the file.
    void ReserveFileGuids(const JsonNode& root) {
        // Skips whatever is not a text that spells a GUID without complaint. A "group" may be a
        // plain name, and a malformed "guid" is refused later, where its place is known.
        auto reserve = [&](const JsonNode& object, const char* key) {
            if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return;
            API_Guid guid = APIGuidFromString(std::string(object[key].String()).c_str());
            if (guid != APINULLGuid) model.ReserveGuid(guid);
        };
        // For a cut file the GUIDs were collected while each item was checked. The loop below then
        // finds the cut lists empty in the frame and mostly serves the library.
        if (chunks != nullptr)
            for (const API_Guid& guid : chunks->itemGuids)
                model.ReserveGuid(guid);
        for (const char* list : {"zones", "labels", "walls", "library"}) {
            if (!root.contains(list) || !root[list].is_array()) continue;
            JsonNode entries = root[list];
            for (std::size_t i = 0; i < entries.size(); ++i) {
                JsonNode entry = entries[i];
                reserve(entry, "guid");
                reserve(entry, "group");
            }
        }
    }

    void ReadTeam(const JsonNode& j) {
        CheckKeys(j, "/teamwork", {"shared", "me", "members", "refuseReservation"});
        if (j.contains("shared")) model.team.shared = Bool(j["shared"], "/teamwork/shared");
        if (j.contains("me")) model.team.me = Text(j["me"], "/teamwork/me");
        // Checked even if the file gives no "me", so the name already in the model must not be
        // empty either.
        if (model.team.me.empty()) Fail("/teamwork/me", "must not be empty");
        // A "teamwork" section replaces the list of members even when it gives none. The only
        // holder that elements can then name is "me".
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
        // Only stored here: the elements these entries name have not been read yet.
        if (j.contains("refuseReservation")) {
            List(j["refuseReservation"], "/teamwork/refuseReservation");
            for (std::size_t i = 0; i < j["refuseReservation"].size(); ++i)
                refusedRefs.emplace_back(j["refuseReservation"][i], Child("/teamwork/refuseReservation", i));
        }
    }

    void ReadStories(const JsonNode& j) {
        List(j, "/stories");
        // The file's stories replace those of the new model rather than adding to them. Their
        // order is kept, since the first one may become the current story.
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
        // With no stories in the model there is nothing to check against, so any index passes.
        if (model.stories.empty()) return;
        for (const Story& s : model.stories)
            if (s.index == index) return;
        Fail(place, "story " + std::to_string(index) + " does not exist");
    }

    void ReadLayers(const JsonNode& j) {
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
            // Names have to be unique because LayerIndex finds a layer by its name. Layers without
            // a name may repeat, as they can be told apart by index.
            for (const auto& [index, other] : model.layers)
                if (!layer.name.empty() && other.name == layer.name)
                    Fail(Child(place, "name"), "layer name " + Quoted(layer.name) + " is given twice");
            layer.flags = ReadLayerFlags(j[i], place);
            model.layers[layer.index] = layer;
        }
    }

    // The JSON type decides how a layer is looked up: the number 3 means the layer with index 3,
    // while the text "3" means a layer of that name. Both must exist already, so the layers have
    // to be read first.
    API_AttributeIndex LayerIndex(const JsonNode& ref, const std::string& place) const {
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

    void ReadCombinations(const JsonNode& j) {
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
                const JsonNode& states = List(j[i]["layers"], Child(place, "layers"));
                for (std::size_t k = 0; k < states.size(); ++k) {
                    std::string sp = Child(Child(place, "layers"), k);
                    CheckKeys(states[k], sp, {"layer", "hidden", "locked", "flags"});
                    if (!states[k].contains("layer")) Fail(sp, "needs a \"layer\"");
                    // Each entry holds a resolved layer index with its flags, so a layer the
                    // project lacks is refused here and never reaches the model.
                    combination.layerFlags.emplace_back(LayerIndex(states[k]["layer"], Child(sp, "layer")),
                                                        ReadLayerFlags(states[k], sp));
                }
            }
            model.layerCombinations[combination.index] = combination;
        }
    }

    // Works as LayerIndex does, by index for a whole number and by name for a text. The index 0 is
    // outside the range, so a caller that accepts it has to handle it first.
    API_AttributeIndex CombinationIndex(const JsonNode& ref, const std::string& place) const {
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

    void ReadCategories(const JsonNode& j) {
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
            // The length is counted after conversion from UTF-8, and the longest code allowed is
            // one short of API_UniNumberLen.
            if (category.code.size() >= API_UniNumberLen)
                Fail(Child(place, "code"),
                     "is longer than " + std::to_string(API_UniNumberLen - 1) + " characters");
            if (j[i].contains("name")) category.name = Text(j[i]["name"], Child(place, "name"));
            // A deleted category stays in the map and keeps its index taken, but a zone that gives
            // this index as a plain number is refused.
            if (j[i].contains("deleted")) category.deleted = Bool(j[i]["deleted"], Child(place, "deleted"));
            model.zoneCategories[category.index] = category;
            // This is the highest index, not the number of entries: categories 2 and 7 give 7.
            model.zoneCategoryCount = std::max(model.zoneCategoryCount, category.index);
        }
    }

    // The built-in parts are added first and the file's parts after them. A null pointer stands
    // for a file without "library" and leaves just the built-in ones.
    void ReadLibrary(const JsonNode* j) {
        model.library.clear();
        for (const LibraryPart& part : builtIns)
            model.AddLibraryPart(part);
        if (j == nullptr) return;
        List(*j, "/library");
        for (std::size_t i = 0; i < j->size(); ++i) {
            std::string place = Child("/library", i);
            const JsonNode& entry = (*j)[i];
            CheckKeys(entry, place, {"guid", "name", "params"});
            LibraryPart part;
            if (!entry.contains("guid")) Fail(place, "needs a \"guid\"");
            std::string guid = Text(entry["guid"], Child(place, "guid"));
            API_Guid parsed = APIGuidFromString(guid.c_str());
            if (parsed == APINULLGuid) Fail(Child(place, "guid"), Quoted(guid) + " is not a GUID");
            // Written from the parsed GUID, so that different spellings of one GUID in files give
            // the same text and the duplicate check below finds them. That check also covers the
            // built-in parts added above.
            part.unId = "{" + GuidText(parsed) + "}";
            if (model.FindLibPart(part.unId) != nullptr)
                Fail(Child(place, "guid"), "library part " + GuidText(parsed) + " is given twice");
            if (entry.contains("name")) part.name = FromUtf8(Text(entry["name"], Child(place, "name")));
            // No part is passed, since these entries are the declarations themselves. There are no
            // declared types to follow and no defaults to add.
            if (entry.contains("params"))
                part.params = ReadParams(entry["params"], Child(place, "params"), nullptr).List();
            model.AddLibraryPart(part);
        }
    }

    // Gives the file's parameters in their order, then the part's remaining ones with their
    // defaults. If a part declares A, B and C and the file gives only B, the result is B, A, C.
    // Without a part only the given values are taken.
    ParamStore ReadParams(const JsonNode& j, const std::string& place, const LibraryPart* part) {
        if (!j.is_object()) Fail(place, "must be an object of parameter values, not " + TypeName(j));
        paramBuilder.Clear(); // a parameter refused before left its part
        for (const auto& [key, value] : j.Members()) {
            const ParamValue* declared = Declared(part, key);
            // The short way for simple values, which needs neither a name copy nor a place. What
            // it does not take goes to ReadParam, which can refuse with the exact place.
            if (ReadSimpleParam(key, value, declared, &paramBuilder)) continue;
            const std::string name(key);
            ParamValue p;
            ReadParam(name, value, declared, &p, Child(place, name));
            paramBuilder.Add(p);
        }
        // The part's other parameters follow with their defaults, as a newly placed label would have them.
        if (part != nullptr)
            for (const ParamValue& d : part->params)
                if (!j.contains(d.name)) paramBuilder.Add(d);
        return paramBuilder.Finish();
    }

    const LibraryPart* FindPart(const JsonNode& ref, const std::string& place) const {
        std::string text = Text(ref, place);
        API_Guid guid = APIGuidFromString(text.c_str());
        for (const LibraryPart& part : model.library) {
            // A text that spells a GUID is compared with GUIDs only and any other text with names
            // only, so a part whose name looks like a GUID cannot be found by that name. Among
            // parts of the same name the first one wins, which puts built-in parts ahead of the
            // file's.
            if (guid != APINULLGuid && APIGuidFromString(part.unId.c_str()) == guid) return &part;
            if (guid == APINULLGuid && part.name == FromUtf8(text)) return &part;
        }
        Fail(place, "no library part " + Quoted(text) +
                        " (the add-on's own parts are there only when it is loaded)");
    }

    // Reads over the defaults already in the model, so members the file leaves out keep their
    // present values.
    void ReadDefaults(const JsonNode& j) {
        CheckKeys(j, "/defaults", {"zone", "label"});
        if (j.contains("zone"))
            ReadElement(j["zone"], "/defaults/zone", API_ZoneID, &model.zoneDefault, true);
        if (j.contains("label"))
            ReadElement(j["label"], "/defaults/label", API_LabelID, &model.labelDefault, true);
    }

    // One item of the file, parsed on its own (it was checked whole before reading began). Valid until
    // the next.
    JsonNode ParseItem(const ProjectChunks::Span& item) {
        simdjson::dom::element element;
        if (itemParser.parse(text.data() + item.first, item.second - item.first).get(element) !=
            simdjson::SUCCESS)
            Fail(std::to_string(item.first), "the item no longer parses"); // checked before: cannot happen
        return JsonNode(element);
    }

    // Each item must be read to its end before the next is parsed, because both use the same
    // parser. The index counts within the list, so places read the same as for a file parsed
    // whole.
    void ReadElementItems(const std::vector<ProjectChunks::Span>& items, const std::string& place) {
        byId.reserve(byId.size() + items.size());
        placeOf.reserve(placeOf.size() + items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            ReadListItem(ParseItem(items[i]), place, i);
    }

    // The way for a file that could not be cut: the items are in the document itself. A value that
    // is not an array is refused here.
    void ReadElements(const JsonNode& j, const std::string& place) {
        List(j, place);
        for (std::size_t i = 0; i < j.size(); ++i)
            ReadListItem(j[i], place, i);
    }

    std::string ItemPlaceText(const API_Guid& guid, const ItemPlace& at) const {
        const char* list = at.type == API_ZoneID ? "/zones" : at.type == API_LabelID ? "/labels" : "/walls";
        std::string place = Child(list, at.index);
        // Find must succeed here, so this may be called only for an element already added to the
        // model. The id is taken from there because placeOf does not store it.
        if (at.named)
            place += " (" + std::string(ElementKind(at.type)) + " " + Quoted(model.Find(guid)->id) + ")";
        return place;
    }

    void ReadListItem(const JsonNode& item, const std::string& place, std::size_t i) {
        API_ElemTypeID type = place == "/zones" ? API_ZoneID : place == "/labels" ? API_LabelID : API_WallID;
        {
            Element element;
            std::string ep = Child(place, i);
            // The id is looked at before the element is read, so that a refusal inside ReadElement
            // can already name it. An id that is not a text is left out here and refused there.
            if (item.is_object() && item.contains("id") && item["id"].is_string())
                ep += " (" + std::string(ElementKind(type)) + " " + Quoted(std::string(item["id"].String())) +
                      ")";
            ReadElement(item, ep, type, &element, false);
            // Checked before the element is added, since afterwards byId would point to the new
            // one. Elements without an id are not compared.
            if (!element.id.empty() && byId.count(element.id)) Fail(ep, "duplicate id " + Quoted(element.id));
            if (element.guid != APINULLGuid)
                if (auto first = placeOf.find(element.guid); first != placeOf.end())
                    Fail(ep, "duplicate GUID " + GuidText(element.guid) + " (also " +
                                 ItemPlaceText(element.guid, first->second) + ")");
            // Noted before the move below, after which the local element's id can no longer be
            // relied on.
            const bool named = !element.id.empty();
            Element& added = model.Add(std::move(element));
            byId[added.id] = added.guid;
            // Keyed by the GUID as it stands after Add, so elements whose file entry has none are
            // recorded as well.
            placeOf.emplace(added.guid, ItemPlace{type, named, i});
        }
    }

    // An index of the project's categories, or {"index": N, "missing": true} for one the project no longer
    // has (its categories were all removed, and the zone keeps its index).
    void ReadZoneCategory(const JsonNode& j, const std::string& place, Element* e) {
        if (j.is_object()) {
            CheckKeys(j, place, {"index", "missing"});
            // Both members are required and "missing" must be true, so {"index": 4, "missing":
            // false} is refused. The index is then taken without looking it up.
            if (!j.contains("index") || !j.contains("missing") ||
                !Bool(j["missing"], Child(place, "missing")))
                Fail(place, "a category the project lacks is {\"index\": N, \"missing\": true}");
            e->category =
                static_cast<API_AttributeIndex>(Integer(j["index"], Child(place, "index"), 1, 1 << 20));
            return;
        }
        e->category = static_cast<API_AttributeIndex>(Integer(j, place, 0, 1 << 20));
        auto found = model.zoneCategories.find(e->category);
        // The index 0 passes without a lookup. Any other must be in the list and not marked
        // deleted.
        if (e->category != 0 && (found == model.zoneCategories.end() || found->second.deleted))
            Fail(place, "zone category " + std::to_string(e->category) + " does not exist");
    }

    // Reads one element of any kind into *e. It first refuses unknown fields, then reads the
    // fields shared by the kinds, and then hands over to the reader for the kind. For a default,
    // *e keeps the values the file does not mention.
    void ReadElement(const JsonNode& j, const std::string& place, API_ElemTypeID type, Element* e,
                     bool isDefault) {
        // Fixed lists, not built per element: a building's worth of elements reads through here.
        static constexpr std::string_view common[] = {"story", "layer", "locked", "params", "id",
                                                      "guid",  "holder", "group", "observed", "links"};
        static constexpr std::string_view zoneKeys[] = {"number",  "name",  "category",  "position",
                                                        "polygon", "pends", "vertexIds", "areas"};
        static constexpr std::string_view labelKeys[] = {"class", "part", "parent", "position", "points"};
        static constexpr std::string_view wallKeys[] = {"begin", "end", "thickness"};
        // Defaults may use only the first four names of the common list, so its order matters. A
        // new field that belongs to identity or team work has to go after "params", or defaults
        // would start to accept it.
        const std::size_t commonCount = isDefault ? 4 : std::size(common); // defaults have no identity
        using Keys = std::span<const std::string_view>;
        const Keys specific = type == API_ZoneID    ? Keys(zoneKeys)
                              : type == API_LabelID ? Keys(labelKeys)
                                                    : Keys(wallKeys);
        if (!j.is_object()) Fail(place, "must be an object, not " + TypeName(j));
        for (const auto& member : j.Members()) {
            bool known = false;
            for (std::size_t k = 0; k < commonCount && !known; ++k)
                known = member.first == common[k];
            for (std::size_t k = 0; k < specific.size() && !known; ++k)
                known = member.first == specific[k];
            if (!known)
                Fail(place,
                     "unknown field " + Quoted(std::string(member.first)) + " for a " + ElementKind(type));
        }
        // List elements start from a blank element. A default is not reset, as its present values
        // are what the file's fields are laid over.
        if (!isDefault) *e = Element();
        e->type = type;
        auto has = [&](const char* key) { return j.contains(key); };
        auto at = [&](const char* key) { return Child(place, key); };
        if (has("id")) {
            // A text as expected needs no place: only a refusal names one.
            const JsonNode id = j["id"];
            e->id = id.is_string() ? std::string(id.String()) : Text(id, at("id"));
            if (e->id.empty()) Fail(at("id"), "must not be empty");
        }
        if (has("guid")) {
            const JsonNode guid = j["guid"];
            std::string text = guid.is_string() ? std::string(guid.String()) : Text(guid, at("guid"));
            e->guid = APIGuidFromString(text.c_str());
            if (e->guid == APINULLGuid) Fail(at("guid"), Quoted(text) + " is not a GUID");
        }
        if (has("story")) {
            e->floor = static_cast<short>(Integer(j["story"], at("story"), -32768, 32767));
            CheckStory(e->floor, at("story"));
        } else if (!isDefault) {
            e->floor = model.currentStory;
        }
        if (has("layer"))
            e->layer = LayerIndex(j["layer"], at("layer"));
        else if (!isDefault && !model.layers.empty() && !model.layers.count(e->layer))
            e->layer = model.layers.begin()->first;
        if (has("locked")) e->locked = Bool(j["locked"], at("locked"));
        if (has("holder")) {
            e->holder = Text(j["holder"], at("holder"));
            // An empty holder is allowed, and "me" counts even when the list of members leaves it
            // out.
            bool member = e->holder.empty() || e->holder == model.team.me;
            for (const std::string& m : model.team.members)
                member = member || m == e->holder;
            if (!member) Fail(at("holder"), Quoted(e->holder) + " is not a team member");
        }
        if (has("group")) {
            std::string name = Text(j["group"], at("group"));
            API_Guid guid = APIGuidFromString(name.c_str());
            // A text that spells a GUID is used as the group itself. Any other text is a name that
            // gets a GUID at its first use: two walls in "core" share one made GUID.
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
        // Labels are left out because ReadLabel has already read their parameters with the library
        // part's declarations. Reading them again without a part would lose the declared types and
        // defaults.
        if (type != API_LabelID && has("params")) e->params = ReadParams(j["params"], at("params"), nullptr);
        if (has("links")) {
            // The note below needs a GUID before the element is in the model. ReadLabel may have
            // made one already for a label's parent, and that one is then kept.
            if (e->guid == APINULLGuid)
                e->guid = model.NewGuid(); // the links are resolved once every element has its GUID
            pendingLinks.push_back({e->guid, List(j["links"], at("links")).dump(), at("links")});
        }
    }

    void ReadZone(const JsonNode& j, const std::string& place, Element* e) {
        auto at = [&](const char* key) { return Child(place, key); };
        if (j.contains("number")) e->number = FromUtf8(Text(j["number"], at("number")));
        if (e->number.size() >= API_UniNumberLen)
            Fail(at("number"), "is longer than " + std::to_string(API_UniNumberLen - 1) + " characters");
        if (j.contains("name")) e->name = FromUtf8(Text(j["name"], at("name")));
        if (e->name.size() >= API_UniLongNameLen)
            Fail(at("name"), "is longer than " + std::to_string(API_UniLongNameLen - 1) + " characters");
        if (j.contains("category")) ReadZoneCategory(j["category"], at("category"), e);
        if (j.contains("position")) e->pos = Point(j["position"], at("position"));
        if (j.contains("polygon")) {
            const std::string polygonPlace = at("polygon");
            const JsonNode& points = List(j["polygon"], polygonPlace);
            e->polygon.clear();
            // One more than the given points, to leave room for the closing point that may be
            // added.
            e->polygon.reserve(points.size() + 1);
            for (std::size_t i = 0; i < points.size(); ++i) {
                const JsonNode point = points[i];
                API_Coord c;
                // PlainPoint takes the usual form without building a place. Anything else goes to
                // Point, which reads it or refuses it with the point's index.
                e->polygon.push_back(PlainPoint(point, &c) ? c : Point(point, Child(polygonPlace, i)));
            }
            // The comparison is exact, so an end point that differs in the last digit counts as
            // another corner, and the outline is closed after it.
            bool closed = !e->polygon.empty() && e->polygon.front().x == e->polygon.back().x &&
                          e->polygon.front().y == e->polygon.back().y;
            // An outline is closed here only without "pends". With them the points are taken as
            // given, because the ends count positions in this list and an added point would shift
            // the total.
            if (!j.contains("pends") && !e->polygon.empty() && !closed)
                e->polygon.push_back(e->polygon.front());
            // Counts the closing point: a triangle given by three corners has four points by now,
            // while two corners make three and are refused.
            if (e->polygon.size() < 4) Fail(at("polygon"), "an outline needs at least three corners");
        }
        // Read after the polygon, whose size is the upper bound. A square with its closing point
        // has five points and takes [0, 5]; with a closed triangular hole after it, nine points
        // and [0, 5, 9].
        if (j.contains("pends")) {
            const JsonNode& ends = List(j["pends"], at("pends"));
            e->pends.clear();
            for (std::size_t i = 0; i < ends.size(); ++i)
                e->pends.push_back(static_cast<Int32>(
                    Integer(ends[i], Child(at("pends"), i), 0, static_cast<long long>(e->polygon.size()))));
            if (e->pends.empty() || e->pends.front() != 0 ||
                e->pends.back() != static_cast<Int32>(e->polygon.size()))
                Fail(at("pends"), "must start with 0 and end with the number of points");
        }
        if (j.contains("vertexIds")) {
            const JsonNode& ids = List(j["vertexIds"], at("vertexIds"));
            e->vertexIds.clear();
            for (std::size_t i = 0; i < ids.size(); ++i)
                e->vertexIds.push_back(
                    static_cast<UInt32>(Integer(ids[i], Child(at("vertexIds"), i), 0, 0xFFFFFFFFll)));
        }
        if (j.contains("areas")) {
            const JsonNode& areas = j["areas"];
            // All five or none: a partly given list is refused, since the missing values could not
            // be told from zeros.
            if (!areas.is_array() || areas.size() != 5)
                Fail(at("areas"), "must be the five areas [area0, area1, area2, area3, area4]");
            for (std::size_t i = 0; i < 5; ++i)
                e->areas[i] = Number(areas[i], Child(at("areas"), i));
            // Marks the areas as taken from the file, in contrast to those derived from the
            // outline below.
            e->areasGiven = true;
        } else if (!e->polygon.empty()) {
            // Runs after the outline and its ends are complete. Without ends the whole point list
            // is treated as a single outline.
            e->areas = e->pends.empty() ? DeriveZoneAreas(e->polygon) : DeriveZoneAreas(e->polygon, e->pends);
        }
    }

    void ReadLabel(const JsonNode& j, const std::string& place, Element* e) {
        auto at = [&](const char* key) { return Child(place, key); };
        if (j.contains("class")) {
            std::string c = Text(j["class"], at("class"));
            if (c != "symbol" && c != "text") Fail(at("class"), "must be \"symbol\" or \"text\"");
            e->labelClass = c == "text" ? APILblClass_Text : APILblClass_Symbol;
        }
        // The part comes from the file or, failing that, from the index the element already holds,
        // as a default can. It stays null if neither gives one.
        const LibraryPart* part = nullptr;
        if (j.contains("part")) {
            part = FindPart(j["part"], at("part"));
            e->libInd = part->index;
        } else if (e->libInd != 0) {
            part = model.LibPartByIndex(e->libInd);
        }
        // The part has to be known by now, as its declarations give bare values their types. If
        // the file names a part but no parameters, the part's own are copied; if it names neither,
        // the element's present parameters stay.
        if (j.contains("params"))
            e->params = ReadParams(j["params"], at("params"), part);
        else if (part != nullptr && j.contains("part"))
            e->params = part->params;
        if (j.contains("position") && j.contains("points"))
            Fail(place, "gives both \"position\" and \"points\"");
        // A single position places all three points of the label at the same spot. "points" gives
        // them separately, which is why the two may not appear together.
        if (j.contains("position")) e->begC = e->midC = e->endC = Point(j["position"], at("position"));
        if (j.contains("points")) {
            const JsonNode& points = j["points"];
            if (!points.is_array() || points.size() != 3)
                Fail(at("points"), "must be the three placement points [begin, middle, end]");
            e->begC = Point(points[0], Child(at("points"), 0));
            e->midC = Point(points[1], Child(at("points"), 1));
            e->endC = Point(points[2], Child(at("points"), 2));
        }
        // The parent may come later in the file or be a wall, and walls are read last. So the
        // reference is noted as text under the label's GUID, which is made now if the file gave
        // none.
        if (j.contains("parent"))
            pendingParents.push_back({e->guid == APINULLGuid ? (e->guid = model.NewGuid()) : e->guid,
                                      j["parent"].dump(), at("parent")});
    }

    void ReadWall(const JsonNode& j, const std::string& place, Element* e) {
        auto at = [&](const char* key) { return Child(place, key); };
        if (j.contains("begin")) e->wallBeg = Point(j["begin"], at("begin"));
        if (j.contains("end")) e->wallEnd = Point(j["end"], at("end"));
        if (j.contains("thickness")) e->thickness = Number(j["thickness"], at("thickness"));
    }

    // Ids are tried before GUIDs, so an element whose id is spelled like another's GUID wins. A
    // GUID counts only if a living element of the model has it.
    API_Guid Resolve(const JsonNode& ref, const std::string& place) {
        std::string text = Text(ref, place);
        auto found = byId.find(text);
        if (found != byId.end()) return found->second;
        API_Guid guid = APIGuidFromString(text.c_str());
        if (guid != APINULLGuid && model.FindAlive(guid) != nullptr) return guid;
        Fail(place, "refers to a missing element " + Quoted(text));
    }

    // Runs once the lists are complete. Every note holds JSON text that is parsed again with
    // itemParser, which is free by now as no item is being read.
    void ResolveReferences() {
        auto parse = [&](const std::string& json) {
            simdjson::dom::element element;
            // A text that fails to parse becomes a null node.
            if (itemParser.parse(json).get(element) != simdjson::SUCCESS) return JsonNode();
            return JsonNode(element);
        };
        for (const PendingParent& p : pendingParents) {
            API_Guid parent = Resolve(parse(p.ref), p.place);
            // The parent can be of any kind, but not the label itself.
            if (parent == p.label) Fail(p.place, "a label cannot be attached to itself");
            Element& label = *model.FindAlive(p.label);
            label.parent = parent;
            // The parent's kind is copied next to its GUID, so it can only be set now that the
            // parent is in the model.
            label.parentType = model.FindAlive(parent)->type;
        }
        for (const PendingLinks& pending : pendingLinks) {
            Element& from = model.Edit(pending.from); // marks its links for the reverse-link index
            // These nodes last until the next parse call. The loop below uses them without parsing
            // anything else, and it has to stay that way.
            const JsonNode links = parse(pending.links);
            for (std::size_t i = 0; i < links.size(); ++i) {
                const JsonNode& link = links[i];
                std::string place = Child(pending.place, i);
                // A link given as a plain reference, or as an object without "flags", keeps flags
                // of 0.
                Link made{APINULLGuid, 0};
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
                // Compares targets only, so a second link to the same element is refused even when
                // its flags differ.
                for (const Link& existing : from.links)
                    if (existing.to == made.to)
                        Fail(place, "the link to " +
                                        Quoted(Text(link.is_object() ? link["to"] : link, place)) +
                                        " is given twice");
                from.links.push_back(made);
            }
        }
    }

    std::optional<PreferencesRecord> ReadPreferences(const JsonNode& j) {
        CheckKeys(j, "/preferences", {"version", "size", "platformSign", "bytes"});
        PreferencesRecord prefs;
        if (!j.contains("version")) Fail("/preferences", "needs a \"version\"");
        prefs.version =
            static_cast<Int32>(Integer(j["version"], "/preferences/version", -2147483648ll, 2147483647ll));
        if (j.contains("platformSign")) {
            const JsonNode& sign = j["platformSign"];
            if (sign.is_string()) {
                std::string s(sign.String());
                if (s.size() != 2)
                    Fail("/preferences/platformSign", "must be two letters such as \"mm\", or a number");
                // The first letter becomes the high byte: "mm" is 0x6D twice and gives 0x6D6D. The
                // casts to unsigned char keep a byte of 0x80 or more from spreading its sign into
                // the upper bits.
                prefs.platformSign = static_cast<UInt16>((static_cast<unsigned char>(s[0]) << 8) |
                                                         static_cast<unsigned char>(s[1]));
            } else {
                prefs.platformSign =
                    static_cast<UInt16>(Integer(sign, "/preferences/platformSign", 0, 0xFFFF));
            }
        }
        std::string hex = j.contains("bytes") ? Text(j["bytes"], "/preferences/bytes") : std::string();
        std::string digits;
        // Spaces are dropped wherever they stand, so "0A FF" and "0AFF" give the same two bytes.
        for (char c : hex)
            if (c != ' ') digits.push_back(c);
        if (!BytesFromHex(digits, &prefs.bytes)) Fail("/preferences/bytes", "must be pairs of hexadecimal digits");
        // The size is only a cross-check and may be left out. It is compared after the bytes are
        // decoded: a size of 4 with "0A FF" is refused, because only 2 bytes are there.
        if (j.contains("size") &&
            Integer(j["size"], "/preferences/size", 0, 1 << 20) != static_cast<long long>(prefs.bytes.size()))
            Fail("/preferences/size",
                 "contradicts the " + std::to_string(prefs.bytes.size()) + " bytes given");
        return prefs;
    }
};

} // namespace

// Writes the value out as text and parses it again, so that scripts go through the same ReadParam
// as project files and get the same refusals. A Problem thrown there is caught here and returned
// as text.
bool ParamFromJson(const std::string& name, const Json& value, const ParamValue* declared, ParamValue* out,
                   std::string* problem) {
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    // Malformed UTF-8 in a script's text reads as U+FFFD, as everywhere else in the host.
    if (parser.parse(value.dump(-1, ' ', false, Json::error_handler_t::replace)).get(element) !=
        simdjson::SUCCESS) {
        *problem = "not a value a project file can hold";
        return false;
    }
    try {
        // The place is empty because a script's value stands in no file. A problem deeper inside
        // the value can still bring a place of its own, which is then put in front.
        ReadParam(name, JsonNode(element), declared, out, "");
        return true;
    } catch (const Problem& p) {
        *problem = p.place.empty() ? p.what : p.place + ": " + p.what;
        return false;
    }
}

namespace {

// The JSON library's own account of malformed text, with the line: only read when the fast parser refused
// the text, so that messages stay as they have always been. Empty when the library takes the text (then
// *normal holds it written again in the plain form the fast parser takes, such as numbers too long for a
// 64-bit integer).
std::string MalformedJson(const std::string& text, const std::string& fileName, std::string* normal) {
    // The library works as a second opinion here. Either it throws and its message becomes the
    // refusal, or it accepts the text and its rewritten form is returned through *normal.
    try {
        *normal = Json::parse(text).dump();
        return std::string();
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        auto at = what.find("parse error");
        // The library counts bytes from 1, so one is taken off to get an offset; 0 is left alone
        // to avoid wrapping round. The message is cut to begin at "parse error", without the
        // bracketed exception name.
        return fileName + ":" + LineOfOffset(text, e.byte == 0 ? 0 : e.byte - 1) +
               ": invalid JSON: " + (at == std::string::npos ? what : what.substr(at));
    } catch (const Json::exception& e) { // a number out of range
        std::string what = e.what();
        auto at = what.find(']');
        // This exception carries no byte position, so the offset is worked out from the text.
        // Adding 2 skips the bracket and the space after it, which leaves only the message, such
        // as one on the overflowing number 1e999.
        return fileName + ":" + LineOfOffset(text, ErrorOffset(text)) +
               ": invalid JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
    }
}

} // namespace

namespace {

// An item's "guid" and "group", when they are texts that spell GUIDs.
void NoteItemGuids(const JsonNode& item, std::vector<API_Guid>* guids) {
    if (!item.is_object()) return;
    // The lookup gives the last member of a name, the same one the reader takes later. A group
    // given as a plain name spells no GUID and is passed over.
    for (const char* key : {"guid", "group"}) {
        const JsonNode value = item[key];
        if (!value.is_string()) continue;
        const std::string text(value.String());
        const API_Guid guid = APIGuidFromString(text.c_str());
        if (guid != APINULLGuid) guids->push_back(guid);
    }
}

// Parses the file for reading: cut into its frame and items when it can be (every item checked here, so
// that malformed text anywhere is refused before anything is read, as a whole parse would), else whole.
// Empty on success, else the refusal.
std::string ParseForReading(const std::string& text, const std::string& fileName,
                            simdjson::dom::parser& parser, simdjson::dom::parser& itemParser,
                            ProjectChunks* chunks, bool* cut, simdjson::dom::element* root) {
    // Refused before any parser sees it: the JSON library's account of a malformed file recurses per level.
    // A text the cut walked whole and whose pieces all parse has its depth already; any other is walked
    // for it (a malformed word can hide brackets from the cut).
    *cut = CutProject(text, chunks);
    // The cut has already measured the nesting, so a second walk over a large text is saved when
    // its figure is within the limit.
    const bool depthKnown = *cut && chunks->depth <= JsonNestingLimit;
    if (!depthKnown)
        if (std::string deep = JsonNestingProblem(text); !deep.empty()) {
            *cut = false;
            *chunks = ProjectChunks();
            return fileName + ":" + deep;
        }
    if (*cut) {
        // The frame and the items need separate parsers: *root must outlive all the item parses,
        // and a parser's next parse invalidates what it returned before.
        bool sound = parser.parse(chunks->frame).get(*root) == simdjson::SUCCESS;
        for (std::size_t i = 0; sound && i < chunks->allItems.size(); ++i) {
            const ProjectChunks::Span& item = chunks->allItems[i];
            simdjson::dom::element element;
            sound = itemParser.parse(text.data() + item.first, item.second - item.first).get(element) ==
                    simdjson::SUCCESS;
            if (sound) NoteItemGuids(JsonNode(element), &chunks->itemGuids);
        }
        // Leaves *cut true and the chunks filled, which tells the caller to read the lists from
        // the items.
        if (sound) return std::string();
        *cut = false;
        *chunks = ProjectChunks();
        // The depth from the cut counted only as long as every piece parsed. Since one did not,
        // the walk skipped above is made up for here, before the recursive library may see the
        // text.
        if (depthKnown)
            if (std::string deep = JsonNestingProblem(text); !deep.empty()) return fileName + ":" + deep;
    }
    if (parser.parse(text).get(*root) == simdjson::SUCCESS) return std::string();
    std::string normal;
    std::string refusal = MalformedJson(text, fileName, &normal);
    if (!refusal.empty()) return refusal;
    // Only reached when the library takes a text that the fast parser refused. An integer of 25
    // digits, for instance, comes back from the library as a floating-point number. The string may
    // go out of scope afterwards, since simdjson's DOM keeps its own copy of what it needs.
    if (auto err = parser.parse(normal).get(*root); err != simdjson::SUCCESS)
        return fileName + ":1: invalid JSON: " + simdjson::error_message(err);
    return std::string();
}

} // namespace

// On success *error is empty and the result has a model. On a refusal the model pointer is null,
// and the half-filled model is dropped on return.
LoadedProject ParseProject(const std::string& text, const std::string& fileName,
                           const std::vector<LibraryPart>& builtInParts, std::string* error) {
    LoadedProject result;
    // Both parsers own the memory behind the nodes they hand out, so they are declared here,
    // outside the try block, and outlive the Reader.
    simdjson::dom::parser parser;
    simdjson::dom::parser itemParser;
    ProjectChunks chunks;
    bool cut = false;
    simdjson::dom::element root;
    *error = ParseForReading(text, fileName, parser, itemParser, &chunks, &cut, &root);
    if (!error->empty()) return result;
    auto model = std::make_unique<Model>();
    try {
        // Passing null when the text was not cut makes the Reader take the lists from the document
        // instead.
        Reader reader(*model, builtInParts, text, cut ? &chunks : nullptr, itemParser);
        reader.Read(JsonNode(root), &result);
    } catch (const Problem& p) {
        *error = fileName + ":" + p.place + ": " + p.what;
        // The preferences are read before the area profiles, so they may already be filled in when
        // a later check fails. Clearing them leaves nothing of a refused file in the result.
        result.preferences.reset();
        return result;
    }
    // The reservations matter only while GUIDs are still being made for this file's elements, and
    // by now all of them have one.
    model->ForgetReservedGuids();
    result.model = std::move(model);
    return result;
}

LoadedProject LoadProjectFile(const std::string& path, const std::vector<LibraryPart>& builtInParts,
                              std::string* error) {
    // Opened as binary so that the text holds the file's bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open the project file";
        return {};
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The path doubles as the file name at the start of each refusal.
    LoadedProject loaded = ParseProject(buffer.str(), path, builtInParts, error);
    // The project's own profile files travel with it: named relative to the project file.
    if (loaded.model) loaded.model->areaProfileFolder = std::filesystem::path(path).parent_path().string();
    return loaded;
}

} // namespace Headless
