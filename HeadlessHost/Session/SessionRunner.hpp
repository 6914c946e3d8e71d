// SessionRunner.hpp - runs session scripts against the headless host with the add-on loaded.
//
// The runner plays what a user does (UserActions), what the host does on its own (project events, menu
// commands, palette messages), and checks and shows what came of it. It reaches the add-on only through the
// host: the loader, the notifier and the host services.
#pragma once

#include "SessionScript.hpp"

#include "../../Sources/Host/GSRoot.hpp"

#include <string>
#include <vector>

namespace Headless {

struct PanelState;
struct RenderOptions;

// A host call armed to fail during the next action.
struct PendingFault {
    std::string function;
    int nth = 1;
    GSErrCode code = 0;
    bool persistent = false; // and every call after it
};

// Reads a fault of the command line, "FUNCTION[:NTH]:CODE" (NTH and CODE decimal or 0x hexadecimal); false
// and *problem when the text is not one.
[[nodiscard]] bool ParseFaultOption(const std::string& text, PendingFault* fault, std::string* problem);

// The add-on bundle and resource file this build made.
std::string DefaultBundlePath();
std::string DefaultResourcePath();

struct RunnerOptions {
    std::string bundlePath = DefaultBundlePath();
    std::string resourcePath = DefaultResourcePath();
    std::string projectPath; // --project: opened first, unless the script opens a project as its first action
    std::string outDir; // saves, dumps and pictures land here and nowhere else; empty: the working directory
    std::string scriptDir; // relative open paths are read from here; empty: the working directory
    std::string prefsPath; // empty: the host's default preferences file
    bool strict = false;
    bool loadAddOn = true;
    // --import: an IFC file imported first, in place of --project; --mapping: its mapping file; --map:
    // KEY=SOURCE settings applied after the mapping file.
    std::string importPath;
    std::string mappingPath;
    std::vector<std::string> mapSettings;
    int renderScale = 0; // --render-scale 1:N; 0: each plan fitted at a stated scale
    // --area-profile: the profiles the workbook and the report state figures by, in place of the project's
    // choice (shipped names or profile files; docs/areas.md).
    std::vector<std::string> areaProfiles;
    // --fault: armed before the add-on loads, for its entry points and the first project event. An add-on
    // that these faults keep from starting leaves the session running without it (`reload` starts it).
    std::vector<PendingFault> startFaults;
};

// How one action went.
struct ActionOutcome {
    bool ok = false;
    std::string problem; // "file:line: problem" when !ok (a command line's action: its problem alone)
};

class SessionRunner {
public:
    explicit SessionRunner(RunnerOptions options);
    // Loads the add-on into a new project (project event 1). false when it could not be loaded.
    bool Start();
    // Runs the actions in order and stops at the first error; opens --project first if need be.
    bool Run(const std::vector<Action>& actions);
    // Writes the plans of every story, the palette picture, the area schedule (schedule.csv and
    // schedule.xlsx, with unit-areas.csv) and the report (report.pdf) into dir; a failure counts as an error
    // of the session.
    bool RenderTo(const std::string& dir);
    // One action; errors are reported and counted, and the session goes on (interactive use).
    bool RunAction(const Action& action);
    // The same, answering how it went: the problem as the transcript states it ("file:line: problem").
    [[nodiscard]] ActionOutcome Perform(const Action& action);
    // Runs the row verb of the action table for a command-line option (--project, --import, --export-ifc),
    // with the option's values as its words; its errors name the option. shown: the line as the transcript
    // gives it (the paths as the caller wrote them).
    bool RunOption(const std::string& verb, const std::string& option, const std::vector<Token>& words,
                   const std::string& shown);
    // Says of faults armed for an action that never came that they did not fire; unloads the add-on.
    void Finish();

    // 0 all went well; 1 an expectation failed or (strict) an alert or dialog went unanswered; 2 an error.
    int ExitStatus() const;
    int Errors() const { return errors; }
    int FailedExpectations() const { return failedExpectations; }
    void OpenProjectFirst(); // opens --project if given and not yet opened

    // ---- for the actions (ActionTable.hpp) ----
    const RunnerOptions& Options() const { return options; }
    std::string InPath(const std::string& path) const; // a file to read: relative to the script
    // A file or folder to write: inside --out (or the working folder), folders on the way made; false with
    // *problem for a path that leaves it or passes through a symbolic link (OutputFiles.hpp).
    [[nodiscard]] bool OutPath(const std::string& path, std::string* resolved, std::string* problem) const;
    [[nodiscard]] bool OutFolder(const std::string& path, std::string* resolved, std::string* problem) const;
    // A line typed on standard input that could not be read: reported, and counted as an error.
    void LineRefused(const std::string& problem);
    // file: the project file or IFC file it came from (empty for a new project), as a comparison names it.
    void ProjectOpened(std::string file = {}) {
        projectOpened = true;
        projectFile = std::move(file);
    }
    const std::string& ProjectFile() const { return projectFile; }
    void ExpectationFailed() { ++failedExpectations; }
    Int64 HandleBaseline() const { return handleBaseline; }
    void ArmForNextAction(const PendingFault& fault) { pendingFaults.push_back(fault); }
    // Unloads the add-on (when loaded) and loads it again into the open project, whose project event 4 it
    // then hears; the stored preferences stay as they are. A load that an armed fault stopped leaves the
    // add-on unloaded and is no failure of the action; any other failed load is (false, *problem).
    [[nodiscard]] bool ReloadAddOn(std::string* problem);
    [[nodiscard]] bool RenderAll(const std::string& dir, const RenderOptions& renderOptions, std::string* problem);
    // The schedule as CSV at path, and as a workbook beside it (the same name, .xlsx), with unit-areas.csv.
    [[nodiscard]] bool WriteSchedule(const std::string& path, std::string* problem);
    [[nodiscard]] bool WriteReport(const std::string& path, std::string* problem);

private:
    RunnerOptions options;
    int errors = 0;
    int failedExpectations = 0;
    Int64 handleBaseline = 0;
    bool projectOpened = false;
    std::string projectFile;
    std::vector<PendingFault> pendingFaults;

    bool Error(const Action& action, const std::string& problem);
    // Arms the faults; ReportFaults says what became of each and disarms them all.
    static void ArmFaults(const std::vector<PendingFault>& faults);
    static void ReportFaults();
    const PanelState* AddOnPalette() const;
    std::string ProjectName() const; // the project file's name without its folder and extension
};

} // namespace Headless
