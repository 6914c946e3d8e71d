// ProjectActions.cpp - open, new, import and save: the project the session works on.
#include "Actions.hpp"

#include "Host.hpp"
#include "IfcImport.hpp"
#include "OutputFiles.hpp"
#include "ProjectFile.hpp"
#include "SessionRunner.hpp"
#include "StepFile.hpp"

#include <functional>
#include <utility>

namespace Headless {

namespace {

// Replaces the project the session works on, from a project file, an IFC file or nothing, and
// writes it out again. Opening and importing build a complete Model aside and swap it in with
// ReplaceModel once it has been read, so a failure leaves the current project in place. The order
// after that matters: the session learns of the new project first, and the notifier sends the
// event last, when its receivers can find everything ready. An import also records the source path
// and a digest in the model, for a later export.
std::vector<LibraryPart> BuiltInParts(const Model& model) {
    std::vector<LibraryPart> builtIns;
    for (const LibraryPart& part : model.library)
        if (part.builtInResId != 0) builtIns.push_back(part);
    return builtIns;
}

struct OpenArgs {
    bool given = false; // none: the --project file
    std::string file;
};

// The file is optional. `given` keeps a missing word apart from an empty one, so just the first
// falls back to the --project path.
bool ParseOpen(ArgReader& a, OpenArgs& args) {
    if (!a.AtEnd()) {
        args.given = true;
        args.file = a.Next()->text;
    }
    return a.End();
}

bool RunOpen(ActionContext& c, const OpenArgs& args) {
    Host& host = c.host;
    std::string path = args.given ? c.session.InPath(args.file) : c.session.Options().projectPath;
    if (path.empty()) return c.Fail("open: no project file given (here or with --project)");
    // A script's own paths name files; the command line's may name a pipe (--project <(...)).
    const bool fromCommandLine = c.action.file == "--project";
    if (std::string problem = InputFileProblem(path, fromCommandLine); !problem.empty())
        return c.Fail(problem);
    std::string error;
    // The built-in parts are taken from the current model, so this must come before ReplaceModel
    // puts another in its place.
    LoadedProject loaded = LoadProjectFile(path, BuiltInParts(host.model()), &error);
    if (!loaded.model) return c.Fail(error);
    host.ReplaceModel(std::move(loaded.model));
    // A file without preferences leaves the host's as they are.
    if (loaded.preferences) {
        host.preferences.present = true;
        // Assigns just the PreferencesRecord part of the store; `present` is outside it and is set
        // separately above.
        static_cast<PreferencesRecord&>(host.preferences) = *loaded.preferences;
    }
    c.session.ProjectOpened(path);
    const Model& opened = host.model();
    std::size_t zones = 0, labels = 0;
    // Counts the elements FindAlive still finds, as the list by type may name others. The
    // comparison adds 1 or 0.
    for (const API_Guid& g : opened.ElementsOfType(API_ZoneID))
        zones += opened.FindAlive(g) != nullptr;
    for (const API_Guid& g : opened.ElementsOfType(API_LabelID))
        labels += opened.FindAlive(g) != nullptr;
    host.transcript.Emit("info",
                         "opened " + path + ": " + std::to_string(opened.stories.size()) + " stories, " +
                             std::to_string(zones) + " zones, " + std::to_string(labels) + " labels",
                         {{"file", path}, {"zones", zones}, {"labels", labels}});
    // Sent last, after the model, the preferences and the session's path are all in place.
    host.notifier.SendProjectEvent(APINotify_Open);
    return true;
}

// An empty argument type, so that an action without arguments fits the same parse and run pair as
// the others.
struct NoArgs {};

bool ParseNothing(ArgReader& a, NoArgs&) {
    return a.End();
}

bool RunNew(ActionContext& c, const NoArgs&) {
    c.host.NewProject();
    // Called without a path, since a new project has no file yet.
    c.session.ProjectOpened();
    c.host.notifier.SendProjectEvent(APINotify_New);
    return true;
}

struct ImportArgs {
    std::string file;
    std::string mapping;               // empty: the default mapping
    std::vector<std::string> settings; // KEY=SOURCE, after the mapping file
};

bool ParseImport(ArgReader& a, ImportArgs& args) {
    if (!a.Any("an IFC file name", &args.file)) return false;
    std::string key, value;
    // Only the word straight after the file can be the mapping, and only if it does not read as
    // KEY=SOURCE. In `a.ifc K=V` the mapping stays empty and K=V is read as a setting below.
    if (!a.AtEnd() && !SplitAssignment(a.Peek(), &key, &value)) args.mapping = a.Next()->text;
    std::vector<Assignment> settings;
    if (!a.Assignments(false, &settings)) return false;
    for (const Assignment& s : settings)
        args.settings.push_back(s.key + "=" + s.value);
    return true;
}

bool RunImport(ActionContext& c, const ImportArgs& args) {
    Host& host = c.host;
    std::string path = c.session.InPath(args.file);
    // Both inputs are checked before either is read, so a bad mapping path is reported before the
    // import begins. An empty entry means no mapping was given and is passed over.
    for (const std::string& input : {path, args.mapping.empty() ? "" : c.session.InPath(args.mapping)})
        if (std::string problem = input.empty() ? "" : InputFileProblem(input, c.action.file == "--import");
            !problem.empty())
            return c.Fail(problem);
    Ifc::ImportMapping mapping = Ifc::DefaultMapping();
    if (!args.mapping.empty() && !Ifc::ReadMappingFile(c.session.InPath(args.mapping), &mapping, &c.problem))
        return false;
    std::vector<std::string> seen;
    // Settings come after the mapping file, so they change single entries of it, or of the default
    // mapping when there is no file.
    for (const std::string& setting : args.settings)
        if (!Ifc::ApplySetting(setting, &mapping, &seen, &c.problem)) return c.Fail("import: " + c.problem);

    Json project;
    Ifc::ImportReport report;
    std::string text;
    if (!Ifc::ReadWholeFile(path, &text)) return c.Fail(path + ": cannot read the file");
    // Must be taken before the text is moved into ImportIfcText below. The standard promises equal
    // std::hash results for equal texts only within one run of the program.
    const std::size_t digest = std::hash<std::string>{}(text); // export-ifc checks the file is the same
    Progress::Work work("import");
    if (!Ifc::ImportIfcText(std::move(text), path, mapping, &project, &report, &c.problem, &work))
        return false;
    work.Stage("project", 1, "");
    std::string error;
    // The imported project takes the same road as an opened one: it is dumped to text and parsed,
    // so the parser's checks apply to it too.
    LoadedProject loaded = ParseProject(project.dump(), path, BuiltInParts(host.model()), &error);
    if (!loaded.model) // the builder writes only what the project file takes: a fault of ours
        return c.Fail("import: the project made of " + path + " does not read back: " + error);
    // Set while the model is still owned here, before it is moved into the host. MakeUnitsIfc
    // refuses a project whose importedIfcPath is empty.
    loaded.model->importedIfcPath = path;
    loaded.model->importedIfcDigest = digest;
    host.ReplaceModel(std::move(loaded.model));
    c.session.ProjectOpened(path);
    for (const std::string& note : report.notes)
        host.transcript.Emit("info", "import: " + note, {{"file", path}, {"note", note}});
    host.transcript.Emit("info",
                         "imported " + path + ": " + std::to_string(report.storeys) + " stories, " +
                             std::to_string(report.spaces) + " zones, " + std::to_string(report.tops) +
                             " TOPs, " + std::to_string(report.categories) + " categories, " +
                             std::to_string(report.notes.size()) + " notes",
                         {{"file", path},
                          {"stories", report.storeys},
                          {"zones", report.spaces},
                          {"tops", report.tops},
                          {"categories", report.categories},
                          {"notes", report.notes.size()}});
    // An import is announced with the same event as opening a project file.
    host.notifier.SendProjectEvent(APINotify_Open);
    return true;
}

struct SaveArgs {
    std::string file;
};

bool ParseSave(ArgReader& a, SaveArgs& args) {
    return a.Any("a file name", &args.file) && a.End();
}

bool RunSave(ActionContext& c, const SaveArgs& args) {
    std::string path;
    if (!c.session.OutPath(args.file, &path, &c.problem)) return false;
    const PreferencesStore& store = c.host.preferences;
    // Views the store as its base record, which is the type SaveProjectFile takes. A null pointer
    // goes instead when no preferences are present, so the defaults are not passed off as stored
    // ones.
    const PreferencesRecord& prefs = store;
    if (!SaveProjectFile(path, c.host.model(), store.present ? &prefs : nullptr, &c.problem)) return false;
    c.host.transcript.Emit("info", "saved " + path, {{"file", path}});
    return true;
}

} // namespace

ActionHandlers OpenAction() {
    return Handlers(ParseOpen, RunOpen);
}
ActionHandlers NewAction() {
    return Handlers(ParseNothing, RunNew);
}
ActionHandlers ImportAction() {
    return Handlers(ParseImport, RunImport);
}
ActionHandlers SaveAction() {
    return Handlers(ParseSave, RunSave);
}

} // namespace Headless
