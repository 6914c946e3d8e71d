// Subjects.cpp - the JSON and the readable text of everything a script can show, dump or expect.
#include "Subjects.hpp"

#include "BcfImport.hpp"
#include "ElementQueries.hpp"
#include "Host.hpp"
#include "MemoryHandles.hpp"
#include "NumberText.hpp"
#include "StampDrawing.hpp"
#include "TextFormat.hpp"

namespace Headless {

namespace {

// Turns a subject's name, such as "palette", "alert:3" or an element query, into JSON, and that
// JSON into readable text. SubjectJson picks a builder by name and hands names it does not know to
// the element lookup. SubjectText goes mostly by the shape of the value, with the palette as the
// exception. The builders read the Host as it is at the moment of the call and store nothing; the
// event limit and the handle baseline come in through SubjectContext.
const PanelState* RegisteredPalette() {
    Host& host = Host::Get();
    for (const PaletteRegistration& registration : host.registry.palettes)
        if (PanelState* panel = host.toolkit.FindPalette(registration.guid)) return panel;
    return nullptr;
}

// Without a built panel the result still has built and visible (both false) and an empty lists,
// but neither itemsEnabled nor panel, so a reader must test built before using those two.
Json PaletteJson() {
    Json out = Json::object();
    const PanelState* panel = RegisteredPalette();
    out["built"] = panel != nullptr;
    out["visible"] = panel != nullptr && panel->visible;
    Json lists = Json::object();
    if (panel != nullptr) {
        for (const ItemState& item : panel->items) {
            // List boxes alone are kept here, under their item id as text because JSON keys are
            // strings: item 4 becomes lists["4"].
            if (item.kind == "listbox") lists[std::to_string(item.id)] = ListRowsJson(item.rows);
        }
        out["itemsEnabled"] = panel->itemsEnabled;
        out["panel"] = Host::Get().toolkit.Describe(*panel);
    }
    out["lists"] = lists;
    return out;
}

} // namespace

// Merges two host tables by id: registered menus first, then item flags, which may belong to a
// menu already entered or to an id of their own.
Json MenuPicture() {
    Host& host = Host::Get();
    Json out = Json::object();
    for (const MenuRegistration& menu : host.registry.menus) {
        // Stands when the resources have no string list for the menu, or an empty one: menu 7 then
        // reads "command 7".
        std::string text = "command " + std::to_string(menu.menuResId);
        auto strings = host.resources.stringLists.find(menu.menuResId);
        if (strings != host.resources.stringLists.end() && !strings->second.empty())
            text = ToUtf8(strings->second.front());
        out[std::to_string(menu.menuResId)] = Json{{"registered", true}, {"text", text}};
    }
    for (const auto& [id, flags] : host.registry.menuItemFlags) {
        // Indexing creates an empty entry when the id has flags but no registered menu. Such an
        // entry is marked registered false and gets flags and checked, but no text.
        Json& entry = out[std::to_string(id)];
        if (!entry.contains("registered")) entry["registered"] = false;
        entry["flags"] = flags;
        entry["checked"] = (flags & API_MenuItemChecked) != 0;
    }
    return out;
}

namespace {

Json PreferencesJson() {
    const PreferencesStore& store = Host::Get().preferences;
    const PreferencesRecord& prefs = store;
    // With nothing stored the answer is present false alone, so that the record's fields are not
    // taken for saved values.
    if (!store.present) return Json{{"present", false}};
    // Built through ProjectToJson so that the preferences have the same form here as inside the
    // "model" subject.
    Json out = ProjectToJson(Host::Get().model(), &prefs)["preferences"];
    out["present"] = true;
    return out;
}

// An empty kind takes every kind, and a negative alertId turns the id filter off. Given an id,
// events whose data has no "id" are passed over.
Json EventsJson(const std::string& kind, const SubjectContext& context, long long alertId) {
    Json out = Json::array();
    const auto& events = Host::Get().transcript.Events();
    // eventsBefore is a count that cuts off later events: with 5, events 0 to 4 are considered.
    // The second test guards against a limit beyond the list.
    for (std::size_t i = 0; i < context.eventsBefore && i < events.size(); ++i) {
        const Event& e = events[i];
        if (!kind.empty() && e.kind != kind) continue;
        if (alertId >= 0 && !(e.data.contains("id") && e.data["id"] == alertId)) continue;
        // The form depends on kind: without one, strings such as "info: rendered"; with one, the
        // events' data. SubjectText relies on this to print the transcript as lines.
        out.push_back(kind.empty() ? Json(e.kind + ": " + e.text) : e.data);
    }
    return out;
}

Json ElementsJson(const std::vector<API_Guid>& guids) {
    const Model& model = Host::Get().model();
    Json out = Json::array();
    // Find's result is dereferenced unchecked, so the guids must have just been resolved against
    // this same model.
    for (const API_Guid& guid : guids)
        out.push_back(ElementToJson(model, *model.Find(guid)));
    return out;
}

// Reads the element's JSON with defaults for missing fields, so a sparse object still gives a
// line: one without type or story starts with "element" and says story 0. Optional parts appear
// when their key is there.
std::string ElementLine(const Json& e) {
    std::string text = e.value("type", std::string("element")) + " " + e.value("id", std::string()) + " {" +
                       e.value("guid", std::string()) + "} story " + std::to_string(e.value("story", 0));
    if (e.value("deleted", false)) text += " (deleted)";
    if (e.value("locked", false)) text += " locked";
    if (e.value("observed", false)) text += " observed";
    if (e.contains("holder")) text += " held by " + e["holder"].get<std::string>();
    if (e.value("type", std::string()) == "zone")
        text += " number \"" + e.value("number", std::string()) + "\" \"" + e.value("name", std::string()) +
                "\" category " + std::to_string(e.value("category", 0));
    if (e.contains("part")) text += " part " + e["part"].get<std::string>();
    if (e.contains("parent")) text += " on " + e["parent"].get<std::string>();
    if (e.contains("areas")) text += "\n  areas " + e["areas"].dump();
    if (e.contains("links") && !e["links"].empty()) {
        text += "\n  links:";
        for (const Json& link : e["links"])
            text += " " + (link.is_string() ? link.get<std::string>() : link.dump());
    }
    if (e.contains("params"))
        for (auto it = e["params"].begin(); it != e["params"].end(); ++it)
            text += "\n  " + it.key() + " = " + it.value().dump();
    // What the stamp draws, read from its parameters as the stamp part reads them.
    const Model& model = Host::Get().model();
    // The drawing comes from the live model and not from the JSON. If the guid no longer names an
    // element, or names one that is no stamp label, the "shows" part is left out.
    API_Guid guid = APIGuidFromString(e.value("guid", std::string()).c_str());
    if (const Element* element = model.Find(guid); element != nullptr && IsStampLabel(model, *element)) {
        StampDrawing drawing = DrawStamp(element->params);
        text += "\n  shows: \"" + ToUtf8(drawing.topId) + "\"";
        for (const StampLine& line : drawing.lines)
            text += " | " + ToUtf8(line.text) + " " + line.shown;
        if (drawing.total) text += " | " + ToUtf8(drawing.total->text) + " " + drawing.total->shown;
    }
    return text;
}

} // namespace

// Returns false with *problem for a malformed alert id or a failed element lookup; *out is then
// not assigned.
bool SubjectJson(const std::string& subject, const SubjectContext& context, Json* out, std::string* problem) {
    Host& host = Host::Get();
    Model& model = host.model();
    if (subject == "model") {
        const PreferencesStore& store = host.preferences;
        const PreferencesRecord& prefs = store;
        *out = ProjectToJson(model, store.present ? &prefs : nullptr);
    } else if (subject == "palette") {
        *out = PaletteJson();
    } else if (subject == "menu") {
        *out = MenuPicture();
    } else if (subject == "prefs") {
        *out = PreferencesJson();
    } else if (subject == "report") {
        *out = host.reportLines;
    } else if (subject == "debug") {
        *out = host.debugLines;
    } else if (subject == "handles") {
        *out = Json{{"live", LiveHandleCount()},
                    {"sinceStart", LiveHandleCount() - context.handleBaseline},
                    {"locations", LiveLocationCount()}};
    } else if (subject == "undo") {
        *out = Json{{"undo", model.UndoNames()}, {"redo", model.RedoNames()}};
    } else if (subject == "transcript") {
        *out = EventsJson("", context, -1);
    } else if (subject == "alerts" || subject == "dialogs" || subject == "notifications") {
        *out = EventsJson(subject == "alerts"    ? "alert"
                          : subject == "dialogs" ? "dialog"
                                                 : "notify",
                          context, -1);
    } else if (subject.rfind("alert:", 0) == 0) {
        long long id = 0;
        // The prefix "alert:" is 6 characters long, so "alert:12" leaves "12" to be read as the
        // id.
        if (!ParseInt(subject.substr(6), &id)) {
            *problem = "\"" + subject + "\": an alert id is a number";
            return false;
        }
        *out = EventsJson("alert", context, id);
    } else if (subject == "bcf") {
        *out = PlacedTopicsJson(model);
    } else if (subject == "story") {
        *out = model.currentStory;
    } else if (subject == "stories" || subject == "layers" || subject == "zoneCategories" ||
               subject == "library" || subject == "teamwork") {
        *out = ProjectToJson(model, nullptr)[subject];
    } else {
        // Any other name is left to ResolveElements, which must give at least one guid on success,
        // as guids[0] is used. A query yields an array even for a single hit, whereas a plain name
        // or a "stamp:" subject yields one object, made from the first guid.
        std::vector<API_Guid> guids;
        if (!ResolveElements(model, subject, true, &guids, problem)) return false;
        *out = IsQuery(subject) && subject.rfind("stamp:", 0) != 0
                   ? ElementsJson(guids)
                   : ElementToJson(model, *model.Find(guids[0]));
    }
    return true;
}

// The order of the tests matters: palette, one element, an array of elements, an array of strings,
// and indented JSON for whatever is left, such as the data of alerts.
std::string SubjectText(const std::string& subject, const Json& value) {
    if (subject == "palette") {
        // The value is ignored here and the panel drawn as it stands now, so the text can be newer
        // than JSON taken earlier.
        const PanelState* panel = RegisteredPalette();
        return panel == nullptr ? "the palette is not built" : Host::Get().toolkit.Render(*panel);
    }
    if (value.is_object() && value.contains("type") && value.contains("guid")) return ElementLine(value);
    // The first entry decides for the whole array, which holds because ElementsJson builds its
    // entries in one way. Checking for an empty array first keeps value[0] valid.
    if (value.is_array() && !value.empty() && value[0].is_object() && value[0].contains("guid")) {
        std::string text = std::to_string(value.size()) + " element(s)";
        for (const Json& e : value)
            text += "\n" + ElementLine(e);
        return text;
    }
    // Empty arrays of every subject but the palette end up here, so a query without hits reads "0
    // line(s)". Otherwise each entry has to be a string, or get throws.
    if (value.is_array() && (value.empty() || value[0].is_string())) {
        std::string text = subject + ": " + std::to_string(value.size()) + " line(s)";
        for (const Json& line : value)
            text += "\n  " + line.get<std::string>();
        return text;
    }
    return subject + ": " + value.dump(2);
}

} // namespace Headless
