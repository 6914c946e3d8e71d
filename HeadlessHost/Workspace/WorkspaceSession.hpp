// WorkspaceSession.hpp - the host's side of the workspace: the runner, the recorded script, the page's state.
//
// Every method runs on the host's one thread (the server hands them over through its HostQueue).
#pragma once

#include "EventHub.hpp"
#include "PageAnswers.hpp"
#include "SessionRunner.hpp"
#include "WorkspaceCompare.hpp"

#include <string>
#include <vector>

namespace Headless {

struct ActionRow;

// Which lines of an action the page may not send, read off its row of the action table: a line that names a
// file of this machine (its usage takes a FILE or DIR), injects a fault or queues an answer.
enum class PageRefusal {
    Never,
    Always,
    WhenWritingTo, // only with "to FILE" (dump)
};
PageRefusal RefusalFromPage(const ActionRow& row);

struct LineOutcome {
    int status = 200; // 200 done, 400 malformed or refused, 422 the action failed
    std::string problem;
};

class WorkspaceSession {
public:
    // uploadDir: where uploaded files are kept (created when needed); the page never names a path.
    WorkspaceSession(RunnerOptions options, EventHub& hub, PageAnswers& answers, std::string uploadDir);
    // Loads the add-on and opens --project or --import; false when the add-on could not be loaded.
    bool Start();
    void Finish();

    // One script line from the page: parsed, checked (no line that names a file on this machine), run and,
    // when it succeeded, recorded after the answers it was given.
    LineOutcome RunLine(const std::string& line);
    // An uploaded project file (or IFC file, import) opened as the user's next action; name is the
    // browser's file name, used only as the name the recorded script gives it.
    LineOutcome OpenUpload(const std::string& name, const std::string& bytes, bool import);
    // An uploaded BCF archive read onto the project (bcf-in), and the check's findings as an archive to
    // download (WorkspaceBcf.cpp).
    LineOutcome ReadBcfUpload(const std::string& name, const std::string& bytes);
    bool BcfArchive(std::string* bytes, std::string* problem) const;
    // "compare with…": the open project compared with an uploaded version (kind "project" or "ifc", read as
    // `open` and `import` read them), with the file the workspace opened ("opened"), or no more ("none").
    // While it holds, the page's plan is the comparison's overlay plan and its state lists the changed units.
    LineOutcome CompareWith(const std::string& kind, const std::string& name, const std::string& bytes);

    // The page's state: plan of the current story, selection and inspector, palette, menus, undo, layers,
    // the transcript from event `since`, the recorded script, the question waiting.
    // scriptFrom: the recorded lines the page holds already; only those after them are sent.
    std::string StateJson(std::size_t since, bool links, std::size_t scriptFrom = 0);
    std::string RecordedScript() const;
    std::string ProjectText() const;
    std::string ScheduleText() const;
    // The ids of what a row of the check palette lists, as a JSON list (empty when the row is not there).
    std::string PaletteRow(short item, short row) const;
    // The plan of a story; false when the project has no such story.
    bool PlanSvg(short story, bool links, std::string* svg) const;
    long long Version() const { return version; }

private:
    LineOutcome Run(const Action& action, const std::string& recordAs);
    // Keeps the uploaded file in uploadDir and runs "VERB file", recorded with the browser's file name.
    LineOutcome RunUpload(const std::string& name, const std::string& bytes, const std::string& verb,
                          const char* fallback);
    void Changed();

    RunnerOptions options;
    SessionRunner runner;
    EventHub& hub;
    PageAnswers& answers;
    std::string uploadDir;
    int uploads = 0;
    long long version = 0;
    std::vector<std::string> recorded;
    WorkspaceComparison comparison;
    std::string KeepUpload(const std::string& safe,
                           const std::string& bytes); // its path; empty when it cannot
    // The plan the state last drew, and what it was drawn from (version, transcript length, story, links):
    // every page reading the same state gets it without drawing it again.
    std::string planKey;
    std::string planSvg;
    double planFrame[3] = {0, 0, 0}; // scale, x0, y0
};

} // namespace Headless
