// main.cpp - flatcard-host: the headless host's command line (docs/user-guide.md).
#include "ActionTable.hpp"
#include "AreaProfile.hpp"
#include "AtomicFile.hpp"
#include "Host.hpp"
#include "OutputFiles.hpp"
#include "PlanScale.hpp"
#include "SessionRunner.hpp"
#include "Workspace.hpp"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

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
    nlohmann::json line = {{"kind", event.kind}, {"text", event.text}, {"data", event.data}};
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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

int Error(const std::string& problem, const nlohmann::json& data = nlohmann::json::object()) {
    nlohmann::json all = data;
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
    "input, a failed action or save, or an internal error of the host.";

// Everything the command line says.
struct CommandLine {
    Headless::RunnerOptions options;
    std::string script;
    bool noAddOn = false;
    std::string renderDir, renderScale, exportIfc;
    std::vector<std::string> startFaults, skips;
    bool serve = false;
    Headless::WorkspaceOptions workspace;
};

// The options, with their help; a list, so longer than a function should be.
void DeclareOptions(CLI::App& app, CommandLine& c) {
    Headless::RunnerOptions& options = c.options;
    auto* project = app.add_option("--project", options.projectPath, "project file (JSON) to open first");
    auto* import = app.add_option("--import", options.importPath,
                                  "IFC file (IFC2X3 or IFC4) to import first, in place of --project "
                                  "(docs/ifc-import.md)");
    import->excludes(project);
    app.add_option("--mapping", options.mappingPath, "the import's mapping file (JSON)")->needs(import);
    app.add_option("--map", options.mapSettings,
                   "one setting of the import's mapping, KEY=SOURCE (after the mapping file; repeatable)")
        ->needs(import);
    app.add_option("--skip", c.skips,
                   "a source whose spaces the import leaves out, SOURCE~PATTERN (repeatable)")
        ->needs(import);
    app.add_option("--script", c.script, "session script; without one, actions are read from standard input");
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
    app.add_flag("--no-addon", c.noAddOn,
                 "run without loading the add-on (to check project files and scripts)");
    // Faults at start: armed before the add-on's entry points and the first project event run.
    app.add_option(
        "--fault", c.startFaults,
        "FUNCTION[:NTH]:CODE: call NTH (default 1) of the host function answers CODE while the add-on "
        "loads and starts (repeatable)");
    // The browser workspace (docs/workspace.md): the page is the host's window, until SIGINT or SIGTERM.
    app.add_flag("--serve", c.serve,
                 "serve the workspace page (the plan, the palette, the dialogs) and print its URL");
    app.add_option("--port", c.workspace.server.port, "the workspace's port (default: a free one)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--listen", c.workspace.server.listen,
                   "the workspace's address (default: 127.0.0.1, this machine only)");
}

// The options that need more than CLI11 reads; false with *problem for a start fault or an area profile it
// cannot read.
bool CompleteOptions(CommandLine& c, std::string* problem) {
    for (const std::string& skip : c.skips)
        c.options.mapSettings.push_back("skip=" + skip);
    c.options.loadAddOn = !c.noAddOn;
    if (!c.renderScale.empty()) Headless::ParseScale(c.renderScale, &c.options.renderScale, problem);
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

int RunSession(CommandLine& c) {
    Headless::Host& host = Headless::Host::Get();
    const bool json = state.json;
    host.transcript.sink = [json](const Headless::Event& event) {
        std::cout << (json ? JsonLine(event) : Readable(event)) << "\n";
        if (event.kind == "error" || event.kind == "expect") std::cout.flush();
    };
    if (int status = CheckPaths(c.options); status != 0) return status;

    std::vector<Headless::Action> actions;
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
        if (!c.script.empty())
            runner.Run(actions);
        else
            RunStandardInput(runner);
        if (!c.renderDir.empty()) runner.RenderTo(c.renderDir);
        if (!c.exportIfc.empty()) runner.ExportIfcTo(c.exportIfc);
        runner.Finish();
    }
    return Close(runner.ExitStatus());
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
    return c.serve ? Serve(c) : RunSession(c);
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
