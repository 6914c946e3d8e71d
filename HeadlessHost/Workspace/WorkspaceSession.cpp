// WorkspaceSession.cpp - the host's side of the workspace.
#include "WorkspaceSession.hpp"

#include "ActionTable.hpp"
#include "Actions/Actions.hpp"
#include "AreaSchedule.hpp"
#include "BcfImport.hpp"
#include "CommandSummary.hpp"
#include "ElementQueries.hpp"
#include "ElementRevision.hpp"
#include "Host.hpp"
#include "PageInput.hpp"
#include "PagePaths.hpp"
#include "PlanSvg.hpp"
#include "RoomFacts.hpp"
#include "ProjectFile.hpp"
#include "Subjects.hpp"
#include "TextFormat.hpp"
#include "UnitsIfc.hpp"
#include "WorkspaceIds.hpp"
#include "WorkspaceState.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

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
    // A verb the table does not know is not refused here; it goes on to the runner like any other
    // action.
    const PageRefusal refusal = row != nullptr ? RefusalFromPage(*row) : PageRefusal::Never;
    if (refusal == PageRefusal::Always) {
        *why = "\"" + action.verb + "\" is not taken from the page (" +
               (action.verb == "answer"  ? std::string("alerts and dialogs are answered where they open")
                : action.verb == "fault" ? std::string("faults are not injected from the page")
                                         : std::string("the page uploads and downloads files itself")) +
               ")";
        return true;
    }
    // Only a bare "to" counts as the keyword. A quoted "to" is an ordinary text argument and
    // leaves the line allowed.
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

// Writes text as one quoted token of a script line. Quotes and backslashes get a backslash before
// them, so C:\a becomes "C:\\a" and a quote inside the text does not end the token early.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// An element's reference as a word of a script line: bare when it reads back as itself (a plain word and no
// keyword of the grammar), behind the literal prefix when it would read as a query.
std::string RefWord(const std::string& ref) {
    const std::string word =
        IsQuery(ref) || ref.rfind(LiteralRefPrefix, 0) == 0 ? std::string(LiteralRefPrefix) + ref : ref;
    const std::vector<std::string>& keywords = GrammarKeywords();
    const bool bare = !word.empty() && !std::binary_search(keywords.begin(), keywords.end(), word) &&
                      word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.:-{}") ==
                          std::string::npos;
    return bare ? word : Quoted(word);
}

// The rooms of a story for the page's table: id, number, name, TOP ID, net area, check.
Json StoryRooms(const Model& model, short story) {
    Json rooms = Json::array();
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
        const Element* e = model.FindAlive(guid);
        if (e == nullptr || e->floor != story) continue;
        const std::optional<std::u16string> top = RoomTopId(*e);
        const std::array<double, 5> areas = RoomAreasOf(*e);
        rooms.push_back(Json::array({ElementRef(*e), ToUtf8(e->number), ToUtf8(e->name),
                                     top ? Json(ToUtf8(*top)) : Json(), areas[1], PassesAreaCheck(areas)}));
    }
    return rooms;
}

std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What the page shows of the project besides the plan: categories, layers, library, teamwork and holders.
void AddProjectFacts(Json& state, const Model& model) {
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
    state["imported"] = !model.importedIfcPath.empty(); // the IFC export can be downloaded
    state["reportLines"] = Host::Get().reportLines.size();      // the report window's, downloaded as a file
    state["suspendGroups"] = model.suspendGroups;
    state["teamwork"] = {
        {"shared", model.team.shared}, {"me", model.team.me}, {"members", model.team.members}};
    Json held = Json::object();
    for (const API_Guid& guid : model.AllElements())
        if (const Element* e = model.FindAlive(guid);
            e != nullptr && !e->holder.empty() && e->floor == model.currentStory)
            held[ElementRef(*e)] = e->holder;
    state["holders"] = std::move(held);
}

} // namespace

// options is declared before runner, so it is copied before runnerOptions is moved from. The copy
// is what RecordedScript later reads for the start command; swapping the two members would leave
// it reading a moved-from object.
WorkspaceSession::WorkspaceSession(RunnerOptions runnerOptions, EventHub& hub, PageAnswers& answers,
                                   std::string uploadDir)
    : options(runnerOptions), runner(std::move(runnerOptions)), hub(hub), answers(answers),
      uploadDir(std::move(uploadDir)) {}

