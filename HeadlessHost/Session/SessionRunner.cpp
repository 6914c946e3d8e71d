// SessionRunner.cpp - the session runner: every script action, from opening a project to expectations.
#include "SessionRunner.hpp"

#include "ElementQueries.hpp"
#include "Host.hpp"
#include "HostServices.hpp"
#include "MemoryHandles.hpp"
#include "NumberText.hpp"
#include "ProjectFile.hpp"
#include "Render.hpp"
#include "Subjects.hpp"
#include "TextFormat.hpp"
#include "UserActions.hpp"

#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace Headless {

namespace {

using Tokens = std::vector<Token>;

Host& H() {
    return Host::Get();
}

std::vector<std::string> Texts(Tokens::const_iterator begin, Tokens::const_iterator end) {
    std::vector<std::string> out;
    for (auto it = begin; it != end; ++it)
        out.push_back(it->text);
    return out;
}

bool Num(const std::string& text, double* value) {
    return ParseNumber(text, value);
}

long long Int(const Token& t) {
    long long value = 0;
    ParseInt(t.text, &value);
    return value;
}

// "x,y"
bool ParsePoint(const std::string& text, API_Coord* point) {
    auto comma = text.find(',');
    return comma != std::string::npos && Num(text.substr(0, comma), &point->x) &&
           Num(text.substr(comma + 1), &point->y);
}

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
        try {
            *out = Json::parse(value);
            return true;
        } catch (const std::exception&) {
            *problem = "\"" + value + "\" is not a JSON value";
            return false;
        }
    }
    double number = 0;
    if (!quoted && Num(value, &number) && std::isfinite(number))
        *out = number;
    else
        *out = value;
    return true;
}

ParamValue* FindParamRecord(Element& e, const std::string& name) {
    for (ParamValue& p : e.params)
        if (p.name == name) return &p;
    return nullptr;
}

std::string TopParamName(const Model& model, const Element& e) {
    return e.type == API_ZoneID                              ? "stApartmentId"
           : IsStampLabel(model, e) || e.type == API_LabelID ? "fc_apartmentId"
                                                             : "";
}

bool SetParam(const Model& model, Element& e, const std::string& name, const std::string& value, bool quoted,
              std::string* problem) {
    ParamValue* existing = FindParamRecord(e, name);
    const ParamValue* declared = existing;
    if (declared == nullptr && e.type == API_LabelID)
        for (const LibraryPart& part : model.library)
            if (part.index == e.libInd)
                for (const ParamValue& d : part.params)
                    if (d.name == name) declared = &d;
    Json json;
    if (!ValueJson(value, quoted, &json, problem)) return false;
    // A TOP ID such as 12 is still a text when the parameter is one.
    if (json.is_number() &&
        (declared == nullptr ? name == "stApartmentId" || name == "fc_apartmentId"
                             : declared->type == APIParT_CString && declared->typeMod != API_ParArray))
        json = value;
    ParamValue p;
    if (!ParamFromJson(name, json, declared, &p, problem)) {
        *problem = name + ": " + *problem;
        return false;
    }
    if (existing != nullptr)
        *existing = p;
    else
        e.params.push_back(p);
    return true;
}

bool StoryExists(const Model& model, long long index) {
    for (const Story& s : model.stories)
        if (s.index == index) return true;
    return false;
}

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

