// CompareActions.cpp - compare: the open project and another version of it, unit by unit (docs/compare.md).
#include "Actions.hpp"

#include "Compare.hpp"
#include "Host.hpp"
#include "IfcImport.hpp"
#include "OutputFiles.hpp"
#include "ProjectFile.hpp"
#include "SessionRunner.hpp"
#include "StepFile.hpp"

#include <algorithm>
#include <filesystem>

namespace Headless {

namespace {

// Reads another version of the project, from a project file or an IFC file, and reports how it
// differs from the open one. ParseCompare fills CompareArgs, and RunCompare passes them to
// LoadVersion, which turns either kind of file into a separate Model so that the open project
// stays as it is. Both models become Compare::Version values, are compared with the earlier one
// first, and the report goes to the transcript and then to files through WriteComparison. Failures
// travel back as false, with the reason in the problem string.
struct CompareArgs {
    std::string file;
    bool fileIsNewer = false;          // `newer`: the file is the later version, the open project the earlier
    std::string dir = "compare";       // under --out
    std::string mapping;               // for an IFC file; empty: the default mapping
    std::vector<std::string> settings; // KEY=SOURCE, after the mapping
};

// compare FILE [newer] [into DIR] [MAPPING] [KEY=SOURCE...]
bool ParseCompare(ArgReader& a, CompareArgs& args) {
    if (!a.Any("the file of the other version", &args.file)) return false;
    // The options may come in any order, and a repeated `into` replaces the folder given before.
    // The words `newer` and `into` are tested first, so a mapping file with one of those names is
    // not taken as a mapping.
    while (!a.AtEnd()) {
        std::string key, value;
        if (a.TakeWord("newer")) {
            args.fileIsNewer = true;
        } else if (a.TakeWord("into")) {
            if (!a.Any("a folder after `into`", &args.dir)) return false;
        } else if (SplitAssignment(a.Peek(), &key, &value)) {
            // The pair is joined again because LoadVersion hands whole KEY=SOURCE texts to
            // ApplySetting. Peek leaves the word in the reader, so without the Next below the loop
            // would meet it again.
            args.settings.push_back(key + "=" + value);
            a.Next();
        } else if (args.mapping.empty() && args.settings.empty()) {
            args.mapping = a.Next()->text;
        } else {
            return a.Fail("expected `newer`, `into DIR`, a mapping file or KEY=SOURCE, not \"" +
                          a.Peek().text + "\"");
        }
    }
    return true;
}

// Picks the library parts with a nonzero builtInResId out of a model. LoadVersion passes those of
// the open project to ParseProject for the other version.
std::vector<LibraryPart> BuiltInParts(const Model& model) {
    std::vector<LibraryPart> builtIns;
    for (const LibraryPart& part : model.library)
        if (part.builtInResId != 0) builtIns.push_back(part);
    return builtIns;
}

// An IFC file by its name or, whatever its name, by the STEP header it opens with.
bool IsIfcFile(const std::string& path, const std::string& text) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    // The extension is in lower case by now, so "PLAN.IFC" counts too. rfind with position 0 tests
    // the start of the text alone and does not search the rest of a large file.
    return extension == ".ifc" || text.rfind("ISO-10303-21", 0) == 0;
}

} // namespace