bool WorkspaceSession::Start() {
    Host::Get().answers.live = &answers;
    if (!runner.Start()) return false;
    runner.OpenProjectFirst();
    answers.TakeAnswerLines(); // what opening the project asked replays from the command line itself
    Opened();
    // The first page to open finds the current story drawn already.
    Host& host = Host::Get();
    host.toolkit.Flush();
    plans.Plan(host.model(), host.model().currentStory, AddOnPalette(), false, modelEpoch);
    Changed();
    return true;
}

// Ends the session in a fixed order: the page's answers are stopped first, the runner finishes
// next, and the host's pointer to the answers is cleared last, so it stays valid for whatever the
// runner still does while finishing.
void WorkspaceSession::Finish() {
    answers.Stop();
    runner.Finish();
    Host::Get().answers.live = nullptr;
}

LineOutcome WorkspaceSession::RunLine(const std::string& line, const LineSender& sender) {
    Action action;
    bool isAction = false;
    std::string problem;
    if (!ParseLine(line, "page", static_cast<int>(recorded.size()) + 1, &action, &isAction, &problem))
        return {400, ForPage(problem)};
    if (!isAction) return {400, "the line holds no action"};
    if (RefusedFromPage(action, &problem)) return {400, problem};
    std::string checked;
    if (!CheckPageSettings(action, &checked, &problem)) return {400, problem};
    if (checked != action.source &&
        !ParseLine(checked, "page", static_cast<int>(recorded.size()) + 1, &action, &isAction, &problem))
        return {400, ForPage(problem)};
    if (!IsPageId(sender.page) && !sender.page.empty()) return {400, "page must be the page's own id"};
    Model& model = Host::Get().model();
    RevisionConflict conflict;
    if (!SameRevisions(model, sender.base, &conflict)) {
        LineOutcome outcome{conflict.ref.empty() ? 400 : 409, conflict.problem};
        std::vector<API_Guid> found;
        std::string unused;
        if (!conflict.gone &&
            ResolveElements(model, std::string(LiteralRefPrefix) + conflict.ref, false, &found, &unused) &&
            found.size() == 1)
            if (const Element* e = model.FindAlive(found.front())) {
                outcome.current = InspectElement(model, *e);
                outcome.current["rev"] = ElementRevision(model, *e);
            }
        return outcome;
    }
    return Run(action, action.source, sender.page);
}

// A line that succeeded, after the answers it was given; when the page that sent it had another selection
// than the script has at this point, a select line first, so that the script replays on the same elements.
void WorkspaceSession::Record(const std::vector<std::string>& given, const std::string& line) {
    recorded.insert(recorded.end(), given.begin(), given.end());
    std::string text = line;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    recorded.push_back(text);
}