// One key=value on an element (set, place, arrive); false and *problem when the key or value is wrong.
bool Assign(Model& model, Element& e, const std::string& key, const std::string& value, bool quoted,
            std::string* problem) {
    double number = 0;
    long long integer = 0;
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
        return SetParam(model, e, name, value, true, problem);
    }
    if (e.type == API_ZoneID) {
        if (key == "number" || key == "name") {
            std::u16string text = FromUtf8(value);
            if (text.size() >= (key == "number" ? API_UniNumberLen : API_UniLongNameLen)) {
                *problem = key + " is too long";
                return false;
            }
            (key == "number" ? e.number : e.name) = text;
            return true;
        }
        if (key == "category") {
            auto found = model.zoneCategories.end();
            if (!ParseInt(value, &integer) ||
                (integer != 0 && ((found = model.zoneCategories.find(static_cast<API_AttributeIndex>(
                                       integer))) == model.zoneCategories.end() ||
                                  found->second.deleted))) {
                *problem = "zone category " + value + " does not exist";
                return false;
            }
            e.category = static_cast<API_AttributeIndex>(integer);
            return true;
        }
        if (key.size() == 5 && key.rfind("area", 0) == 0 && key[4] >= '0' && key[4] <= '4') {
            // The other four keep their values, derived from the outline until now or given.
            if (!Num(value, &number)) {
                *problem = key + " must be a number";
                return false;
            }
            e.areas[static_cast<std::size_t>(key[4] - '0')] = number;
            e.areasGiven = true;
            return true;
        }
        if (key == "areas") {
            auto parts = Split(value, ',');
            if (parts.size() != 5) {
                *problem = "areas are five numbers: area0,area1,area2,area3,area4";
                return false;
            }
            for (std::size_t i = 0; i < 5; ++i)
                if (!Num(parts[i], &e.areas[i])) {
                    *problem = "areas: \"" + parts[i] + "\" is not a number";
                    return false;
                }
            e.areasGiven = true;
            return true;
        }
        if (key == "position") {
            if (!ParsePoint(value, &e.pos)) {
                *problem = "position is x,y";
                return false;
            }
            return true;
        }
        if (key == "polygon") {
            e.polygon.clear();
            e.pends.clear();
            e.vertexIds.clear();
            for (const std::string& point : Split(value, ';')) {
                API_Coord c{};
                if (!ParsePoint(point, &c)) {
                    *problem = "polygon is x,y;x,y;... (\"" + point + "\" is not a point)";
                    return false;
                }
                e.polygon.push_back(c);
            }
            if (e.polygon.front().x != e.polygon.back().x || e.polygon.front().y != e.polygon.back().y)
                e.polygon.push_back(e.polygon.front());
            if (e.polygon.size() < 4) {
                *problem = "an outline needs at least three corners";
                return false;
            }
            if (!e.areasGiven) e.areas = DeriveZoneAreas(e.polygon);
            return true;
        }
    }
    if (e.type == API_LabelID) {
        if (key == "part") {
            const LibraryPart* part = FindLibraryPart(model, value);
            if (part == nullptr) {
                *problem = "no library part \"" + value + "\"";
                return false;
            }
            e.libInd = part->index;
            e.labelClass = APILblClass_Symbol;
            e.params = part->params; // a label takes the new part's parameters, as with the label tool
            return true;
        }
        if (key == "class") {
            if (value != "symbol" && value != "text") {
                *problem = "class is symbol or text";
                return false;
            }
            e.labelClass = value == "text" ? APILblClass_Text : APILblClass_Symbol;
            return true;
        }
        if (key == "at") {
            if (!ParsePoint(value, &e.begC)) {
                *problem = "at is x,y";
                return false;
            }
            e.midC = e.endC = e.begC;
            return true;
        }
    }
    return SetParam(model, e, key, value, quoted, problem);
}

bool ApplyAssignments(Model& model, Element& e, const Tokens& tokens, std::size_t from,
                      const std::vector<std::string>& skip, std::string* problem) {
    for (std::size_t i = from; i < tokens.size(); ++i) {
        std::string key, value;
        SplitAssignment(tokens[i], &key, &value);
        bool skipped = false;
        for (const std::string& s : skip)
            skipped = skipped || key == s;
        if (!skipped && !Assign(model, e, key, value, tokens[i].Quoted(), problem)) return false;
    }
    return true;
}

// The value of one key among the assignments, or empty.
std::string Option(const Tokens& tokens, std::size_t from, const std::string& wanted, bool* given = nullptr) {
    for (std::size_t i = from; i < tokens.size(); ++i) {
        std::string key, value;
        if (SplitAssignment(tokens[i], &key, &value) && key == wanted) {
            if (given != nullptr) *given = true;
            return value;
        }
    }
    if (given != nullptr) *given = false;
    return {};
}

const PanelState* ThePalette(std::string* problem) {
    for (const PaletteRegistration& registration : H().registry.palettes)
        if (const PanelState* panel = H().toolkit.FindPalette(registration.guid)) return panel;
    *problem = H().registry.palettes.empty() ? "no palette is registered" : "the palette is not built yet";
    return nullptr;
}

bool Compare(const Json& found, const std::string& op, const Json& wanted) {
    if (op == "exists") return true;
    if (op == "contains") {
        // A text holds the wanted text; a list or an object holds it at any depth (palette rows are lists).
        std::string text = wanted.is_string() ? wanted.get<std::string>() : wanted.dump();
        if (found.is_string()) return found.get<std::string>().find(text) != std::string::npos;
        if (found.is_object() && found.contains(text)) return true;
        if (found.is_array() || found.is_object())
            for (const Json& item : found)
                if (item == wanted || Compare(item, op, wanted) ||
                    (item.is_number() && wanted.is_number() && item.get<double>() == wanted.get<double>()))
                    return true;
        return false;
    }
    if (found.is_number() && wanted.is_number()) {
        double a = found.get<double>(), b = wanted.get<double>();
        bool equal = a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
        if (op == "==") return equal;
        if (op == "!=") return !equal;
        if (op == "<") return a < b && !equal;
        if (op == "<=") return a <= b || equal;
        if (op == ">") return a > b && !equal;
        if (op == ">=") return a >= b || equal;
    }
    if (op == "==") return found == wanted;
    if (op == "!=") return found != wanted;
    if (found.is_string() && wanted.is_string()) {
        int c = found.get<std::string>().compare(wanted.get<std::string>());
        return op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0;
    }
    return false;
}

