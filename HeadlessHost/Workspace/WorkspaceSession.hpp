// WorkspaceSession.hpp - the host's side of the workspace: the runner, the recorded script, the page's state.
//
// Every method runs on the host's one thread (the server hands them over through its HostQueue).
#pragma once

#include "AreaProfile.hpp"
#include "EventHub.hpp"
#include "PageAnswers.hpp"
#include "PageSelections.hpp"
#include "PlanCache.hpp"
#include "SessionRunner.hpp"
#include "WorkspaceCompare.hpp"

#include "Json.hpp"

#include <map>
#include <string>
#include <vector>

namespace Headless {

struct ActionRow;

// Which lines of an action the page may not send, read off its row's flags in the action table: a line that
// reads or writes a file of this machine, injects a fault or queues an answer.
enum class PageRefusal {
    Never,
    Always,
    WhenWritingTo, // only with "to FILE" (dump)
};
PageRefusal RefusalFromPage(const ActionRow& row);

struct LineOutcome {
    LineOutcome() = default;
    LineOutcome(int status, std::string problem) : status(status), problem(std::move(problem)) {}
    int status = 200; // 200 done, 400 malformed or refused, 409 changed meanwhile or unsaved, 422 failed
    std::string problem;
    std::string message;     // what the action did, in a person's words ("3 stamps made on story 2")
    Json current;  // 409: the element as it is now, for the page to show
    bool unsaved = false;    // 409: the project has changes that opening another would throw away
};

// Who sent a line: the page (its id; empty for an API client without one) and the elements' revisions
// the edit was made on ({"REF": "revision"}, or null).
struct LineSender {
    std::string page;
    Json base;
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
    // The page's settings are checked as a person typed them (PageInput.hpp), the revisions of the
    // elements it was made on compared, and the line runs with the page's own selection.
    LineOutcome RunLine(const std::string& line, const LineSender& sender = {});
    // An uploaded project file (or IFC file, import) opened as the user's next action; name is the
    // browser's file name, used only as the name the recorded script gives it. Over a project with
    // unsaved changes only when discard is true (409, unsaved, otherwise).
    LineOutcome OpenUpload(const std::string& name, const std::string& bytes, bool import,
                           bool discard = true);
    // The project differs from the one last opened or downloaded.
    bool Unsaved() const;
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
    // scriptFrom: the recorded lines the page holds already; only those after them are sent. page: whose
    // selection; havePlan: the key of the plan the page shows, which is then not sent again.
    std::string StateJson(std::size_t since, bool links, std::size_t scriptFrom = 0, const std::string& page = "",
                          const std::string& havePlan = "");
    std::string RecordedScript() const;
    std::string ProjectText() const;
    // The project file downloaded to be kept: the project counts as saved.
    std::string SaveProjectText();
    std::string ScheduleText() const;
    std::string ReportText() const; // what the add-on wrote to the report window, a line each
    // The imported IFC file written back with a zone per TOP (export-ifc); false and *problem when the
    // project was not imported or the export fails. *name: the file name the download gets.
    bool IfcExport(std::string* text, std::string* name, std::string* problem);
    // The area workbook (xlsx) of the project as it stands, by the chosen profiles; *name: the download's
    // file name. false with *problem (WorkspaceAreas.cpp).
    [[nodiscard]] bool AreaWorkbookBytes(std::string* bytes, std::string* name, std::string* problem) const;
    // The ids of what a row of the check palette lists, as a JSON list (empty when the row is not there).
    std::string PaletteRow(short item, short row) const;
    // The plan of a story; false when the project has no such story.
    bool PlanSvg(short story, bool links, std::string* svg);
    long long Version() const { return version; }

private:
    LineOutcome Run(const Action& action, const std::string& recordAs, const std::string& page = "");
    void Record(const std::vector<std::string>& given, const std::string& line);
    // Keeps the uploaded file in uploadDir and runs "VERB file", recorded with the browser's file name.
    LineOutcome RunUpload(const std::string& name, const std::string& bytes, const std::string& verb,
                          const char* fallback);
    void Changed();
    void Opened(); // a new project: saved as it is, nothing selected in any page
    std::string ForPage(const std::string& text) const;
    void AddTranscript(Json& state, std::size_t since) const;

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
    PageSelections selections;
    Selection replaySelection; // the selection the recorded script has at its end
    PlanCache plans;
    long long modelEpoch = 0; // changed by every action that may change the model
    // The inspector's figures by the area profiles (WorkspaceAreas.cpp), kept for one modelEpoch.
    Json AreaFiguresOf(const Element& element);
    long long figuresEpoch = -1;
    std::vector<AreaProfile> figureProfiles;
    std::string figureProfilesFrom = "\x1f"; // the names and settings they were read for
    std::map<std::string, std::vector<std::string>> unitTotals; // by TOP ID, a text per profile
    std::string savedFingerprint;
};

} // namespace Headless