LineOutcome WorkspaceSession::Run(const Action& action, const std::string& recordAs, const std::string& page) {
    Host& host = Host::Get();
    selections.Enter(host.model(), page);
    const Selection entry = host.model().selection;
    const bool quick = action.verb == "select" || action.verb == "story";
    const bool checks = action.verb == "menu" || action.verb == "palette";
    const ProjectCounts counted = quick ? ProjectCounts() : CountProject(host.model(), checks);
    const UInt64 steps = host.model().StepsTaken();
    const ActionOutcome done = runner.Perform(action);
    // One step made, undone or redone: the plans read only the elements it recorded. Anything else (no
    // step, several, a reservation that is in none) reads the whole model again.
    if (host.model().StepsTaken() == steps + 1) plans.Touched(host.model().LastStepElements());
    std::vector<std::string> given = answers.TakeAnswerLines();
    LineOutcome outcome;
    if (done.ok) {
        if (!(entry == replaySelection) && action.verb != "select" && action.verb != "open" &&
            action.verb != "import" && action.verb != "new") {
            std::string select;
            for (const API_Guid& guid : entry.InOrder())
                if (const Element* e = host.model().FindAlive(guid)) select += " " + RefWord(ElementRef(*e));
            recorded.push_back(select.empty() ? "select none" : "select" + select);
        }
        Record(given, recordAs);
        replaySelection = host.model().selection;
        if (!quick) outcome.message = CommandSummary(action.verb, counted, CountProject(host.model(), checks));
        if (action.verb == "open" || action.verb == "import" || action.verb == "new") Opened();
    } else {
        outcome.status = 422;
        outcome.problem = ForPage(done.problem);
        // The line's place in the page's session means nothing to the user (and an uploaded file's
        // problem names the file and its place already).
        const std::string where = ForPage(action.Where()) + ": ";
        if (outcome.problem.rfind(where, 0) == 0) outcome.problem.erase(0, where.size());
    }
    selections.Leave(host.model(), page);
    if (action.verb != "select") ++modelEpoch; // a selection is drawn by the page, not in the plan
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

LineOutcome WorkspaceSession::OpenUpload(const std::string& name, const std::string& bytes, bool import,
                                         bool discard) {
    const char* fallback = import ? "upload.ifc" : "upload.json";
    if (!discard && Unsaved()) {
        LineOutcome outcome{409, "the project has changes that are not saved: opening " + SafeName(name, fallback) +
                                     " would throw them away (save them first, or open it discarding them)"};
        outcome.unsaved = true;
        return outcome;
    }
    return RunUpload(name, bytes, import ? "import " : "open ", fallback);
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
    if (!ParseLine(verb + Quoted(path), safe, 1, &action, &isAction, &problem)) return {400, ForPage(problem)};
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

bool WorkspaceSession::Unsaved() const {
    return Fingerprint(ProjectText()) != savedFingerprint;
}

std::string WorkspaceSession::SaveProjectText() {
    std::string text = ProjectText();
    savedFingerprint = Fingerprint(text);
    return text;
}

void WorkspaceSession::Opened() {
    savedFingerprint = Fingerprint(ProjectText());
    selections.Clear();
    replaySelection = Host::Get().model().selection;
    plans.Clear();
    ++modelEpoch;
}

std::string WorkspaceSession::ForPage(const std::string& text) const {
    return WithoutServerPaths(text, uploadDir);
}

void WorkspaceSession::Changed() {
    ++version;
    hub.Publish("changed", Dump(Json{{"version", version}}));
}

// The transcript's events from `since` (at most the last SentAtMost), without the server's paths.
void WorkspaceSession::AddTranscript(Json& state, std::size_t since) const {
    const auto& events = Host::Get().transcript.Events();
    constexpr std::size_t SentAtMost = 1000;
    std::size_t from = std::min(since, events.size());
    if (events.size() - from > SentAtMost) from = events.size() - SentAtMost;
    Json log = Json::array();
    for (std::size_t k = from; k < events.size(); ++k)
        log.push_back({{"kind", events[k].kind}, {"text", ForPage(events[k].text)}});
    state["eventsFrom"] = from;
    state["eventsTotal"] = events.size();
    state["events"] = std::move(log);
}

std::string WorkspaceSession::StateJson(std::size_t since, bool links, std::size_t scriptFrom,
                                        const std::string& page, const std::string& havePlan) {
    Host& host = Host::Get();
    host.toolkit.Flush(); // the palette's rows as the user sees them now
    Model& model = host.model();
    const PanelState* palette = AddOnPalette();
    // While comparing, the plan is the comparison's overlay plan (its rooms are the open project's), sent
    // each time; else the story's kept picture.
    const WorkspaceComparison::View compared = comparison.Show(model, model.currentStory);
    const bool comparing = !compared.planSvg.empty();
    const CachedPlan& plan = plans.Plan(model, model.currentStory, palette, links, modelEpoch);
    const PlanFrame frame = comparing ? FitPlanFrame(model, model.currentStory, compared.planSvg) : plan.frame;
    const bool pageHasPlan = !comparing && havePlan == plan.key;

    Json state = Json::object();
    state["version"] = version;
    Json stories = Json::array();
    for (const Story& s : model.stories)
        stories.push_back({{"index", s.index}, {"name", ToUtf8(s.name)}});
    state["stories"] = std::move(stories);
    state["story"] = model.currentStory;
    // The page that shows this picture already is not sent it again.
    state["planKey"] = comparing ? std::string() : plan.key;
    // The page that shows the picture before this one gets only the groups that changed.
    const Json* patch = comparing || pageHasPlan ? nullptr : plans.PatchFrom(model.currentStory, links, havePlan);
    state["plan"] = pageHasPlan || patch != nullptr ? Json() : Json(comparing ? compared.planSvg : plan.svg);
    if (patch != nullptr) state["planPatch"] = *patch;
    state["rooms"] = pageHasPlan ? Json() : StoryRooms(model, model.currentStory);
    state["frame"] = {{"scale", frame.scale}, {"x0", frame.x0}, {"y0", frame.y0}};
    state["compare"] = comparison.Active() ? compared.page : Json();
    state["ids"] = IdsFindingsJson(model); // docs/ids.md

    Json selection = Json::array();
    Json inspect = Json::array();
    const Element* inspected = nullptr;
    constexpr std::size_t InspectedAtMost = 50;
    for (const API_Guid& guid : selections.Of(model, page))
        if (const Element* e = model.FindAlive(guid)) {
            selection.push_back(ElementRef(*e));
            if (inspect.size() < InspectedAtMost) {
                inspected = e;
                inspect.push_back(InspectElement(model, *e));
                inspect.back()["rev"] = ElementRevision(model, *e);
            }
        }
    if (inspect.size() == 1) inspect.back()["figures"] = AreaFiguresOf(*inspected);
    state["selection"] = std::move(selection);
    state["inspect"] = std::move(inspect);

    AddProjectFacts(state, model);

    state["menus"] = MenuPicture();
    state["palette"] = palette != nullptr ? host.toolkit.Describe(*palette) : Json();
    state["undo"] = {{"undo", model.UndoNames()}, {"redo", model.RedoNames()}};
    // What the page must quote when it writes a line: the keywords of every row of the action table, and the
    // queries a reference could be taken for (docs/script-language.md).
    state["grammar"] = {{"keywords", GrammarKeywords()},
                        {"queries", QueryWords()},
                        {"queryPrefixes", QueryPrefixes()},
                        {"literal", LiteralRefPrefix}};

    AddTranscript(state, since);
    // The recorded script only grows; a page that holds more lines than there are (a page left open over a
    // restart) gets them all again.
    const std::size_t scriptStart = scriptFrom <= recorded.size() ? scriptFrom : 0;
    state["scriptFrom"] = scriptStart;
    state["scriptTotal"] = recorded.size();
    state["script"] = std::vector<std::string>(recorded.begin() + static_cast<std::ptrdiff_t>(scriptStart),
                                               recorded.end());
    state["pending"] = answers.Pending();
    Json notices = Json::array();
    for (const std::string& notice : answers.Notices())
        notices.push_back(ForPage(notice));
    state["notices"] = std::move(notices);
    state["bcf"] = PlacedTopicsJson(model); // the topics read last, their markers in metres
    return Dump(state);
}

// Puts the start command and the recorded lines into one script. Paths are cut to their file
// names, so the files have to lie where the replay is started. An import wins over a project when
// both are set, and the mapping options are written only with an import.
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

bool WorkspaceSession::IfcExport(std::string* text, std::string* name, std::string* problem) {
    const Model& model = Host::Get().model();
    if (model.importedIfcPath.empty()) {
        *problem = "the project was not imported from an IFC file: there is no IFC to export";
        return false;
    }
    UnitsIfc made;
    if (!MakeUnitsIfc(model, &made, problem)) {
        *problem = ForPage(*problem);
        return false;
    }
    *text = std::move(made.text);
    *name = std::filesystem::path(model.importedIfcPath).stem().string() + "-units.ifc";
    return true;
}

std::string WorkspaceSession::ReportText() const {
    std::string text;
    for (const std::string& line : Host::Get().reportLines)
        text += ForPage(line) + "\n";
    return text;
}

std::string WorkspaceSession::ScheduleText() const {
    Host& host = Host::Get();
    // The schedule reads the palette, so pending updates are brought in first.
    host.toolkit.Flush();
    return ScheduleCsv(BuildSchedule(host.model(), AddOnPalette()));
}

std::string WorkspaceSession::PaletteRow(short item, short row) const {
    const PanelState* palette = AddOnPalette();
    if (palette == nullptr) return "[]";
    return Dump(PaletteRowElements(Host::Get().model(), *palette, item, row));
}

bool WorkspaceSession::PlanSvg(short story, bool links, std::string* svg) {
    Host& host = Host::Get();
    const Model& model = host.model();
    bool known = false;
    for (const Story& s : model.stories)
        known |= s.index == story;
    if (!known) return false;
    host.toolkit.Flush();
    *svg = plans.Plan(model, story, AddOnPalette(), links, modelEpoch).svg;
    return true;
}

} // namespace Headless
