// BuildingFile.cpp - a generated building written as a project file, for the browser benchmark of the
// workspace (Tests/Browser/bench_workspace.py), which serves it as a user would open it.
#include "BuildingFile.hpp"

#include "AtomicFile.hpp"
#include "BuildingGenerator.hpp"
#include "ProjectFile.hpp"

namespace Bench {

bool WriteBuildingFile(const std::string& size, const std::string& path, std::string* error) {
    const BuildingPlan plans[] = {SizeS(), SizeM(), SizeL(), SizeXL()};
    for (const BuildingPlan& plan : plans) {
        if (plan.name != size) continue;
        Headless::Model model;
        FillBuilding(model, plan);
        return Headless::WriteFileAtomically(path, Headless::ProjectToJson(model, nullptr).dump(1) + "\n", error);
    }
    *error = "no building of size " + size + " (S, M, L, XL)";
    return false;
}

} // namespace Bench
