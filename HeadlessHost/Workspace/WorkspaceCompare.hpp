// WorkspaceCompare.hpp - the version the workspace compares the open project with, and what the page shows of
// the comparison: the changed units listed, the plan overlaid.
//
// The other version is held as a model; the comparison is made afresh from the open project each time the
// page draws, so it follows every edit. Every method runs on the host's one thread.
#pragma once

#include "Model.hpp"

#include "Json.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Headless {

class WorkspaceComparison {
public:
    // Reads the other version, the older one, from a file (a project file, or an IFC file imported with the
    // mapping); name is how the page names it. false and *problem (naming the file as name) when it cannot.
    [[nodiscard]] bool Load(const std::string& path, const std::string& name, const std::string& mappingPath,
                            const std::vector<std::string>& settings, const Model& open,
                            std::string* problem);
    void Clear();
    bool Active() const { return other != nullptr; }

    struct View {
        std::string planSvg;         // the story's overlay plan; empty when the comparison has no such storey
        Json page; // "with", "summary", and the units that changed with their area0 change
    };
    View Show(const Model& open, short story) const;

private:
    std::unique_ptr<Model> other;
    std::string name;
};

} // namespace Headless
