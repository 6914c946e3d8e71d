// SessionRunner.cpp - the session runner: every script action, from opening a project to expectations.
#include "SessionRunner.hpp"

#include "ActionTable.hpp"
#include "Actions/Actions.hpp"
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

bool ParseFaultOption(const std::string& text, PendingFault* fault, std::string* problem) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', from = at + 1))
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    long long nth = 1, code = 0;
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
        if (!WriteTextFile(path, RenderPaletteSvg(*palette), problem)) {
            *problem += WrittenBefore(files);
            return false;
        }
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

bool SessionRunner::OutPath(const std::string& path, std::string* resolved, std::string* problem) const {
    return ResolveOutputFile(options.outDir, path, resolved, problem);
}

bool SessionRunner::OutFolder(const std::string& path, std::string* resolved, std::string* problem) const {
    return ResolveOutputFolder(options.outDir, path, resolved, problem);
}

void SessionRunner::LineRefused(const std::string& problem) {
    ++errors;
    H().transcript.Emit("error", problem, {{"problem", problem}});
}

bool SessionRunner::Start() {
    Host& host = H();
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
    handleBaseline = LiveHandleCount();
    return true;
}

void SessionRunner::ArmFaults(const std::vector<PendingFault>& faults) {
    for (const PendingFault& f : faults)
        H().faults.Arm(f.function, f.nth, f.code, f.persistent);
}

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

bool SessionRunner::ReloadAddOn(std::string* problem) {
    Host& host = H();
    if (host.loader.IsLoaded()) host.loader.Unload();
    if (!host.loader.Load(options.bundlePath, options.resourcePath, problem, false)) {
        if (host.faults.Fired()) {
            problem->clear();
            host.transcript.Emit("info", "the add-on did not start: the session goes on without it",
                                 {{"loaded", false}});
            return true;
        }
        return false;
    }
    host.notifier.SendProjectEvent(APINotify_Open);
    FlushUi();
    return true;
}

bool SessionRunner::RenderTo(const std::string& dir) {
    std::string problem;
    std::string target;
    RenderOptions renderOptions;
    renderOptions.scaleDenominator = options.renderScale;
    if (OutFolder(dir, &target, &problem) && RenderAll(target, renderOptions, &problem) &&
        WriteSchedule((std::filesystem::path(target) / "schedule.csv").string(), &problem))
        return true;
    ++errors;
    H().transcript.Emit("error", problem, {{"problem", problem}});
    return false;
}

bool SessionRunner::ExportIfcTo(const std::string& path) {
    std::string problem;
    std::string target;
    if (OutPath(path, &target, &problem) && WriteImportedIfc(target, &problem)) return true;
    ++errors;
    H().transcript.Emit("error", problem, {{"problem", problem}});
    return false;
}

void SessionRunner::Finish() {
    if (!pendingFaults.empty()) { // armed by the last lines, for an action that never came
        H().transcript.Emit("info", "no action came after the last fault lines",
                            {{"faults", pendingFaults.size()}});
        ArmFaults(pendingFaults);
        ReportFaults();
        pendingFaults.clear();
    }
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
    if (armed) ArmFaults(pendingFaults);
    std::string problem;
    bool ok = true;
    const Action* toRun = &action;
    Action readHere;
    if (!action.parsed) { // made by hand (--project, --import): its arguments are read now
        readHere = action;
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
    FlushUi();
    if (armed) {
        ReportFaults();
        pendingFaults.clear();
    }
    if (!ok) return Error(action, problem);
    return true;
}

} // namespace Headless
