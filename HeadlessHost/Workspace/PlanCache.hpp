// PlanCache.hpp - the plans the page shows, each story's picture kept until something it shows changes.
//
// A click selects (the selection is drawn by the page, not in the picture), so it draws nothing anew; an
// edit draws its story once. The units' colours are chosen once per change of the units (a TOP ID, an
// outline, a wall's thickness), not once per picture.
#pragma once

#include "Model.hpp"
#include "PlanSvg.hpp"
#include "Toolkit.hpp"
#include "WorkspaceState.hpp"

#include <map>
#include <memory>
#include <string>

namespace Headless {

struct CachedPlan {
    std::string key; // changes whenever the picture does
    std::string svg;
    PlanFrame frame;
};

class PlanCache {
public:
    // The plan of story as the renderer draws it now, drawn anew only when its key changed.
    const CachedPlan& Plan(const Model& model, short story, const PanelState* palette, bool links);
    void Clear();

    // For the benchmarks and tests: how many pictures and colourings were made.
    int drawn = 0;
    int coloured = 0;

private:
    std::string unitsKey;
    std::unique_ptr<UnitColouring> colours;
    std::map<std::pair<short, bool>, CachedPlan> plans;
};

} // namespace Headless
