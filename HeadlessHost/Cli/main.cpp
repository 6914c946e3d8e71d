// main.cpp - flatcard-host: the headless host's command line (docs/user-guide.md).
#include "ActionTable.hpp"
#include "AreaProfile.hpp"
#include "AtomicFile.hpp"
#include "Host.hpp"
#include "IdsRun.hpp"
#include "OutputFiles.hpp"
#include "PlanScale.hpp"
#include "SessionRunner.hpp"
#include "TerminalProgress.hpp"
#include "Workspace.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

using Headless::Json;

// A readable line for each event; the prefix tells the kinds apart at a glance.
std::string Readable(const Headless::Event& event) {
    static const std::pair<const char*, const char*> prefixes[] = {
        {"action", "> "},         {"error", "error: "},   {"alert", "! "},
        {"dialog", "! "},         {"report", "report: "}, {"debug", "debug: "},
        {"palette", "palette: "}, {"show", ""},           {"expect", ""},
    };
    std::string prefix = "  ";
    for (const auto& [kind, text] : prefixes)
        if (event.kind == kind) prefix = text;
    std::string out = prefix;
    std::string indent(prefix.size() < 2 ? 2 : prefix.size(), ' ');
    for (char c : event.text) {
        out.push_back(c);
        if (c == '\n') out += indent;
    }
    return out;
}

