// SessionImport.cpp - the import action: an IFC file read into a new project that replaces the open one.
#include "Host.hpp"
#include "IfcImport.hpp"
#include "ProjectFile.hpp"
#include "SessionRunner.hpp"
#include "StepFile.hpp"

#include <functional>
#include <utility>

namespace Headless {

// The open project stays in place until the imported one has been built and read back, so each
// return of false before ReplaceModel leaves the host's model as it was. The first argument must
// be present; it is read without a check.
bool SessionRunner::Import(const Action& action, std::string* problem) {
    Host& host = Host::Get();
    const std::vector<Token>& a = action.args;
    std::string path = InPath(a[0].text);
    Ifc::ImportMapping mapping = Ifc::DefaultMapping();
    std::size_t next = 1;
    std::string key, value;
    // The second argument is taken as a mapping file only when it does not split as an assignment.
    // With "a.ifc m.json K=V" the file is read first and K=V is applied over it; with "a.ifc K=V"
    // the default mapping is the base. The key and value found here are dropped, as ApplySetting
    // reads the text again.
    if (next < a.size() && !SplitAssignment(a[next], &key, &value)) {
        if (!Ifc::ReadMappingFile(InPath(a[next].text), &mapping, problem)) return false;
        ++next;
    }
    std::vector<std::string> seen;
    for (; next < a.size(); ++next)
        if (!Ifc::ApplySetting(a[next].text, &mapping, &seen, problem)) {
            *problem = "import: " + *problem;
            return false;
        }

    Json project;
    Ifc::ImportReport report;
    std::string text;
    if (!Ifc::ReadWholeFile(path, &text)) {
        *problem = path + ": cannot read the file";
        return false;
    }
    // Taken before the text is moved into the importer, since its content cannot be relied on
    // afterwards. std::hash may give other values in another run of the program, so the digest is
    // fit only for comparisons within this one.
    const std::size_t digest = std::hash<std::string>{}(text);
    if (!Ifc::ImportIfcText(std::move(text), path, mapping, &project, &report, problem)) return false;
    // Copied from the open model while it is still there, because the new project has to be parsed
    // with the built-in parts already registered.
    std::vector<LibraryPart> builtIns;
    for (const LibraryPart& part : host.model().library)
        if (part.builtInResId != 0) builtIns.push_back(part);
    std::string error;
    LoadedProject loaded = ParseProject(project.dump(), path, builtIns, &error);
    if (!loaded.model) { // the builder writes only what the project file takes: a fault of ours
        *problem = "import: the project made of " + path + " does not read back: " + error;
        return false;
    }
    // Path and digest are set before the model is moved into the host; after that loaded.model is
    // null.
    loaded.model->importedIfcPath = path;
    loaded.model->importedIfcDigest = digest;
    host.ReplaceModel(std::move(loaded.model));
    // Keeps a later OpenProjectFirst from opening the command line's project over this one.
    projectOpened = true;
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
    // Sent last, so whoever hears the event finds the new model already in the host.
    host.notifier.SendProjectEvent(APINotify_Open);
    return true;
}

} // namespace Headless
