// SessionRunner.cpp - the session runner: every script action, from opening a project to expectations.
#include "SessionRunner.hpp"

#include "ActionTable.hpp"
#include "AreaOutputs.hpp"
#include "Host.hpp"
#include "HostServices.hpp"
#include "MemoryHandles.hpp"
#include "NumberText.hpp"
#include "OutputFiles.hpp"
#include "Render.hpp"

#include <cstdint>
#include <filesystem>

namespace Headless {

namespace {

// Runs session actions one at a time against the Host that Host::Get() returns, and keeps the
// counts that become the exit status. Start prepares the host and loads the add-on, Run passes the
// actions through Perform, and Finish settles leftover faults and unloads. Script lines and
// command-line options meet in Perform, which arms the waiting faults, runs the action's table
// row, flushes the UI and then reports. What happened goes to the host's transcript, while the
// runner keeps its options, the counts, the handle baseline, the open project and the faults
// waiting for an action.
Host& H() {
    return Host::Get();
}

} // namespace

std::string DefaultBundlePath() {
    return FC_DEFAULT_BUNDLE;
}

std::string DefaultResourcePath() {
    return FC_DEFAULT_RESOURCES;
}

// On failure *fault is left as it was. With two parts NTH stays 1, so the fault hits the first
// call.
bool ParseFaultOption(const std::string& text, PendingFault* fault, std::string* problem) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The step moves from past the colon before searching again. For
    // ACAPI_Register_Menu:2:0x81060001 the colons are at 19 and 21, so the loop pushes the name
    // and "2", and the line after it pushes the code.
    for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', from = at + 1))
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    long long nth = 1, code = 0;
    // The code range spans signed and unsigned 32 bits, so a code may be a negative decimal or
    // plain hexadecimal: 0x81060001 is 2164654081, above INT32_MAX but within UINT32_MAX. NTH is
    // held to 1..INT32_MAX so that the cast to int below loses nothing.
    bool ok = (parts.size() == 2 || parts.size() == 3) && !parts[0].empty() &&
              ParseInt(parts.back(), &code) &&
              (parts.size() == 2 || (ParseInt(parts[1], &nth) && nth >= 1 && nth <= INT32_MAX)) &&
              code >= INT32_MIN && code <= UINT32_MAX;
    if (!ok) {
        *problem =
            "--fault " + text + ": expected FUNCTION[:NTH]:CODE, e.g. ACAPI_Register_Menu:2:0x81060001";
        return false;
    }
    fault->function = parts[0];
    fault->nth = static_cast<int>(nth);
    fault->code = static_cast<GSErrCode>(code);
    fault->persistent = false;
    return true;
}

SessionRunner::SessionRunner(RunnerOptions options) : options(std::move(options)) {}

// With scriptDir "scripts", "a.ifc" becomes "scripts/a.ifc". An absolute path, such as those
// OpenProjectFirst builds, comes back unchanged.
std::string SessionRunner::InPath(const std::string& path) const {
    if (path.empty() || std::filesystem::path(path).is_absolute() || options.scriptDir.empty()) return path;
    return (std::filesystem::path(options.scriptDir) / path).string();
}

// Takes the first registered palette that the toolkit has a panel for. Null means none is built,
// and callers must allow for it: RenderAll then leaves out palette.svg.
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
    // A copy, because the caller's options are const and the unit figures have to be filled in
    // before RenderPlans draws with them.
    RenderOptions withFigures = renderOptions;
    if (!UnitFigureNotes(host.model(), options.areaProfiles, &withFigures.unitFigures, problem)) return false;
    if (!RenderPlans(host.model(), palette, dir, withFigures, &files, problem)) return false;
    if (palette != nullptr) {
        std::string path = (std::filesystem::path(dir) / "palette.svg").string();
        // The plans are already on disk at this point, so the problem is extended with the files
        // written before the failure.
        if (!WriteTextFile(path, RenderPaletteSvg(*palette), problem)) {
            *problem += WrittenBefore(files);
            return false;
        }
        files.push_back(path);
    }
    Json list = files;
    std::string text = "rendered";
    for (const std::string& f : files)
        text += " " + f;
    // Sent once everything is written, with palette.svg in the list when there is one; a failed
    // rendering returns earlier without this event.
    host.transcript.Emit("info", text, {{"files", list}});
    return true;
}

