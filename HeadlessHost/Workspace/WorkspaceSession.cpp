// WorkspaceSession.cpp - the host's side of the workspace.
#include "WorkspaceSession.hpp"

#include "ActionTable.hpp"
#include "AreaSchedule.hpp"
#include "BcfImport.hpp"
#include "ElementQueries.hpp"
#include "Host.hpp"
#include "PlanSvg.hpp"
#include "ProjectFile.hpp"
#include "Subjects.hpp"
#include "TextFormat.hpp"
#include "WorkspaceIds.hpp"
#include "WorkspaceState.hpp"

#include <filesystem>
#include <fstream>

namespace Headless {

PageRefusal RefusalFromPage(const ActionRow& row) {
    if (row.Has(StagingOnly) || row.Has(ReadsFile) || row.Has(WritesFile)) return PageRefusal::Always;
    return row.Has(WritesFileAfterTo) ? PageRefusal::WhenWritingTo : PageRefusal::Never;
}

namespace {

// Lines that read or write files of this machine, inject faults or queue answers: the page has its own ways
// to open, save and answer, and never names a path. Which lines these are is read off the action table.
bool RefusedFromPage(const Action& action, std::string* why) {
    const ActionRow* row = FindAction(action.verb);
    const PageRefusal refusal = row != nullptr ? RefusalFromPage(*row) : PageRefusal::Never;
    if (refusal == PageRefusal::Always) {
        *why = "\"" + action.verb + "\" is not taken from the page (" +
               (action.verb == "answer"  ? std::string("alerts and dialogs are answered where they open")
                : action.verb == "fault" ? std::string("faults are not injected from the page")
                                         : std::string("the page uploads and downloads files itself")) +
               ")";
        return true;
    }
    if (refusal == PageRefusal::WhenWritingTo)
        for (const Token& t : action.args)
            if (!t.Quoted() && t.text == "to") {
                *why = "\"" + action.verb + " ... to FILE\" is not taken from the page: it names a file";
                return true;
            }
    return false;
}

// A file name the recorded script can give an upload: letters, digits, '.', '-', '_' only.
std::string SafeName(const std::string& name, const char* fallback) {
    std::string base = std::filesystem::path(name).filename().string();
    std::string out;
    for (char c : base)
        out.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ? c
                                                                                                      : '_');
    if (out.size() > 80) out = out.substr(out.size() - 80);
    if (out.empty() || out[0] == '.') out = fallback;
    return out;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

WorkspaceSession::WorkspaceSession(RunnerOptions runnerOptions, EventHub& hub, PageAnswers& answers,
                                   std::string uploadDir)
    : options(runnerOptions), runner(std::move(runnerOptions)), hub(hub), answers(answers),
      uploadDir(std::move(uploadDir)) {}

bool WorkspaceSession::Start() {
    Host::Get().answers.live = &answers;
    if (!runner.Start()) return false;
    runner.OpenProjectFirst();
    answers.TakeAnswerLines(); // what opening the project asked replays from the command line itself
    Changed();
    return true;
}

void WorkspaceSession::Finish() {
    answers.Stop();
    runner.Finish();
    Host::Get().answers.live = nullptr;
}

LineOutcome WorkspaceSession::RunLine(const std::string& line) {
    Action action;
    bool isAction = false;
    std::string problem;
    if (!ParseLine(line, "page", static_cast<int>(recorded.size()) + 1, &action, &isAction, &problem))
        return {400, problem};
    if (!isAction) return {400, "the line holds no action"};
    if (RefusedFromPage(action, &problem)) return {400, problem};
    return Run(action, action.source);
}

LineOutcome WorkspaceSession::Run(const Action& action, const std::string& recordAs) {
    const ActionOutcome done = runner.Perform(action);
    std::vector<std::string> given = answers.TakeAnswerLines();
    LineOutcome outcome;
    if (done.ok) {
        recorded.insert(recorded.end(), given.begin(), given.end());
        std::string line = recordAs;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        recorded.push_back(line);
    } else {
        outcome.status = 422;
        outcome.problem = done.problem;
    }
    Changed();
    return outcome;
}

std::string WorkspaceSession::KeepUpload(const std::string& safe, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(uploadDir, ec);
    const std::string path =
        (std::filesystem::path(uploadDir) / (std::to_string(++uploads) + "-" + safe)).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? path : std::string();
}

LineOutcome WorkspaceSession::CompareWith(const std::string& kind, const std::string& name,
                                          const std::string& bytes) {
    std::string problem;
    if (kind == "none") {
        comparison.Clear();
    } else if (kind == "opened") {
        const bool ifc = !options.importPath.empty();
        const std::string path = ifc ? options.importPath : options.projectPath;
        if (path.empty()) return {400, "the workspace was started without a project file to compare with"};
        if (!comparison.Load(
                path, std::filesystem::path(path).filename().string(), ifc ? options.mappingPath : "",
                ifc ? options.mapSettings : std::vector<std::string>{}, Host::Get().model(), &problem))
            return {422, problem};
    } else {
        const std::string safe = SafeName(name, kind == "ifc" ? "upload.ifc" : "upload.json");
        const std::string path = KeepUpload(safe, bytes);
        if (path.empty()) return {500, "cannot keep the uploaded file " + safe};
        if (!comparison.Load(path, safe, "", {}, Host::Get().model(), &problem)) return {422, problem};
    }
    Changed();
    return {};
}

LineOutcome WorkspaceSession::OpenUpload(const std::string& name, const std::string& bytes, bool import) {
    return RunUpload(name, bytes, import ? "import " : "open ", import ? "upload.ifc" : "upload.json");
}

LineOutcome WorkspaceSession::RunUpload(const std::string& name, const std::string& bytes,
                                        const std::string& verb, const char* fallback) {
    const std::string safe = SafeName(name, fallback);
    const std::string path = KeepUpload(safe, bytes);
    if (path.empty()) return {500, "cannot keep the uploaded file " + safe};
    // A project or an archive is read whole when it opens, and a refused file is of no further use: either
    // goes at once. An imported IFC file stays for the export that writes it back, until the workspace ends.
    struct Remove {
        const std::string& path;
        bool keep = false;
        ~Remove() {
            std::error_code ignored;
            if (!keep) std::filesystem::remove(path, ignored);
        }
    } remove{path};
    Action action;
    bool isAction = false;
    std::string problem;
    if (!ParseLine(verb + Quoted(path), safe, 1, &action, &isAction, &problem)) return {400, problem};
    LineOutcome outcome = Run(action, verb + Quoted(safe));
    remove.keep = verb == "import " && outcome.status == 200;
    if (outcome.status != 200) {
        // The runner names the kept copy; the user knows the file by its own name.
        std::size_t at;
        while ((at = outcome.problem.find(path)) != std::string::npos)
            outcome.problem.replace(at, path.size(), safe);
    }
    return outcome;
}

void WorkspaceSession::Changed() {
    ++version;
    hub.Publish("changed", Dump(Json{{"version", version}}));
}

std::string WorkspaceSession::StateJson(std::size_t since, bool links, std::size_t scriptFrom) {
    Host& host = Host::Get();
    host.toolkit.Flush(); // the palette's rows as the user sees them now
    Model& model = host.model();
    const PanelState* palette = AddOnPalette();
    // While comparing, the plan is the comparison's overlay plan (its rooms are the open project's); else the
    // plan the state last drew, when nothing it was drawn from has changed since.
    const WorkspaceComparison::View compared = comparison.Show(model, model.currentStory);
    const std::string key = std::to_string(version) + "/" + std::to_string(host.transcript.Events().size()) +
                            "/" + std::to_string(model.currentStory) + "/" + (links ? "1" : "0");
    if (!compared.planSvg.empty() || key != planKey) {
        RenderOptions renderOptions;
        renderOptions.showLinks = links;
        planSvg = !compared.planSvg.empty() ? compared.planSvg
                                            : RenderPlanSvg(model, model.currentStory, palette, renderOptions);
        const PlanFrame frame = FitPlanFrame(model, model.currentStory, planSvg);
        planFrame[0] = frame.scale;
        planFrame[1] = frame.x0;
        planFrame[2] = frame.y0;
        planKey = compared.planSvg.empty() ? key : std::string();
    }
    const std::string& svg = planSvg;

    Json state = Json::object();
    state["version"] = version;
    Json stories = Json::array();
    for (const Story& s : model.stories)
        stories.push_back({{"index", s.index}, {"name", ToUtf8(s.name)}});
    state["stories"] = std::move(stories);
    state["story"] = model.currentStory;
    state["plan"] = svg;
    state["frame"] = {{"scale", planFrame[0]}, {"x0", planFrame[1]}, {"y0", planFrame[2]}};
    state["compare"] = comparison.Active() ? compared.page : Json();
    state["ids"] = IdsFindingsJson(model); // docs/ids.md

    Json selection = Json::array();
    Json inspect = Json::array();
    constexpr std::size_t InspectedAtMost = 50;
    for (const API_Guid& guid : model.selection)
        if (const Element* e = model.FindAlive(guid)) {
            selection.push_back(ElementRef(*e));
            if (inspect.size() < InspectedAtMost) inspect.push_back(InspectElement(model, *e));
        }
    state["selection"] = std::move(selection);
    state["inspect"] = std::move(inspect);

    Json categories = Json::array();
    for (const auto& [index, c] : model.zoneCategories)
        if (!c.deleted) categories.push_back({{"index", index}, {"code", ToUtf8(c.code)}, {"name", c.name}});
    state["zoneCategories"] = std::move(categories);
    Json layers = Json::array();
    for (const auto& [index, layer] : model.layers)
        layers.push_back({{"index", index},
                          {"name", layer.name},
                          {"hidden", (layer.flags & APILay_Hidden) != 0},
                          {"locked", (layer.flags & APILay_Locked) != 0}});
    state["layers"] = std::move(layers);
    Json library = Json::array();
    for (const LibraryPart& part : model.library)
        library.push_back({{"unId", part.unId}, {"name", ToUtf8(part.name)}});
    state["library"] = std::move(library);
    state["suspendGroups"] = model.suspendGroups;
    state["teamwork"] = {
        {"shared", model.team.shared}, {"me", model.team.me}, {"members", model.team.members}};
    Json held = Json::object();
    for (const API_Guid& guid : model.AllElements())
        if (const Element* e = model.FindAlive(guid);
            e != nullptr && !e->holder.empty() && e->floor == model.currentStory)
            held[ElementRef(*e)] = e->holder;
    state["holders"] = std::move(held);

    state["menus"] = MenuPicture();
    state["palette"] = palette != nullptr ? host.toolkit.Describe(*palette) : Json();
    state["undo"] = {{"undo", model.UndoNames()}, {"redo", model.RedoNames()}};
    // What the page must quote when it writes a line: the keywords of every row of the action table, and the
    // queries a reference could be taken for (docs/script-language.md).
    state["grammar"] = {{"keywords", GrammarKeywords()},
                        {"queries", QueryWords()},
                        {"queryPrefixes", QueryPrefixes()},
                        {"literal", LiteralRefPrefix}};

    const auto& events = host.transcript.Events();
    constexpr std::size_t SentAtMost = 1000;
    std::size_t from = std::min(since, events.size());
    if (events.size() - from > SentAtMost) from = events.size() - SentAtMost;
    Json log = Json::array();
    for (std::size_t k = from; k < events.size(); ++k)
        log.push_back({{"kind", events[k].kind}, {"text", events[k].text}});
    state["eventsFrom"] = from;
    state["eventsTotal"] = events.size();
    state["events"] = std::move(log);
    // The recorded script only grows; a page that holds more lines than there are (a page left open over a
    // restart) gets them all again.
    const std::size_t scriptStart = scriptFrom <= recorded.size() ? scriptFrom : 0;
    state["scriptFrom"] = scriptStart;
    state["scriptTotal"] = recorded.size();
    state["script"] = std::vector<std::string>(recorded.begin() + static_cast<std::ptrdiff_t>(scriptStart),
                                               recorded.end());
    state["pending"] = answers.Pending();
    state["notices"] = answers.Notices();
    state["bcf"] = PlacedTopicsJson(model); // the topics read last, their markers in metres
    return Dump(state);
}

std::string WorkspaceSession::RecordedScript() const {
    std::string text = "# Flatcard workspace session, recorded in the page.\n";
    std::string start = "flatcard-host";
    if (!options.importPath.empty()) {
        start += " --import " + std::filesystem::path(options.importPath).filename().string();
        if (!options.mappingPath.empty())
            start += " --mapping " + std::filesystem::path(options.mappingPath).filename().string();
        for (const std::string& m : options.mapSettings)
            start += " --map " + Quoted(m);
    } else if (!options.projectPath.empty()) {
        start += " --project " + std::filesystem::path(options.projectPath).filename().string();
    }
    text += "# Replay: " + start + " --script session.fcs\n";
    text += "# Uploaded files are opened by their own names, next to the script.\n";
    for (const std::string& line : recorded)
        text += line + "\n";
    return text;
}

std::string WorkspaceSession::ProjectText() const {
    Host& host = Host::Get();
    const PreferencesStore& store = host.preferences;
    const PreferencesRecord& prefs = store;
    return ProjectToJson(host.model(), store.present ? &prefs : nullptr).dump(1) + "\n";
}

std::string WorkspaceSession::ScheduleText() const {
    Host& host = Host::Get();
    host.toolkit.Flush();
    return ScheduleCsv(BuildSchedule(host.model(), AddOnPalette()));
}

std::string WorkspaceSession::PaletteRow(short item, short row) const {
    const PanelState* palette = AddOnPalette();
    if (palette == nullptr) return "[]";
    return Dump(PaletteRowElements(Host::Get().model(), *palette, item, row));
}

bool WorkspaceSession::PlanSvg(short story, bool links, std::string* svg) const {
    Host& host = Host::Get();
    const Model& model = host.model();
    bool known = false;
    for (const Story& s : model.stories)
        known |= s.index == story;
    if (!known) return false;
    host.toolkit.Flush();
    RenderOptions renderOptions;
    renderOptions.showLinks = links;
    *svg = RenderPlanSvg(model, story, AddOnPalette(), renderOptions);
    return true;
}

} // namespace Headless