// Loads the file at path into a new Model and leaves the open one unchanged. *model is assigned on
// success alone; on failure the result is false and *problem says why. An empty mappingPath means
// the default mapping.
bool LoadVersion(const std::string& path, const std::string& mappingPath,
                 const std::vector<std::string>& settings, const Model& open, std::unique_ptr<Model>* model,
                 std::string* problem) {
    std::string text;
    if (std::string p = InputFileProblem(path); !p.empty()) return *problem = p, false;
    if (!Ifc::ReadWholeFile(path, &text)) return *problem = path + ": cannot read the file", false;
    // From here on projectText holds what ParseProject will read: the file's own text, or for an
    // IFC file the JSON made from it further down.
    std::string projectText = std::move(text);
    if (IsIfcFile(path, projectText)) {
        Ifc::ImportMapping mapping = Ifc::DefaultMapping();
        if (!mappingPath.empty() && !Ifc::ReadMappingFile(mappingPath, &mapping, problem)) return false;
        std::vector<std::string> seen;
        // Settings are applied after the mapping file has been read, so they adjust that mapping
        // and not the default one it replaced.
        for (const std::string& setting : settings)
            if (!Ifc::ApplySetting(setting, &mapping, &seen, problem))
                return *problem = "compare: " + *problem, false;
        Json project;
        Ifc::ImportReport report;
        if (!Ifc::ImportIfcText(std::move(projectText), path, mapping, &project, &report, problem))
            return false;
        // The imported project is written out as text so that both kinds of file go through the
        // same ParseProject call.
        projectText = project.dump();
    } else if (!mappingPath.empty() || !settings.empty()) {
        return *problem = "compare: a mapping is for an IFC file; " + path + " is a project file", false;
    }
    LoadedProject loaded = ParseProject(projectText, path, BuiltInParts(open), problem);
    if (!loaded.model) return false;
    *model = std::move(loaded.model);
    return true;
}

namespace {

// How the report names a version: its file as given, without "dir/../" detours.
std::string FileName(const std::string& path) {
    // An empty path stands for a project without a file. The normalising works on the text alone
    // and does not look at the disk: "a/../b.json" becomes "b.json".
    return path.empty() ? "the open project" : std::filesystem::path(path).lexically_normal().string();
}

// Writes the report's tables and overlay plans into dir, which RunCompare has already obtained
// from OutFolder. The first failure ends it: files written before stay, and no "compared" line is
// emitted.
bool WriteComparison(ActionContext& c, const Compare::CompareReport& report, const std::string& dir) {
    std::vector<std::string> files;
    // All three texts are made before the first file is written.
    const std::pair<const char*, std::string> tables[] = {
        {"compare.json", Compare::ReportJson(report).dump(1) + "\n"},
        {"compare.jsonl", Compare::ReportJsonLines(report)},
        {"compare.csv", Compare::ReportCsv(report)}};
    for (const auto& [name, text] : tables) {
        const std::string path = (std::filesystem::path(dir) / name).string();
        if (!WriteTextFile(path, text, &c.problem)) return false;
        files.push_back(path);
    }
    // The plans get the same list as the tables, so the paths they add to it are named in the
    // closing message too.
    if (!Compare::WriteOverlayPlans(report, dir, c.session.Options().renderScale, &files, &c.problem))
        return false;
    std::string text = "compared: wrote";
    for (const std::string& f : files)
        text += " " + f;
    c.host.transcript.Emit("info", text, {{"files", files}});
    return true;
}

bool RunCompare(ActionContext& c, const CompareArgs& args) {
    const std::string path = c.session.InPath(args.file);
    // An empty mapping must stay empty and not be turned into a path, because LoadVersion tests
    // for empty to choose the default mapping.
    const std::string mapping = args.mapping.empty() ? "" : c.session.InPath(args.mapping);
    // The other version is read first: a file that cannot be compared leaves no folder behind.
    std::unique_ptr<Model> other;
    if (!LoadVersion(path, mapping, args.settings, c.host.model(), &other, &c.problem)) return false;
    std::string dir;
    if (!c.session.OutFolder(args.dir, &dir, &c.problem)) return false;
    const Compare::Version open = Compare::ReadVersion(c.host.model(), FileName(c.session.ProjectFile()));
    const Compare::Version file = Compare::ReadVersion(*other, FileName(path));
    // The earlier version is the first argument. `compare old.json` gives (file, open), and
    // `compare later.json newer` gives (open, file).
    const Compare::CompareReport report =
        args.fileIsNewer ? Compare::CompareVersions(open, file) : Compare::CompareVersions(file, open);
    // The report is shown before the files are written, so it is in the transcript even when
    // writing fails.
    c.host.transcript.Emit("show", Compare::ReportText(report), Compare::ReportJson(report));
    return WriteComparison(c, report, dir);
}

} // namespace

ActionHandlers CompareAction() {
    return Handlers(ParseCompare, RunCompare);
}

} // namespace Headless
