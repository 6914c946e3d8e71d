// WorkspaceState.hpp - what the page draws, read from the host's state: panels, the plan's frame, elements.
#pragma once

#include "Model.hpp"
#include "ProjectFile.hpp"
#include "Toolkit.hpp"

#include "Json.hpp"

#include <string>

namespace Headless {


// The add-on's check palette, when built.
const PanelState* AddOnPalette();

// How the plan's picture maps model metres to pixels: px = x0 + scale * x, py = y0 - scale * y.
struct PlanFrame {
    double scale = 0.0; // 0: unknown (nothing on the story to tell)
    double x0 = 0.0;
    double y0 = 0.0;
};
// Read off the rendered picture: where its rooms' first corners and its stamps' dots were drawn.
PlanFrame FitPlanFrame(const Model& model, short story, const std::string& svg);

// An element for the inspector: as the project file holds it, with what the host derives (a room's TOP ID,
// areas and check; a stamp's lines as it draws them).
Json InspectElement(const Model& model, const Element& element);

// The elements a row of one of the check palette's lists stands for (row from 1): for a room row (number,
// name, story, TOP ID) the rooms of that number and TOP ID on that story, for a stamp row (story, TOP ID)
// the stamps of that TOP on that story. The lists show no ids, so they are found as a user reads the row.
Json PaletteRowElements(const Model& model, const PanelState& palette, short item, short row);


} // namespace Headless