Json LiteralJson(const Token& t) {
    if (t.Quoted()) return t.text;
    if (t.text == "true" || t.text == "false") return t.text == "true";
    if (t.text == "null") return nullptr;
    Json value;
    std::string ignored;
    ValueJson(t.text, false, &value, &ignored);
    return value;
}

// The subject, then its pointer and "count" when given; *next: the index after them.
bool LookAt(const Tokens& args, const SubjectContext& context, Json* value, std::size_t* next, bool* missing,
            std::string* problem) {
    if (!SubjectJson(args[0].text, context, value, problem)) return false;
    std::size_t i = 1;
    *missing = false;
    if (i < args.size() && !args[i].Quoted() && args[i].text[0] == '/') {
        try {
            Json::json_pointer pointer(args[i].text);
            if (value->contains(pointer)) {
                Json inner = (*value)[pointer];
                *value = inner;
            } else {
                *missing = true;
                *value = nullptr;
            }
        } catch (const std::exception& e) {
            *problem = "\"" + args[i].text + "\" is not a JSON pointer";
            return false;
        }
        ++i;
    }
    if (i < args.size() && !args[i].Quoted() && args[i].text == "count") {
        *value = value->is_array() || value->is_object() ? Json(value->size())
                 : value->is_string()                    ? Json(value->get<std::string>().size())
                                                         : Json(0);
        *missing = false;
        ++i;
    }
    *next = i;
    return true;
}

std::string Hex(GSErrCode code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

} // namespace

std::string DefaultBundlePath() {
    return FC_DEFAULT_BUNDLE;
}

std::string DefaultResourcePath() {
    return FC_DEFAULT_RESOURCES;
}

SessionRunner::SessionRunner(RunnerOptions options) : options(std::move(options)) {}

std::string SessionRunner::InPath(const std::string& path) const {
    if (path.empty() || std::filesystem::path(path).is_absolute() || options.scriptDir.empty()) return path;
    return (std::filesystem::path(options.scriptDir) / path).string();
}

const PanelState* SessionRunner::AddOnPalette() const {
    Host& host = H();
    for (const PaletteRegistration& p : host.registry.palettes)
        if (const PanelState* panel = host.toolkit.FindPalette(p.guid)) return panel;
    return nullptr;
}

bool SessionRunner::RenderAll(const std::string& dir, const RenderOptions& renderOptions,
                              std::string* problem) {
    Host& host = H();
    FlushUi(); // the palette's rows as the user sees them now
    const PanelState* palette = AddOnPalette();
    std::vector<std::string> files;
    if (!RenderPlans(host.model(), palette, dir, renderOptions, &files, problem)) return false;
    if (palette != nullptr) {
        std::string path = (std::filesystem::path(dir) / "palette.svg").string();
        if (!WriteTextFile(path, RenderPaletteSvg(*palette), problem)) return false;
        files.push_back(path);
    }
    nlohmann::json list = files;
    std::string text = "rendered";
    for (const std::string& f : files)
        text += " " + f;
    host.transcript.Emit("info", text, {{"files", list}});
    return true;
}

bool SessionRunner::WriteSchedule(const std::string& path, std::string* problem) {
    Host& host = H();
    FlushUi();
    std::vector<ScheduleRow> rows = BuildSchedule(host.model(), AddOnPalette());
    if (!WriteTextFile(path, ScheduleCsv(rows), problem)) return false;
    host.transcript.Emit("show", "area schedule (" + path + "):\n" + ScheduleTable(rows),
                         {{"file", path}, {"stamps", rows.size()}});
    return true;
}

std::string SessionRunner::OutPath(const std::string& path) const {
    if (std::filesystem::path(path).is_absolute() || options.outDir.empty()) return path;
    std::error_code ignored;
    std::filesystem::create_directories(options.outDir, ignored);
    return (std::filesystem::path(options.outDir) / path).string();
}

bool SessionRunner::Start() {
    Host& host = H();
    host.answers.strict = options.strict;
    if (!options.prefsPath.empty()) host.preferences.filePath = options.prefsPath;
    host.NewProject();
    if (options.loadAddOn) {
        std::string problem;
        if (!host.loader.Load(options.bundlePath, options.resourcePath, &problem)) {
            ++errors;
            return false;
        }
        host.NewProject(); // the built-in parts the add-on registered go into the project
        host.notifier.SendProjectEvent(APINotify_New);
        FlushUi();
    }
    handleBaseline = LiveHandleCount();
    return true;
}

