// Host.cpp - the one host state and the open project's replacement.
#include "Host.hpp"

#include "DebugOutput.hpp"

namespace Headless {

Host& Host::Get() {
    // Never destroyed: the add-on's own statics (its palette) may still reach the host while the
    // program exits, after function-local statics of the host would have gone.
    static Host* host = new Host();
    return *host;
}

Host::Host() : project(std::make_unique<Model>()) {
    toolkit.resources = &resources;
    toolkit.emit = [this](const std::string& kind, const std::string& text, const Json& data) {
        transcript.Emit(kind, text, data);
    };
    SetDebugOutput([this](const std::string& line) {
        debugLines.push_back(line);
        transcript.Emit("debug", line, {{"text", line}});
    });
}

void Host::NewProject() {
    ReplaceModel(std::make_unique<Model>());
}

void Host::ReplaceModel(std::unique_ptr<Model> model) {
    AddBuiltInLibrary(*model);
    project = std::move(model);
}

void Host::AddBuiltInLibrary(Model& model) const {
    if (!registry.builtInLibraryRegistered) return;
    for (const auto& [resId, resource] : resources.libParts) {
        LibraryPart part;
        part.unId = "{" + resource.guid + "}";
        part.name = resource.name;
        part.params = resource.params;
        part.builtInResId = resId;
        model.AddLibraryPart(std::move(part));
    }
}

} // namespace Headless
