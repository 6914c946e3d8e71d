// ProjectFileFuzz.cpp - fuzzes the project file reader: any text is read or refused with its place, and
// what is read writes back to a file that reads again to the same project.
#include "FuzzTargets.hpp"
#include "ProjectFile.hpp"
#include "Resources.hpp"

#include <vector>

namespace {

// The add-on's own library parts, as a loaded add-on brings them, so that labels may name the stamp part.
const std::vector<Headless::LibraryPart>& BuiltInParts() {
    static const std::vector<Headless::LibraryPart> parts = [] {
        Headless::ResourceFile resources;
        std::string error;
        if (!resources.Load(FC_RESOURCE_FILE, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        std::vector<Headless::LibraryPart> list;
        for (const auto& [resId, resource] : resources.libParts) {
            Headless::LibraryPart part;
            part.unId = "{" + resource.guid + "}";
            part.name = resource.name;
            part.params = resource.params;
            part.builtInResId = resId;
            part.index = static_cast<Int32>(list.size()) + 1;
            list.push_back(std::move(part));
        }
        return list;
    }();
    return parts;
}

std::string Written(const Headless::LoadedProject& project) {
    const Headless::PreferencesRecord* prefs = project.preferences ? &*project.preferences : nullptr;
    return Headless::ProjectText(*project.model, prefs); // straight to text, as a save writes it
}

} // namespace

std::string FuzzCheck::ProjectFile(const std::string& input) {
    std::string error;
    Headless::LoadedProject loaded = Headless::ParseProject(input, "fuzz.json", BuiltInParts(), &error);
    if (loaded.model == nullptr)
        return error.rfind("fuzz.json:", 0) == 0 ? "" : "a refusal without the file's name: " + error;
    std::string written = Written(loaded);
    Headless::LoadedProject reread = Headless::ParseProject(written, "written.json", BuiltInParts(), &error);
    if (reread.model == nullptr) return "a written project does not read back: " + error + "\n" + written;
    if (Written(reread) != written) return "a written project reads back to another project:\n" + written;
    return {};
}

FC_FUZZ_ENTRY(FuzzCheck::ProjectFile)