// The CSV is written and announced before the workbook is tried, so a workbook failure returns
// false with the CSV and its event already out.
bool SessionRunner::WriteSchedule(const std::string& path, std::string* problem) {
    Host& host = H();
    FlushUi();
    std::vector<ScheduleRow> rows = BuildSchedule(host.model(), AddOnPalette());
    if (!WriteTextFile(path, ScheduleCsv(rows), problem)) return false;
    host.transcript.Emit("show", "area schedule (" + path + "):\n" + ScheduleTable(rows),
                         {{"file", path}, {"stamps", rows.size()}});
    const std::string book = std::filesystem::path(path).replace_extension(".xlsx").string();
    if (!WriteAreaWorkbookOf(host.model(), options.areaProfiles, ProjectName(), book, problem)) return false;
    host.transcript.Emit("info", "area workbook " + book, {{"file", book}});
    return true;
}

// Works from the model without the palette, so it needs no FlushUi of its own as RenderAll and
// WriteSchedule do.
bool SessionRunner::WriteReport(const std::string& path, std::string* problem) {
    Host& host = H();
    if (!WriteAreaReportOf(host.model(), options.areaProfiles, ProjectName(), path, problem)) return false;
    host.transcript.Emit("info", "area report " + path, {{"file", path}});
    return true;
}

// The stem drops the folder and the last extension: "site/house.v2.ifc" gives "house.v2".
std::string SessionRunner::ProjectName() const {
    const std::string& from = options.projectPath.empty() ? options.importPath : options.projectPath;
    return from.empty() ? std::string("the project") : std::filesystem::path(from).stem().string();
}

// Callers must write to *resolved and not to path, since the check against the output folder holds
// for the resolved form.
bool SessionRunner::OutPath(const std::string& path, std::string* resolved, std::string* problem) const {
    return ResolveOutputFile(options.outDir, path, resolved, problem);
}

bool SessionRunner::OutFolder(const std::string& path, std::string* resolved, std::string* problem) const {
    return ResolveOutputFolder(options.outDir, path, resolved, problem);
}

// No Action exists for a line that could not be read, so the event carries the problem without
// file and line. The count makes ExitStatus return 2.
void SessionRunner::LineRefused(const std::string& problem) {
    ++errors;
    H().transcript.Emit("error", problem, {{"problem", problem}});
}

bool SessionRunner::Start() {
    Host& host = H();
    // Strictness and the preferences path are set before the loader runs, because the add-on may
    // raise alerts or read preferences while it starts.
    host.answers.strict = options.strict;
    if (!options.prefsPath.empty()) host.preferences.filePath = options.prefsPath;
    host.NewProject();
    if (!options.loadAddOn && !options.startFaults.empty()) {
        ArmFaults(options.startFaults); // nothing starts: each is said to be never reached
        ReportFaults();
    }
    if (options.loadAddOn) {
        ArmFaults(options.startFaults);
        std::string problem;
        bool loaded = host.loader.Load(options.bundlePath, options.resourcePath, &problem);
        if (loaded) {
            host.NewProject(); // the built-in parts the add-on registered go into the project
            host.notifier.SendProjectEvent(APINotify_New);
            FlushUi();
        }
        // Has to be read before ReportFaults, which disarms the faults. A failed load during which
        // a given fault fired is the result the caller asked for, so it is no error and the
        // session goes on without the add-on.
        bool staged = !loaded && !options.startFaults.empty() && host.faults.Fired();
        if (!options.startFaults.empty()) ReportFaults();
        if (!loaded && !staged) {
            ++errors;
            return false;
        }
        if (staged)
            host.transcript.Emit("info", "the add-on did not start: the session goes on without it",
                                 {{"loaded", false}});
    }
    // Taken last, so that handles the add-on still holds after starting belong to the baseline and
    // do not show up as growth in the "handles" subject.
    handleBaseline = LiveHandleCount();
    return true;
}

