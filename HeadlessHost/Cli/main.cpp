// main.cpp - flatcard-host: the headless host's command line (docs/user-guide.md).
#include "ActionTable.hpp"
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

int RunHost(int argc, char** argv) {
    CLI::App app{Description};
    app.footer("Actions of a session script (docs/script-language.md):\n" + Headless::ActionUsageText());
    Headless::RunnerOptions options;
    std::string script;
    bool noAddOn = false;
    auto* project = app.add_option("--project", options.projectPath, "project file (JSON) to open first");
    auto* import = app.add_option("--import", options.importPath,
                                  "IFC file (IFC2X3 or IFC4) to import first, in place of --project "
                                  "(docs/ifc-import.md)");
    import->excludes(project);
    app.add_option("--mapping", options.mappingPath, "the import's mapping file (JSON)")->needs(import);
    app.add_option("--map", options.mapSettings,
                   "one setting of the import's mapping, KEY=SOURCE (after the mapping file; repeatable)")
        ->needs(import);
    app.add_option("--script", script, "session script; without one, actions are read from standard input");
    app.add_flag("--json", state.json, "write the transcript as JSON lines instead of readable text");
    app.add_flag("--strict", options.strict,
                 "an alert or dialog without an answer in the script is an error");
    app.add_option("--out", options.outDir,
                   "directory for saved projects, dumps and the transcript files; every path a script "
                   "writes stays inside it");
    app.add_option("--prefs", options.prefsPath, "preferences file of the add-on (kept across runs)");
    app.add_option("--addon", options.bundlePath, "the add-on bundle")->capture_default_str();
    app.add_option("--resources", options.resourcePath, "the add-on's resource file")->capture_default_str();
    std::string renderDir;
    std::string renderScale;
    app.add_option("--render", renderDir,
                   "after the session, write every story's plan (SVG), the palette and the area schedule "
                   "into this directory (relative to --out)");
    app.add_option("--render-scale", renderScale,
                   "the plans' scale, 1:N (default: the largest usual scale at which the largest story fits)")
        ->check([](const std::string& text) {
            int n = 0;
            std::string error;
            return Headless::ParseScale(text, &n, &error) ? std::string() : error;
        });
    app.add_flag("--no-addon", noAddOn,
                 "run without loading the add-on (to check project files and scripts)");
    // Faults at start: armed before the add-on's entry points and the first project event run.
    std::vector<std::string> startFaults;
    app.add_option(
        "--fault", startFaults,
        "FUNCTION[:NTH]:CODE: call NTH (default 1) of the host function answers CODE while the add-on "
        "loads and starts (repeatable)");
    std::string exportIfc;
    app.add_option(
        "--export-ifc", exportIfc,
        "after the session, write the imported IFC file back with a zone per TOP (relative to --out)");
    std::vector<std::string> skips;
    app.add_option("--skip", skips,
                   "a source whose spaces the import leaves out, SOURCE~PATTERN (repeatable)")
        ->needs(import);
    // The browser workspace (docs/workspace.md): the page is the host's window, until SIGINT or SIGTERM.
    Headless::WorkspaceOptions serve;
    bool serveFlag = false;
    app.add_flag("--serve", serveFlag,
                 "serve the workspace page (the plan, the palette, the dialogs) and print its URL");
    app.add_option("--port", serve.server.port, "the workspace's port (default: a free one)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--listen", serve.server.listen,
                   "the workspace's address (default: 127.0.0.1, this machine only)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is asked for and given; every mistake on the command line is status 2.
        const int code = app.exit(e);
        return code == static_cast<int>(CLI::ExitCodes::Success) ? 0 : 2;
    }
    for (const std::string& skip : skips)
        options.mapSettings.push_back("skip=" + skip);
    options.loadAddOn = !noAddOn;
    if (!renderScale.empty()) {
        std::string error;
        Headless::ParseScale(renderScale, &options.renderScale, &error);
    }
    for (const std::string& text : startFaults) {
        Headless::PendingFault fault;
        std::string problem;
        if (!Headless::ParseFaultOption(text, &fault, &problem)) {
            std::cerr << problem << "\n";
            return 2;
        }
        options.startFaults.push_back(fault);
    }
    if (serveFlag) {
        if (!script.empty() || noAddOn) {
            std::cerr
                << "--serve takes the project from --project or --import; not with --script or --no-addon\n";
            return 2;
        }
        Headless::Host::Get().transcript.sink = [](const Headless::Event& event) {
            if (event.kind == "error") std::cerr << Readable(event) << "\n";
        };
        serve.runner = options;
        return Headless::ServeUntilSignalled(serve);
    }

    Headless::Host& host = Headless::Host::Get();
    const bool json = state.json;
    host.transcript.sink = [json](const Headless::Event& event) {
        std::cout << (json ? JsonLine(event) : Readable(event)) << "\n";
        if (event.kind == "error" || event.kind == "expect") std::cout.flush();
    };

    // Nothing runs before every path of the command line is known to be usable.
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

    std::vector<Headless::Action> actions;
    if (!script.empty()) {
        std::string text, problem;
        if (!ReadFile(script, "session script", &text, &problem)) return Error(problem, {{"file", script}});
        std::vector<std::string> problems;
        if (!Headless::ParseScript(text, script, &actions, &problems)) {
            for (const std::string& p : problems)
                host.transcript.Emit("error", p, {{"problem", p}});
            return Error("the script was not run", {{"file", script}});
        }
        options.scriptDir = std::filesystem::path(script).parent_path().string();
    }

    Headless::SessionRunner runner(options);
    if (runner.Start()) {
        if (!script.empty()) {
            runner.Run(actions);
        } else {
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
        if (!renderDir.empty()) runner.RenderTo(renderDir);
        if (!exportIfc.empty()) runner.ExportIfcTo(exportIfc);
        runner.Finish();
    }
    return Close(runner.ExitStatus());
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