bool SessionRunner::RenderTo(const std::string& dir) {
    std::string problem;
    std::string target = OutPath(dir);
    if (RenderAll(target, RenderOptions{}, &problem) &&
        WriteSchedule((std::filesystem::path(target) / "schedule.csv").string(), &problem))
        return true;
    ++errors;
    H().transcript.Emit("error", problem, {{"problem", problem}});
    return false;
}

void SessionRunner::Finish() {
    if (H().loader.IsLoaded()) H().loader.Unload();
}

int SessionRunner::ExitStatus() const {
    if (errors > 0) return 2;
    if (failedExpectations > 0 || (options.strict && H().answers.unansweredCount > 0)) return 1;
    return 0;
}

void SessionRunner::OpenProjectFirst() {
    if (projectOpened) return;
    if (!options.importPath.empty()) {
        // Paths on the command line are the caller's, relative to the working directory.
        Action import;
        import.verb = "import";
        import.file = "--import";
        import.source = "import " + options.importPath;
        for (const std::string& path : {options.importPath, options.mappingPath}) {
            if (path.empty()) continue;
            Token token;
            token.text = std::filesystem::absolute(path).string();
            token.quotedFrom = 0;
            import.args.push_back(token);
        }
        for (const std::string& setting : options.mapSettings) {
            Token token;
            token.text = setting;
            import.args.push_back(token);
        }
        RunAction(import);
        return;
    }
    if (options.projectPath.empty()) return;
    Action open;
    open.verb = "open";
    open.file = "--project";
    open.line = 0;
    open.source = "open " + options.projectPath;
    Token path;
    // A path on the command line is the caller's, relative to the working directory, not to the script.
    path.text = std::filesystem::absolute(options.projectPath).string();
    path.quotedFrom = 0;
    open.args.push_back(path);
    RunAction(open);
}

bool SessionRunner::Run(const std::vector<Action>& actions) {
    bool opensItself = !actions.empty() && (actions.front().verb == "open" || actions.front().verb == "new" ||
                                            actions.front().verb == "import");
    if (!opensItself) OpenProjectFirst();
    if (errors > 0) return false;
    for (const Action& action : actions)
        if (!RunAction(action)) return false;
    return true;
}

bool SessionRunner::Error(const Action& action, const std::string& problem) {
    ++errors;
    std::string text = action.Where() + ": " + problem;
    H().transcript.Emit("error", text, {{"file", action.file}, {"line", action.line}, {"problem", problem}});
    return false;
}

bool SessionRunner::RunAction(const Action& action) {
    Host& host = H();
    host.answers.ForgetRepeats();
    host.transcript.Emit("action", action.source,
                         {{"file", action.file}, {"line", action.line}, {"verb", action.verb}});
    bool armed = !pendingFaults.empty() && action.verb != "fault";
    if (armed)
        for (const PendingFault& f : pendingFaults)
            host.faults.Arm(f.function, f.nth, f.code, f.persistent);
    std::string problem;
    bool ok = Execute(action, &problem);
    FlushUi();
    if (armed) {
        bool fired = host.faults.Fired();
        host.faults.Disarm();
        host.transcript.Emit("info", std::string("injected fault ") + (fired ? "fired" : "did not fire"),
                             {{"fired", fired}});
        pendingFaults.clear();
    }
    if (!ok) return Error(action, problem);
    return true;
}