void SessionRunner::ArmFaults(const std::vector<PendingFault>& faults) {
    for (const PendingFault& f : faults)
        H().faults.Arm(f.function, f.nth, f.code, f.persistent);
}

// Disarming has to follow the loop, which reads the armed list. It also keeps a fault that did not
// fire from reaching into a later action.
void SessionRunner::ReportFaults() {
    Host& host = H();
    for (const ArmedFault& f : host.faults.Armed())
        host.transcript.Emit("info", "injected fault " + FaultOutcome(f),
                             {{"fired", f.answered > 0},
                              {"function", f.function},
                              {"nth", f.nth},
                              {"code", f.code},
                              {"calls", f.calls},
                              {"answered", f.answered}});
    host.faults.Disarm();
}

// Runs inside an action, so the faults Perform armed are still in force during the load and are
// reported after this returns.
bool SessionRunner::ReloadAddOn(std::string* problem) {
    Host& host = H();
    if (host.loader.IsLoaded()) host.loader.Unload();
    if (!host.loader.Load(options.bundlePath, options.resourcePath, problem, false)) {
        // The fault did its work, so the action succeeds; the problem the loader left is cleared
        // to match.
        if (host.faults.Fired()) {
            problem->clear();
            host.transcript.Emit("info", "the add-on did not start: the session goes on without it",
                                 {{"loaded", false}});
            return true;
        }
        return false;
    }
    // Start makes a new project and sends APINotify_New. Here the project stays open across the
    // reload, so the add-on is told of an opened one.
    host.notifier.SendProjectEvent(APINotify_Open);
    FlushUi();
    return true;
}

bool SessionRunner::RenderTo(const std::string& dir) {
    std::string problem;
    std::string target;
    RenderOptions renderOptions;
    renderOptions.scaleDenominator = options.renderScale;
    // The steps share one problem and stop at the first failure, so a failed rendering counts as
    // one error. Files written by earlier steps stay.
    if (OutFolder(dir, &target, &problem) && RenderAll(target, renderOptions, &problem) &&
        WriteSchedule((std::filesystem::path(target) / "schedule.csv").string(), &problem) &&
        WriteReport((std::filesystem::path(target) / "report.pdf").string(), &problem))
        return true;
    ++errors;
    H().transcript.Emit("error", problem, {{"problem", problem}});
    return false;
}

bool SessionRunner::RunOption(const std::string& verb, const std::string& option,
                              const std::vector<Token>& words, const std::string& shown) {
    // row and parsed stay empty and line stays 0: Perform therefore parses the words itself, and
    // Placed leaves the "file:line" prefix off the problem.
    Action action;
    action.verb = verb;
    action.file = option;
    action.source = shown;
    action.args = words;
    return RunAction(action);
}

void SessionRunner::Finish() {
    if (!pendingFaults.empty()) { // armed by the last lines, for an action that never came
        H().transcript.Emit("info", "no action came after the last fault lines",
                            {{"faults", pendingFaults.size()}});
        // Arming and reporting with no action in between gives each leftover fault its own event.
        // The report also disarms them, so they cannot strike the unload below.
        ArmFaults(pendingFaults);
        ReportFaults();
        pendingFaults.clear();
    }
    if (H().loader.IsLoaded()) H().loader.Unload();
}

int SessionRunner::ExitStatus() const {
    // Errors outrank expectations: one error and three failed expectations give 2. Unanswered
    // alerts and dialogs count under strict alone.
    if (errors > 0) return 2;
    if (failedExpectations > 0 || (options.strict && H().answers.unansweredCount > 0)) return 1;
    return 0;
}

