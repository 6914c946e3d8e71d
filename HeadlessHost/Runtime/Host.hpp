// Host.hpp - the headless host's state: one project, the loaded add-on, and the services around them.
//
// The API layer (one file per host service, Api*.cpp) answers the add-on's calls from this state.
#pragma once

#include "AddOnLoader.hpp"
#include "AddOnRegistry.hpp"
#include "FaultInjection.hpp"
#include "Model.hpp"
#include "Notifier.hpp"
#include "PreferencesStore.hpp"
#include "Resources.hpp"
#include "Toolkit.hpp"
#include "Transcript.hpp"
#include "UiAnswers.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Headless {

class Host {
public:
    static Host& Get();

    // Replaces the project by an empty one (one story, one layer, no elements); handlers stay.
    void NewProject();
    Model& model() { return *project; }
    // Takes the model as the open project. The built-in library parts that the loaded add-on registered
    // are put into it (parts of the same unique id keep their index), as they outlive projects.
    void ReplaceModel(std::unique_ptr<Model> model);
    // Puts the registered add-on's built-in library parts (Host::resources.libParts) into model; does
    // nothing before ACAPI_Register_BuiltInLibrary. A project loader calls it before resolving label parts.
    void AddBuiltInLibrary(Model& model) const;

    Transcript transcript;
    FaultInjection faults;
    Notifier notifier;
    AddOnRegistry registry;
    AddOnLoader loader;
    ResourceFile resources; // the loaded add-on's
    UiAnswers answers;
    Toolkit toolkit;
    PreferencesStore preferences;
    std::vector<std::string> reportLines;
    std::vector<std::string> debugLines;
    // Set while the add-on runs inside an undoable command (its changes join that step).
    int undoableDepth = 0;

private:
    Host();
    std::unique_ptr<Model> project;
};

} // namespace Headless
