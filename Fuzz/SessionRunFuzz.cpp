// SessionRunFuzz.cpp - fuzzes whole sessions: any script is read and, when it reads, run with the add-on on
// a small project. Whatever it does ends in its own error or in success, never in an exception, a crash
// or a write outside the output folder.
#include "FuzzTargets.hpp"
#include "Host.hpp"
#include "ProjectFile.hpp"
#include "SessionRunner.hpp"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two stories, rooms of two TOPs, a text label linked to two rooms, a wall, two team members.
const char* const SmallProject = R"({
  "format": "flatcard-project", "version": 1,
  "teamwork": {"shared": true, "me": "me", "members": ["me", "anna"]},
  "stories": [{"index": 0, "name": "Ground floor"}, {"index": 1, "name": "First floor", "level": 3.0}],
  "layers": [{"index": 1, "name": "Zones"}, {"index": 2, "name": "Stamps"}, {"index": 3, "name": "Other"}],
  "layerCombinations": [{"index": 1, "name": "Stamps hidden", "layers": [{"layer": "Stamps", "hidden": true}]}],
  "zoneCategories": [{"index": 1, "code": "LIV", "name": "Living"}, {"index": 2, "code": "WET", "name": "Wet"}],
  "library": [{"guid": "6A1F3E2B-9C4D-4E5F-8A7B-0C1D2E3F4A5B", "name": "Plain Text Label", "params": {"text": "note"}}],
  "defaults": {"zone": {"layer": "Zones", "category": 1, "params": {"stApartmentId": "TOP 9"}},
               "label": {"layer": "Stamps", "class": "text"}},
  "zones": [
    {"id": "Z1", "number": "1", "name": "Living", "category": 1, "position": [2, 2],
     "polygon": [[0, 0], [5, 0], [5, 4], [0, 4]], "params": {"stApartmentId": "TOP 1"}},
    {"id": "Z2", "number": "2", "name": "Bath", "category": 2, "position": [6, 2],
     "polygon": [[5, 0], [8, 0], [8, 4], [5, 4]], "areas": [12, 11, 11, 10.5, 0.25],
     "params": {"stApartmentId": "TOP 1"}},
    {"id": "Z3", "story": 1, "number": "3", "name": "Store", "category": 2, "position": [1, 1],
     "polygon": [[0, 0], [3, 0], [3, 3]], "params": {"stApartmentId": "TOP 2"}}
  ],
  "labels": [{"id": "N1", "part": "Plain Text Label", "parent": "Z1", "position": [2, 3], "links": ["Z1", "Z2"]}],
  "walls": [{"id": "W1", "layer": "Other", "begin": [0, 4.1], "end": [8, 4.1], "thickness": 0.2}],
  "selection": ["Z1"]
})";

// A folder of this process for the project, the output folder and the preferences; removed at the end.
struct WorkFolder {
    fs::path dir;
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "flatcard-fuzz-run.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the run");
        dir = pattern;
        std::ofstream(dir / "small.json") << SmallProject;
        // The add-on is loaded and unloaded for every run, but its code stays mapped: the fuzzer keeps
        // counters inside an instrumented library, and unmapping them would pull them from under it.
        if (dlopen(Headless::DefaultBundlePath().c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr)
            throw std::runtime_error(std::string("cannot load the add-on: ") + dlerror());
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
};

WorkFolder& Work() {
    static WorkFolder work;
    return work;
}

// Every project the session saved opens again, with the add-on's own library parts as when it was saved.
std::string SavedProjectThatDoesNotOpen(const std::string& outDir) {
    std::vector<Headless::LibraryPart> builtIns;
    for (const Headless::LibraryPart& part : Headless::Host::Get().model().library)
        if (part.builtInResId != 0) builtIns.push_back(part);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(outDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string head(64, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        if (head.find("\"format\": \"flatcard-project\"") == std::string::npos) continue;
        std::string error;
        Headless::LoadProjectFile(it->path().string(), builtIns, &error);
        if (!error.empty()) return "a saved project does not open: " + error;
    }
    return {};
}

std::string Run(const std::vector<Headless::Action>& actions) {
    Headless::Host& host = Headless::Host::Get();
    const WorkFolder& work = Work();
    Headless::RunnerOptions options;
    options.projectPath = (work.dir / "small.json").string();
    options.outDir = (work.dir / "out").string();
    options.scriptDir = work.dir.string();
    options.prefsPath = (work.dir / "prefs.json").string();
    fs::create_directories(options.outDir);
    Headless::SessionRunner runner(options);
    if (!runner.Start()) return "the add-on does not load";
    runner.Run(actions);
    if (std::string unopened = SavedProjectThatDoesNotOpen(options.outDir); !unopened.empty()) {
        runner.Finish();
        return unopened;
    }
    runner.Finish();

    // The runner's errors name their line; the host's services report misuse of their own (an answer
    // naming no button, a missing item) under the name of what was misused, and go on.
    int errors = 0;
    for (const Headless::Event& event : host.transcript.Events()) {
        if (event.kind != "error" || !event.data.is_object() || !event.data.contains("line")) continue;
        ++errors;
        if (event.text.rfind("fuzz.fcs:", 0) != 0 && event.text.rfind("--project:", 0) != 0)
            return "an error without its line: " + event.text;
    }
    if (errors != runner.Errors()) return "errors shown and counted differ";
    if ((runner.ExitStatus() == 2) != (errors > 0)) return "an exit status that does not match the errors";
    for (const std::string& name : work.Entries())
        if (name != "small.json" && name != "out" && name != "prefs.json")
            return "a file written beside the output folder: " + name;
    return {};
}

} // namespace

std::string FuzzCheck::SessionRun(const std::string& input) {
    std::vector<Headless::Action> actions;
    std::vector<std::string> problems;
    if (!Headless::ParseScript(input, "fuzz.fcs", &actions, &problems)) return {}; // the reader's own target
    Headless::Host& host = Headless::Host::Get();
    host.transcript.Clear();
    host.answers.Clear();
    host.faults.Disarm();
    host.reportLines.clear();
    host.debugLines.clear();
    std::string problem;
    try {
        problem = Run(actions);
    } catch (const std::exception& e) {
        problem = std::string("an exception left the session: ") + e.what();
    }
    // Every run starts from the same files.
    std::error_code ignored;
    fs::remove_all(Work().dir / "out", ignored);
    fs::remove(Work().dir / "prefs.json", ignored);
    if (Headless::Host::Get().loader.IsLoaded()) Headless::Host::Get().loader.Unload();
    host.transcript.Clear();
    return problem;
}

FC_FUZZ_ENTRY(FuzzCheck::SessionRun)