std::string JsonLine(const Headless::Event& event) {
    Json line = {{"kind", event.kind}, {"text", event.text}, {"data", event.data}};
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Reads a whole file; false with *problem when it cannot.
bool ReadFile(const std::string& path, const char* what, std::string* text, std::string* problem) {
    if (std::string p = Headless::InputFileProblem(path, true); !p.empty()) {
        *problem = p;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    if (in) buffer << in.rdbuf();
    if (!in || in.bad()) {
        *problem = path + ": cannot read the " + what;
        return false;
    }
    *text = buffer.str();
    return true;
}

// What the last guard needs to close a run that ended on an exception.
struct RunState {
    bool json = false;
    std::string outDir; // set once --out is known to be usable
};
RunState state;

// transcript.txt and transcript.jsonl in --out, each saved whole; false with *problem.
bool WriteTranscriptFiles(std::string* problem) {
    if (state.outDir.empty()) return true;
    std::string text, lines;
    for (const Headless::Event& event : Headless::Host::Get().transcript.Events()) {
        text += Readable(event) + "\n";
        lines += JsonLine(event) + "\n";
    }
    for (const auto& [name, content] :
         {std::pair{"transcript.txt", &text}, std::pair{"transcript.jsonl", &lines}}) {
        std::string path;
        if (!Headless::ResolveOutputFile(state.outDir, name, &path, problem) ||
            !Headless::WriteFileAtomically(path, *content, problem))
            return false;
    }
    return true;
}

// Ends the run: the transcript files, then the status (2 when they could not be written).
int Close(int status) {
    std::string problem;
    if (!WriteTranscriptFiles(&problem)) {
        Headless::Host::Get().transcript.Emit("error", problem, {{"problem", problem}});
        status = 2;
    }
    std::cout.flush();
    return status;
}

int Error(const std::string& problem, const Json& data = Json::object()) {
    Json all = data;
    all["problem"] = problem;
    Headless::Host::Get().transcript.Emit("error", problem, all);
    return Close(2);
}

const char* const Description =
    "flatcard-host: runs the Flatcard add-on in a headless host.\n"
    "Opens a project file, plays a session script (or actions typed on standard input) and shows\n"
    "what the add-on did.\n"
    "Exit status: 0 all went well; 1 an expectation failed or (--strict) an alert or dialog went\n"
    "unanswered; 2 an error: a mistake on the command line, an unusable --out, an unreadable or\n"
    "malformed input file, a bad script line (then nothing runs), a bad line typed on standard\n"
    "input, a failed action or save, or an internal error of the host.\n"
    "With --ids: 1 also when a specification failed; 2 when the IDS or the model was refused.";

// Everything the command line says.
struct CommandLine {
    Headless::RunnerOptions options;
    std::string script;
    bool noAddOn = false;
    std::string renderDir, renderScale, exportIfc;
    std::string bcf, bcfAuthor, bcfIn;
    std::vector<std::string> compare; // --compare OLD NEW
    std::vector<std::string> startFaults, skips;
    bool serve = false;
    Headless::WorkspaceOptions workspace;
    std::string idsPath, ifcPath, writeIds; // docs/ids.md
};

// The options, with their help; a list, so longer than a function should be.
void DeclareOptions(CLI::App& app, CommandLine& c) {
    Headless::RunnerOptions& options = c.options;
    auto* project = app.add_option("--project", options.projectPath, "project file (JSON) to open first");
    auto* import = app.add_option("--import", options.importPath,
                                  "IFC file (IFC2X3, IFC4 or IFC 4.3) to import first, in place of --project "
                                  "(docs/ifc-import.md)");
    import->excludes(project);
    // --compare imports with them too: CompleteOptions asks for one of the two.
    app.add_option("--mapping", options.mappingPath, "the import's mapping file (JSON)");
    app.add_option("--map", options.mapSettings,
                   "one setting of the import's mapping, KEY=SOURCE (after the mapping file; repeatable)");
    app.add_option("--skip", c.skips,
                   "a source whose spaces the import leaves out, SOURCE~PATTERN (repeatable)");
    auto* compare =
        app.add_option("--compare", c.compare,
                       "OLD NEW: what changed between two versions, project or IFC files (IFC files "
                       "imported with --mapping, --map, --skip), unit by unit: the report, and its "
                       "files and overlay plans in compare/ under --out (docs/compare.md)")
            ->expected(2);
    compare->excludes(project)->excludes(import);
    app.add_option("--script", c.script, "session script; without one, actions are read from standard input")
        ->excludes(compare);
    app.add_flag("--json", state.json, "write the transcript as JSON lines instead of readable text");
    app.add_flag("--strict", options.strict,
                 "an alert or dialog without an answer in the script is an error");
    app.add_option("--out", options.outDir,
                   "directory for saved projects, dumps and the transcript files; every path a script "
                   "writes stays inside it");
    app.add_option("--prefs", options.prefsPath, "preferences file of the add-on (kept across runs)");
    app.add_option("--addon", options.bundlePath, "the add-on bundle")->capture_default_str();
    app.add_option("--resources", options.resourcePath, "the add-on's resource file")->capture_default_str();
    app.add_option("--render", c.renderDir,
                   "after the session, write every story's plan (SVG), the palette and the area schedule "
                   "into this directory (relative to --out)");
    app.add_option("--render-scale", c.renderScale,
                   "the plans' scale, 1:N (default: the largest usual scale at which the largest story fits)")
        ->check([](const std::string& text) {
            int n = 0;
            std::string error;
            return Headless::ParseScale(text, &n, &error) ? std::string() : error;
        });
    app.add_option("--area-profile", options.areaProfiles,
                   "an area profile the workbook and the report state figures by, a shipped name (woflv, "
                   "din277, oenorm-b1800) or a profile file; repeatable, side by side (default: the project's)");
    app.add_option(
        "--export-ifc", c.exportIfc,
        "after the session, write the imported IFC file back with a zone per TOP (relative to --out)");
    app.add_option("--bcf", c.bcf,
                   "after the session, write the check palette's findings as a BCF 3.0 archive (relative to "
                   "--out; docs/bcf.md)");
    app.add_option("--bcf-author", c.bcfAuthor,
                   "the author the BCF topics name (default: my name in a shared project, else Flatcard)")
        ->needs("--bcf");
    app.add_option("--bcf-in", c.bcfIn,
                   "after the session, read a BCF 2.1 or 3.0 archive and find its topics on the project");
    app.add_flag("--no-addon", c.noAddOn,
                 "run without loading the add-on (to check project files and scripts)");
    // Faults at start: armed before the add-on's entry points and the first project event run.
    app.add_option(
        "--fault", c.startFaults,
        "FUNCTION[:NTH]:CODE: call NTH (default 1) of the host function answers CODE while the add-on "
        "loads and starts (repeatable)");
    // IDS (docs/ids.md): check a model against an information delivery specification, write the one the
    // import needs.
    auto* ids = app.add_option("--ids", c.idsPath,
                               "IDS file to check the model against: the --ifc file, or else the --import one "
                               "after the session (ids.json and ids.html beside the plans)");
    app.add_option("--ifc", c.ifcPath, "IFC file to check against --ids, whether or not it holds a building")
        ->needs(ids)
        ->excludes(project)
        ->excludes(import);
    app.add_option("--write-ids", c.writeIds,
                   "write the IDS the import's mapping (--mapping, --map, --skip; else the default) needs of "
                   "a model, relative to --out; with --import, of a key's sources the one the model carries");
    // The browser workspace (docs/workspace.md): the page is the host's window, until SIGINT or SIGTERM.
    app.add_flag("--serve", c.serve,
                 "serve the workspace page (the plan, the palette, the dialogs) and print its URL");
    app.add_option("--port", c.workspace.server.port, "the workspace's port (default: a free one)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--listen", c.workspace.server.listen,
                   "the workspace's address (default: 127.0.0.1, this machine only)");
}

// An IFC file, by the name --compare is given.
bool IsIfcName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return extension == ".ifc";
}

// The options that need more than CLI11 reads; false with *problem for a start fault or an area profile it
// cannot read.
bool CompleteOptions(CommandLine& c, std::string* problem) {
    const std::pair<const char*, bool> importOptions[] = {{"--mapping", !c.options.mappingPath.empty()},
                                                          {"--map", !c.options.mapSettings.empty()},
                                                          {"--skip", !c.skips.empty()}};
    for (const auto& [option, given] : importOptions)
        if (given && c.options.importPath.empty() && c.compare.empty()) {
            *problem = std::string(option) + " requires --import or --compare";
            return false;
        }
    if (!c.compare.empty()) { // the newer version is opened as the project, the older compared with it
        (IsIfcName(c.compare[1]) ? c.options.importPath : c.options.projectPath) = c.compare[1];
    }
    for (const std::string& skip : c.skips)
        c.options.mapSettings.push_back("skip=" + skip);
    c.options.loadAddOn = !c.noAddOn;
    if (!c.renderScale.empty() && !Headless::ParseScale(c.renderScale, &c.options.renderScale, problem))
        return false;
    // A profile that cannot be read stops the run before anything is written.
    for (const std::string& name : c.options.areaProfiles)
        if (Headless::AreaProfile profile; !Headless::LoadAreaProfile(name, &profile, problem)) return false;
    for (const std::string& text : c.startFaults) {
        Headless::PendingFault fault;
        if (!Headless::ParseFaultOption(text, &fault, problem)) return false;
        c.options.startFaults.push_back(fault);
    }
    return true;
}

int Serve(CommandLine& c) {
    if (!c.script.empty() || c.noAddOn) {
        std::cerr
            << "--serve takes the project from --project or --import; not with --script or --no-addon\n";
        return 2;
    }
    Headless::Host::Get().transcript.sink = [](const Headless::Event& event) {
        if (event.kind == "error") std::cerr << Readable(event) << "\n";
    };
    // --ids: the imported model checked before the page opens, which marks its failing spaces; how far the
    // check is shows on the terminal, as no page listens yet.
    if (!c.idsPath.empty()) {
        static Headless::Progress::TerminalBar bar(stderr);
        if (Headless::Progress::IsTerminal(stderr)) Headless::Progress::SetListener(&bar);
        std::string problem;
        if (c.options.importPath.empty()) problem = "--ids with --serve checks the --import file: give one";
        else if (Headless::RunIdsCheck(c.idsPath, c.options.importPath, "", Headless::Host::Get().transcript,
                                       &problem) != Headless::IdsOutcome::Refused)
            problem.clear();
        Headless::Progress::SetListener(nullptr);
        if (!problem.empty()) {
            std::cerr << "error: " << problem << "\n";
            return 2;
        }
    }
    c.workspace.runner = c.options;
    return Headless::ServeUntilSignalled(c.workspace);
}

// Nothing runs before every path of the command line is known to be usable: 0, or the run's end.
int CheckPaths(const Headless::RunnerOptions& options) {
    if (!options.outDir.empty()) {
        std::string problem;
        if (!Headless::PrepareOutputFolder(options.outDir, &problem))
            return Error("--out " + problem, {{"option", "--out"}});
        state.outDir = options.outDir;
    }
    const std::pair<const char*, const std::string*> inputs[] = {
        {"--project", &options.projectPath}, {"--import", &options.importPath},
        {"--mapping", &options.mappingPath}, {"--prefs", &options.prefsPath},
        {"--addon", &options.bundlePath},    {"--resources", &options.resourcePath}};
    for (const auto& [option, path] : inputs)
        // The preferences file is written back, so it must be a file; the inputs may be pipes.
        if (std::string problem =
                path->empty() ? "" : Headless::InputFileProblem(*path, path != &options.prefsPath);
            !problem.empty())
            return Error(std::string(option) + " " + problem, {{"option", option}});
    return 0;
}

// A script word in quotes, as ParseLine reads it back.

// Actions typed on standard input, one a line; a bad line is reported and the session goes on.
void RunStandardInput(Headless::SessionRunner& runner) {
    runner.OpenProjectFirst();
    bool prompt = isatty(0) != 0;
    std::string line;
    int lineNo = 0;
    while ((prompt ? (std::cerr << "flatcard> " << std::flush, true) : true) &&
           std::getline(std::cin, line)) {
        ++lineNo;
        Headless::Action action;
        bool isAction = false;
        std::string problem;
        if (!Headless::ParseLine(line, "stdin", lineNo, &action, &isAction, &problem)) {
            runner.LineRefused(problem);
            continue;
        }
        if (isAction) runner.RunAction(action);
    }
}

// --compare OLD NEW: NEW is the project; the action compares OLD with it, an IFC file imported with the
// command line's mapping.
Headless::Action CompareAction(const CommandLine& c) {
    Headless::Action compare;
    compare.verb = "compare";
    compare.file = "--compare";
    compare.source = "compare " + c.compare[0];
    auto word = [&compare](const std::string& text, bool quoted) {
        Headless::Token token;
        token.text = text;
        if (quoted) token.quotedFrom = 0;
        compare.args.push_back(token);
    };
    word(c.compare[0], true);
    if (!IsIfcName(c.compare[0])) return compare;
    if (!c.options.mappingPath.empty()) word(c.options.mappingPath, true);
    for (const std::string& setting : c.options.mapSettings)
        word(setting, false);
    return compare;
}

void PrintTranscript() {
    const bool json = state.json;
    // Long work shows a bar on standard error, when that is a terminal (a log or a pipe gets none).
    static Headless::Progress::TerminalBar bar(stderr);
    const bool showBar = Headless::Progress::IsTerminal(stderr);
    if (showBar) Headless::Progress::SetListener(&bar);
    Headless::Host::Get().transcript.sink = [json, showBar](const Headless::Event& event) {
        if (showBar) bar.Interrupt();
        std::cout << (json ? JsonLine(event) : Readable(event)) << "\n";
        if (event.kind == "error" || event.kind == "expect") std::cout.flush();
    };
}

// The IDS check's folder for ids.json and ids.html: the plans' folder, else the top of --out; none without
// --out. 0, or the run's end.
int IdsFolder(const CommandLine& c, std::string* folder) {
    folder->clear();
    if (state.outDir.empty()) return 0;
    std::string problem;
    if (!Headless::ResolveOutputFolder(state.outDir, c.renderDir.empty() ? "." : c.renderDir, folder, &problem))
        return Error("--ids " + problem, {{"option", "--ids"}});
    return 0;
}

// The check of model against --ids: its outcome as an exit status, or the run's end when it was refused.
int CheckIds(const CommandLine& c, const std::string& model, int* status) {
    std::string folder, problem;
    if (int refused = IdsFolder(c, &folder); refused != 0) return refused;
    const Headless::IdsOutcome outcome =
        Headless::RunIdsCheck(c.idsPath, model, folder, Headless::Host::Get().transcript, &problem);
    if (outcome == Headless::IdsOutcome::Refused) return Error(problem, {{"option", "--ids"}});
    *status = static_cast<int>(outcome);
    return 0;
}

// --write-ids, before anything else runs: 0, or the run's end.
int WriteIds(const CommandLine& c) {
    if (c.writeIds.empty()) return 0;
    std::string problem;
    if (!Headless::WriteImportIds(c.options.mappingPath, c.options.mapSettings, c.options.importPath,
                                  c.options.outDir, c.writeIds, Headless::Host::Get().transcript, &problem))
        return Error("--write-ids " + problem, {{"option", "--write-ids"}});
    return 0;
}

// --ids FILE --ifc MODEL, or --write-ids alone: no add-on, no project.
int RunIdsAlone(CommandLine& c) {
    PrintTranscript();
    if (int status = CheckPaths(c.options); status != 0) return status;
    if (int status = WriteIds(c); status != 0) return status;
    int status = 0;
    if (!c.ifcPath.empty())
        if (int refused = CheckIds(c, c.ifcPath, &status); refused != 0) return refused;
    return Close(status);
}

int RunSession(CommandLine& c) {
    Headless::Host& host = Headless::Host::Get();
    PrintTranscript();
    if (int status = CheckPaths(c.options); status != 0) return status;
    if (int status = WriteIds(c); status != 0) return status;

    std::vector<Headless::Action> actions;
    if (!c.compare.empty()) actions.push_back(CompareAction(c));
    if (!c.script.empty()) {
        std::string text, problem;
        if (!ReadFile(c.script, "session script", &text, &problem))
            return Error(problem, {{"file", c.script}});
        std::vector<std::string> problems;
        if (!Headless::ParseScript(text, c.script, &actions, &problems)) {
            for (const std::string& p : problems)
                host.transcript.Emit("error", p, {{"problem", p}});
            return Error("the script was not run", {{"file", c.script}});
        }
        c.options.scriptDir = std::filesystem::path(c.script).parent_path().string();
    }

    Headless::SessionRunner runner(c.options);
    if (runner.Start()) {
        if (!c.script.empty() || !c.compare.empty())
            runner.Run(actions);
        else
            RunStandardInput(runner);
        if (!c.renderDir.empty()) runner.RenderTo(c.renderDir);
        if (!c.exportIfc.empty())
            runner.RunOption("export-ifc", "--export-ifc", {Headless::Token::Whole(c.exportIfc)},
                             "export-ifc " + c.exportIfc);
        // Read from where the command was given, not from the script's folder.
        if (!c.bcfIn.empty())
            runner.RunOption("bcf-in", "--bcf-in",
                             {Headless::Token::Whole(std::filesystem::absolute(c.bcfIn).string())},
                             "bcf-in " + c.bcfIn);
        if (!c.bcf.empty()) {
            std::vector<Headless::Token> words = {Headless::Token::Whole(c.bcf)};
            if (!c.bcfAuthor.empty()) words.push_back(Headless::Token::Setting("author", c.bcfAuthor));
            runner.RunOption("bcf", "--bcf", words, "bcf " + c.bcf);
        }
        runner.Finish();
    }
    int status = runner.ExitStatus();
    if (!c.idsPath.empty() && status != 2) {
        if (c.options.importPath.empty()) return Error("--ids needs --ifc or --import", {{"option", "--ids"}});
        int idsStatus = 0;
        if (int refused = CheckIds(c, c.options.importPath, &idsStatus); refused != 0) return refused;
        status = std::max(status, idsStatus);
    }
    return Close(status);
}

int RunHost(int argc, char** argv) {
    CLI::App app{Description};
    app.footer("Actions of a session script (docs/script-language.md):\n" + Headless::ActionUsageText());
    CommandLine c;
    DeclareOptions(app, c);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is asked for and given; every mistake on the command line is status 2.
        const int code = app.exit(e);
        return code == static_cast<int>(CLI::ExitCodes::Success) ? 0 : 2;
    }
    if (std::string problem; !CompleteOptions(c, &problem)) {
        std::cerr << problem << "\n";
        return 2;
    }
    if (c.serve) return Serve(c);
    const bool idsAlone = !c.ifcPath.empty() || (!c.writeIds.empty() && c.options.importPath.empty() &&
                                                  c.options.projectPath.empty() && c.script.empty());
    return idsAlone ? RunIdsAlone(c) : RunSession(c);
}

} // namespace

int main(int argc, char** argv) {
    // A file size limit makes a write fail with EFBIG, which the save reports, instead of ending the host.
    std::signal(SIGXFSZ, SIG_IGN);
    // The last guard: whatever was not caught at its place ends the run as an error, with the transcript
    // printed and saved as far as it goes.
    std::string what;
    try {
        return RunHost(argc, argv);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an unknown exception";
    }
    try {
        if (!Headless::Host::Get().transcript.sink) throw std::runtime_error("no transcript yet");
        return Error("the host stopped on an internal error: " + what);
    } catch (...) {
        std::cout.flush();
        std::fprintf(stderr, "error: the host stopped on an internal error: %s\n", what.c_str());
        return 2;
    }
}