void SessionRunner::OpenProjectFirst() {
    // The flag is set through ProjectOpened, so a second call after a successful opening does
    // nothing.
    if (projectOpened) return;
    // Paths on the command line are the caller's, relative to the working directory, not to the script.
    if (!options.importPath.empty()) {
        // The order is the IFC file, the mapping file when given, then the settings. Paths are
        // whole tokens, so a file named "a=b.ifc" is not split as key=value, while settings go in
        // as written because they must be.
        std::vector<Token> words;
        for (const std::string& path : {options.importPath, options.mappingPath})
            if (!path.empty()) words.push_back(Token::Whole(std::filesystem::absolute(path).string()));
        for (const std::string& setting : options.mapSettings)
            words.push_back(Token::AsWritten(setting));
        RunOption("import", "--import", words, "import " + options.importPath);
        return;
    }
    if (!options.projectPath.empty())
        RunOption("open", "--project", {Token::Whole(std::filesystem::absolute(options.projectPath).string())},
                  "open " + options.projectPath);
}

bool SessionRunner::Run(const std::vector<Action>& actions) {
    bool opensItself = !actions.empty() && (actions.front().verb == "open" || actions.front().verb == "new" ||
                                            actions.front().verb == "import");
    // A script that begins with open, new or import chooses its own project, and the command
    // line's is then not opened.
    if (!opensItself) OpenProjectFirst();
    // OpenProjectFirst returns nothing, so failure is seen by the count. The count covers the
    // whole session: an error from before Run stops it here too.
    if (errors > 0) return false;
    for (const Action& action : actions)
        if (!RunAction(action)) return false;
    return true;
}

// An action's problem as the transcript states it: with the action's file and line; an action of the command
// line (line 0) has no place of its own, and its problem names the file.
namespace {

std::string Placed(const Action& action, const std::string& problem) {
    return action.line > 0 ? action.Where() + ": " + problem : problem;
}

} // namespace

bool SessionRunner::Error(const Action& action, const std::string& problem) {
    // The event's text has the place in front, while its "problem" field holds the bare problem
    // beside separate file and line fields.
    ++errors;
    const std::string text = Placed(action, problem);
    H().transcript.Emit("error", text, {{"file", action.file}, {"line", action.line}, {"problem", problem}});
    return false;
}

bool SessionRunner::RunAction(const Action& action) {
    return Perform(action).ok;
}

ActionOutcome SessionRunner::Perform(const Action& action) {
    Host& host = H();
    host.answers.ForgetRepeats();
    host.transcript.Emit("action", action.source,
                         {{"file", action.file}, {"line", action.line}, {"verb", action.verb}});
    // A fault line does not arm what is waiting, so several in a row gather: fault, fault, open
    // arms both for open.
    bool armed = !pendingFaults.empty() && action.verb != "fault";
    if (armed) ArmFaults(pendingFaults);
    std::string problem;
    bool ok = true;
    const Action* toRun = &action;
    // Declared outside the block below because toRun may point to it until the action has run.
    Action readHere;
    if (!action.parsed) { // made by hand (--project, --import): its arguments are read now
        readHere = action;
        // On success this must have filled row and parsed, since both are dereferenced when the
        // action runs. On failure the run is skipped, but waiting faults are still reported and
        // used up.
        ok = ParseActionArgs(&readHere, &problem);
        toRun = &readHere;
    }
    if (ok) {
        // An exception no reader or writer caught at its place ends the action as an error of its line; the
        // session stops there as at any failed action.
        try {
            ActionContext context{host, *this, *toRun, problem};
            ok = toRun->row->handlers.run(context, *toRun->parsed);
        } catch (const std::exception& e) {
            ok = false;
            problem = action.verb + ": stopped on an internal error: " + e.what();
        }
    }
    // Done before the faults are reported, after success and failure alike, so host calls made
    // while flushing still count towards this action's faults.
    FlushUi();
    if (armed) {
        ReportFaults();
        pendingFaults.clear();
    }
    if (ok) return {true, std::string()};
    Error(action, problem);
    return {false, Placed(action, problem)};
}

} // namespace Headless