bool SessionRunner::Execute(const Action& action, std::string* problem) {
    Host& host = H();
    Model& model = host.model();
    const Tokens& a = action.args;
    const std::string& verb = action.verb;
    auto refs = [&](std::size_t from, std::size_t to, bool withDeleted, std::vector<API_Guid>* out) {
        return ResolveElementList(
            host.model(), Texts(a.begin() + static_cast<long>(from), a.begin() + static_cast<long>(to)),
            withDeleted, out, problem);
    };
    auto firstAssignment = [&](std::size_t from) {
        std::string key, value;
        for (std::size_t i = from; i < a.size(); ++i)
            if (SplitAssignment(a[i], &key, &value)) return i;
        return a.size();
    };
    auto wordIndex = [&](const char* word, std::size_t from) {
        for (std::size_t i = from; i < a.size(); ++i)
            if (!a[i].Quoted() && a[i].text == word) return i;
        return a.size();
    };

    if (verb == "open") {
        std::string path = a.empty() ? options.projectPath : InPath(a[0].text);
        if (path.empty()) {
            *problem = "open: no project file given (here or with --project)";
            return false;
        }
        std::vector<LibraryPart> builtIns;
        for (const LibraryPart& part : model.library)
            if (part.builtInResId != 0) builtIns.push_back(part);
        std::string error;
        LoadedProject loaded = LoadProjectFile(path, builtIns, &error);
        if (!loaded.model) {
            *problem = error;
            return false;
        }
        host.ReplaceModel(std::move(loaded.model));
        if (loaded.preferences) {
            host.preferences.present = true;
            host.preferences.version = loaded.preferences->version;
            host.preferences.platformSign = loaded.preferences->platformSign;
            host.preferences.bytes = loaded.preferences->bytes;
        }
        projectOpened = true;
        const Model& opened = host.model();
        std::size_t zones = 0, labels = 0;
        for (const API_Guid& g : opened.ElementsOfType(API_ZoneID))
            zones += opened.FindAlive(g) != nullptr;
        for (const API_Guid& g : opened.ElementsOfType(API_LabelID))
            labels += opened.FindAlive(g) != nullptr;
        host.transcript.Emit("info",
                             "opened " + path + ": " + std::to_string(opened.stories.size()) + " stories, " +
                                 std::to_string(zones) + " zones, " + std::to_string(labels) + " labels",
                             {{"file", path}, {"zones", zones}, {"labels", labels}});
        host.notifier.SendProjectEvent(APINotify_Open);
        return true;
    }
    if (verb == "import") return Import(action, problem);
    if (verb == "export-ifc") return ExportIfc(action, problem);
    if (verb == "new") {
        host.NewProject();
        projectOpened = true;
        host.notifier.SendProjectEvent(APINotify_New);
        return true;
    }
    if (verb == "save") {
        std::string path = OutPath(a[0].text);
        const PreferencesStore& store = host.preferences;
        StoredPreferences prefs{store.version, store.platformSign, store.bytes};
        if (!SaveProjectFile(path, model, store.present ? &prefs : nullptr, problem)) return false;
        host.transcript.Emit("info", "saved " + path, {{"file", path}});
        return true;
    }
    if (verb == "select") {
        if (a[0].text == "none" && !a[0].Quoted()) {
            model.selection.clear();
            return true;
        }
        bool add = a[0].text == "add" && !a[0].Quoted();
        std::vector<API_Guid> guids;
        if (!refs(add ? 1 : 0, a.size(), false, &guids)) return false;
        if (!add) model.selection.clear();
        for (const API_Guid& g : guids)
            if (std::find(model.selection.begin(), model.selection.end(), g) == model.selection.end())
                model.selection.push_back(g);
        host.transcript.Emit("info", std::to_string(model.selection.size()) + " element(s) selected",
                             {{"selected", model.selection.size()}});
        return true;
    }
    if (verb == "story") {
        long long index = Int(a[0]);
        if (!StoryExists(model, index)) {
            *problem = "story " + a[0].text + " does not exist";
            return false;
        }
        model.currentStory = static_cast<short>(index);
        return true;
    }
    if (verb == "menu") {
        RunMenuCommand(MenuCommandId(a[0].text));
        return true;
    }
    if (verb == "set") {
        std::size_t split = firstAssignment(0);
        std::vector<API_Guid> guids;
        if (!refs(0, split, false, &guids)) return false;
        std::unordered_map<API_Guid, Element> changed;
        for (const API_Guid& g : guids) {
            Element copy = *model.FindAlive(g);
            if (!ApplyAssignments(model, copy, a, split, {}, problem)) {
                *problem = ElementRef(copy) + ": " + *problem;
                return false;
            }
            changed.emplace(g, std::move(copy));
        }
        ChangeElements("Change", guids, APINotifyElement_Change, [&](Element& e) { e = changed.at(e.guid); });
        return true;
    }
    if (verb == "unset") {
        std::vector<API_Guid> guids;
        if (!refs(2, a.size(), false, &guids)) return false;
        for (const API_Guid& g : guids) {
            const Element& e = *model.FindAlive(g);
            std::string name = a[0].text == "top" ? TopParamName(model, e) : a[0].text;
            if (std::none_of(e.params.begin(), e.params.end(),
                             [&](const ParamValue& p) { return p.name == name; })) {
                *problem = ElementRef(e) + " has no parameter \"" + name + "\"";
                return false;
            }
        }
        ChangeElements("Change", guids, APINotifyElement_Change, [&](Element& e) {
            std::string name = a[0].text == "top" ? TopParamName(host.model(), e) : a[0].text;
            std::erase_if(e.params, [&](const ParamValue& p) { return p.name == name; });
        });
        return true;
    }
    if (verb == "move") {
        std::size_t how = std::min(wordIndex("by", 0), wordIndex("to", 0));
        std::vector<API_Guid> guids;
        if (!refs(0, how, false, &guids)) return false;
        API_Coord d{};
        Num(a[how + 1].text, &d.x);
        Num(a[how + 2].text, &d.y);
        bool absolute = a[how].text == "to";
        ChangeElements("Move", guids, APINotifyElement_Edit, [&](Element& e) {
            API_Coord from = e.type == API_ZoneID ? e.pos : e.type == API_LabelID ? e.begC : e.wallBeg;
            Translate(e, absolute ? API_Coord{d.x - from.x, d.y - from.y} : d);
        });
        return true;
    }
    if (verb == "place" || verb == "arrive") {
        bool zone = verb == "place" && a[0].text == "zone";
        std::size_t from = verb == "place" ? 1 : 0;
        Element e = zone ? model.zoneDefault : model.labelDefault;
        e.guid = APINULLGuid;
        e.type = zone ? API_ZoneID : API_LabelID;
        e.floor = model.currentStory;
        e.links.clear();
        e.observed = false;
        e.holder = model.team.shared ? model.team.me : std::string();
        e.id = Option(a, from, "id");
        if (zone && e.polygon.empty()) e.polygon = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
        std::vector<std::string> handled = {"id", "on", "by", "links", "part"};
        bool partGiven = false;
        std::string part = Option(a, from, "part", &partGiven);
        if (verb == "arrive" && !partGiven) part = "stamp", partGiven = true;
        if (partGiven && !Assign(model, e, "part", part, false, problem)) // first: it brings the parameters
            return false;
        if (verb == "arrive") {
            // Another member's stamp: already observed (by their add-on) and held by them.
            e.observed = true;
            bool given = false;
            std::string by = Option(a, from, "by", &given);
            if (!given)
                for (const std::string& m : model.team.members)
                    if (m != model.team.me && by.empty()) by = m;
            if (by.empty()) {
                *problem = "arrive: the project has no other team member (give by=NAME)";
                return false;
            }
            e.holder = by;
        }
        bool onGiven = false;
        std::string on = Option(a, from, "on", &onGiven);
        if (onGiven) {
            std::vector<API_Guid> parent;
            if (!ResolveElements(model, on, false, &parent, problem) || parent.size() != 1) {
                if (problem->empty()) *problem = "on=" + on + " names no single element";
                return false;
            }
            const Element& p = *model.FindAlive(parent[0]);
            e.parent = p.guid;
            e.parentType = p.type;
            e.begC = e.midC = e.endC = p.type == API_ZoneID ? p.pos : p.begC;
        }
        if (!ApplyAssignments(model, e, a, from, handled, problem)) return false;
        if (zone && !e.areasGiven) e.areas = DeriveZoneAreas(e.polygon);
        std::vector<API_Guid> linked;
        bool linksGiven = false;
        std::string links = Option(a, from, "links", &linksGiven);
        if (linksGiven && !ResolveElementList(model, Split(links, ','), false, &linked, problem))
            return false;
        if (!linked.empty()) {
            // As the other member's add-on made them: both ways, before the stamp reaches this host.
            e.guid = model.NewGuid();
            for (const API_Guid& g : linked)
                e.links.push_back(Link{g, 0});
        }
        API_Guid made = e.guid;
        if (!linked.empty()) {
            ChangeQuietly("Links", [&](Model& m) {
                for (const API_Guid& g : linked)
                    m.Edit(g).links.push_back(Link{made, 0});
            });
        }
        std::vector<API_Guid> guids = PlaceElements(zone ? "Place Zone" : "Place Label", {e});
        host.transcript.Emit(
            "info", std::string("placed ") + (zone ? "zone " : "label ") + host.model().Find(guids[0])->id,
            {{"id", host.model().Find(guids[0])->id}});
        return true;
    }
    if (verb == "copy") {
        std::size_t as = wordIndex("as", 0), by = wordIndex("by", 0);
        std::vector<API_Guid> guids;
        if (!refs(0, std::min(as, by), false, &guids)) return false;
        std::string copyId = as < a.size() ? a[as + 1].text : std::string();
        if (!copyId.empty() && guids.size() != 1) {
            *problem = "copy ... as ID names one copy, of one element";
            return false;
        }
        API_Coord d{1, 1};
        if (by < a.size()) {
            Num(a[by + 1].text, &d.x);
            Num(a[by + 2].text, &d.y);
        }
        std::vector<API_Guid> made = CopyElements("Copy", guids, d, copyId);
        std::string ids;
        for (const API_Guid& g : made)
            ids += " " + host.model().Find(g)->id;
        host.transcript.Emit("info", "copies:" + ids, {{"copies", Split(ids.substr(1), ' ')}});
        return true;
    }
    if (verb == "delete") {
        std::vector<API_Guid> guids;
        if (!refs(0, a.size(), false, &guids)) return false;
        DeleteElements("Delete", guids);
        return true;
    }
    if (verb == "lock" || verb == "unlock") {
        std::vector<API_Guid> guids;
        if (!refs(0, a.size(), false, &guids)) return false;
        bool lock = verb == "lock";
        ChangeQuietly(lock ? "Lock" : "Unlock", [&](Model& m) {
            for (const API_Guid& g : guids)
                m.Edit(g).locked = lock;
        });
        return true;
    }
    if (verb == "layer") {
        API_AttributeIndex index = 0;
        if (!LayerIndex(model, a[0].text, &index)) {
            *problem = "layer \"" + a[0].text + "\" does not exist";
            return false;
        }
        Int16 flags = model.layers[index].flags;
        const std::string& op = a[1].text;
        Int16 bit = op == "hide" || op == "show" ? APILay_Hidden : APILay_Locked;
        flags = static_cast<Int16>(op == "hide" || op == "lock" ? (flags | bit) : (flags & ~bit));
        ChangeQuietly("Layer Settings", [&](Model& m) { m.SetLayerFlags(index, flags); });
        return true;
    }
    if (verb == "combination") {
        API_AttributeIndex index = 0;
        long long number = 0;
        if (ParseInt(a[0].text, &number) &&
            model.layerCombinations.count(static_cast<API_AttributeIndex>(number)))
            index = static_cast<API_AttributeIndex>(number);
        for (const auto& [i, c] : model.layerCombinations)
            if (c.name == a[0].text) index = i;
        if (index == 0) {
            *problem = "layer combination \"" + a[0].text + "\" does not exist";
            return false;
        }
        ChangeQuietly("Layer Combination", [&](Model& m) { m.ApplyLayerCombination(index); });
        return true;
    }
    if (verb == "suspend-groups") {
        model.suspendGroups = a[0].text == "on";
        return true;
    }
    if (verb == "hold" || verb == "free") {
        std::size_t end = verb == "hold" ? wordIndex("by", 0) : a.size();
        std::vector<API_Guid> guids;
        if (!refs(0, end, false, &guids)) return false;
        std::string holder = verb == "hold" ? a[end + 1].text : std::string();
        if (holder == "me") holder = model.team.me;
        if (!holder.empty() && holder != model.team.me &&
            std::find(model.team.members.begin(), model.team.members.end(), holder) ==
                model.team.members.end()) {
            *problem = "\"" + holder + "\" is not a team member";
            return false;
        }
        for (const API_Guid& g : guids)
            model.FindAlive(g)->holder = holder; // teamwork holders are not part of an undo step
        return true;
    }
    if (verb == "refuse-reservation") {
        if (a[0].text == "none" && !a[0].Quoted()) {
            model.team.refuseReservation.clear();
            return true;
        }
        std::vector<API_Guid> guids;
        if (!refs(0, a.size(), false, &guids)) return false;
        model.team.refuseReservation.insert(model.team.refuseReservation.end(), guids.begin(), guids.end());
        return true;
    }
    if (verb == "answer") {
        if (a[0].text == "alert") {
            host.answers.QueueAlert(static_cast<short>(Int(a[1])), static_cast<short>(Int(a[2])));
            return true;
        }
        std::vector<DialogAction> steps;
        for (std::size_t i = 1; i < a.size(); ++i) {
            DialogAction step;
            const std::string& w = a[i].text;
            if (w == "select") {
                step.kind = DialogAction::Kind::SelectRow;
                long long ignored = 0;
                if (i + 2 < a.size() && !a[i + 2].Quoted() && ParseInt(a[i + 2].text, &ignored))
                    step.item = static_cast<short>(Int(a[++i])); // select ITEM ROW
                step.row = static_cast<short>(Int(a[++i]));
            } else if (w == "resize") {
                step.kind = DialogAction::Kind::Resize;
                step.dh = static_cast<short>(Int(a[++i]));
                step.dv = static_cast<short>(Int(a[++i]));
            } else if (w == "click") {
                step.kind = DialogAction::Kind::Click;
                step.item = static_cast<short>(Int(a[++i]));
            } else {
                step.kind = w == "ok" ? DialogAction::Kind::Ok : DialogAction::Kind::Cancel;
            }
            steps.push_back(step);
        }
        host.answers.QueueDialog(std::move(steps));
        return true;
    }
    if (verb == "palette") {
        const std::string& what = a[0].text;
        if (what == "message") {
            long long message = Int(a[1]);
            if (message < 1 || message > 7) {
                *problem = "palette messages are 1 to 7";
                return false;
            }
            bool visible = false;
            GS::IntPtr param =
                message == APIPalMsg_IsPaletteVisible ? reinterpret_cast<GS::IntPtr>(&visible) : 0;
            GSErrCode result = SendPaletteMessage(static_cast<API_PaletteMessageID>(message), param);
            if (result == APIERR_NOTREGISTERED) {
                *problem = "no palette is registered";
                return false;
            }
            if (message == APIPalMsg_IsPaletteVisible)
                host.transcript.Emit("info",
                                     std::string("the palette answers: ") + (visible ? "visible" : "hidden"),
                                     {{"visible", visible}});
            return true;
        }
        const PanelState* panel = ThePalette(problem);
        if (panel == nullptr) return false;
        short id = panel->id;
        if (what == "click") return host.toolkit.ClickButton(id, static_cast<short>(Int(a[1])), problem);
        if (what == "select")
            return host.toolkit.SelectRow(id, static_cast<short>(Int(a[1])), static_cast<short>(Int(a[2])),
                                          problem);
        if (what == "resize")
            return host.toolkit.Resize(id, static_cast<short>(Int(a[1])), static_cast<short>(Int(a[2])),
                                       problem);
        return host.toolkit.CloseBox(id, problem);
    }
    if (verb == "undo" || verb == "redo") {
        std::string name;
        if (!UndoLastStep(verb == "redo", &name))
            host.transcript.Emit("undo", "nothing to " + verb, {{"done", false}});
        else
            host.transcript.Emit("undo", verb + " \"" + name + "\"", {{"done", true}, {"step", name}});
        return true;
    }
    if (verb == "notify") {
        std::vector<API_Guid> guids;
        if (!refs(1, a.size(), true, &guids)) return false;
        NotifyByHand(static_cast<API_NotifyElementID>(Int(a[0])), guids);
        return true;
    }
    if (verb == "fault") {
        PendingFault fault;
        fault.function = a[0].text;
        bool two = a.size() >= 3 && a[2].text != "always";
        fault.nth = two ? static_cast<int>(Int(a[1])) : 1;
        fault.code = static_cast<GSErrCode>(Int(a[two ? 2 : 1]));
        fault.persistent = a.back().text == "always" && !a.back().Quoted();
        pendingFaults.push_back(fault);
        host.transcript.Emit("info",
                             "the next action makes call " + std::to_string(fault.nth) + " of " +
                                 fault.function + " answer " + Hex(fault.code) +
                                 (fault.persistent ? ", and every call after it" : ""),
                             {{"function", fault.function}, {"nth", fault.nth}, {"code", fault.code}});
        return true;
    }
    if (verb == "expect" || verb == "show" || verb == "dump") {
        SubjectContext context{handleBaseline, host.transcript.Events().size() - 1};
        Json value;
        std::size_t next = 0;
        bool missing = false;
        if (!LookAt(a, context, &value, &next, &missing, problem)) return false;
        if (verb == "show") {
            std::string text =
                missing ? a[0].text + " " + a[1].text + ": missing" : SubjectText(a[0].text, value);
            host.transcript.Emit("show", text, Json{{"subject", a[0].text}, {"value", value}});
            return true;
        }
        if (verb == "dump") {
            if (next < a.size()) {
                std::string path = OutPath(a[next + 1].text);
                if (!WriteTextFile(path, value.dump(2) + "\n", problem)) return false;
                host.transcript.Emit("info", "dumped " + a[0].text + " to " + path, {{"file", path}});
            } else {
                host.transcript.Emit("show", value.dump(2), Json{{"subject", a[0].text}, {"value", value}});
            }
            return true;
        }
        const std::string& op = a[next].text;
        Json wanted = next + 1 < a.size() ? LiteralJson(a[next + 1]) : Json();
        if (next + 1 < a.size() && a[next + 1].quotedFrom != 0 &&
            (a[next + 1].text[0] == '[' || a[next + 1].text[0] == '{')) {
            try {
                wanted = Json::parse(action.RawFrom(a[next + 1]));
            } catch (const std::exception&) {
                *problem = "\"" + action.RawFrom(a[next + 1]) + "\" is not a JSON value";
                return false;
            }
        }
        bool ok = op == "missing" ? missing : !missing && Compare(value, op, wanted);
        std::string found = missing ? "nothing" : value.dump();
        if (found.size() > 300) found = found.substr(0, 300) + "...";
        if (ok) {
            host.transcript.Emit("expect", "ok: " + action.source, {{"ok", true}, {"found", value}});
        } else {
            ++failedExpectations;
            host.transcript.Emit(
                "expect", "FAILED " + action.Where() + ": " + action.source + " (found " + found + ")",
                {{"ok", false}, {"file", action.file}, {"line", action.line}, {"found", value}});
        }
        return true;
    }
    if (verb == "render") {
        std::string dir = "plans";
        RenderOptions renderOptions;
        for (const Token& t : a) {
            if (t.text == "links" && !t.Quoted())
                renderOptions.showLinks = true;
            else
                dir = t.text;
        }
        return RenderAll(OutPath(dir), renderOptions, problem);
    }
    if (verb == "schedule") {
        return WriteSchedule(OutPath(a.empty() ? std::string("schedule.csv") : a[0].text), problem);
    }
    if (verb == "echo") {
        std::string text;
        for (const Token& t : a)
            text += (text.empty() ? "" : " ") + t.text;
        host.transcript.Emit("info", text);
        return true;
    }
    *problem = "unknown action \"" + verb + "\"";
    return false;
}

} // namespace Headless
