// PlanSvg.hpp - one story of the project as an SVG floor plan: rooms by TOP, marked rooms, stamps, legend.
#pragma once

#include "Model.hpp"
#include "Toolkit.hpp"
#include "UnitColours.hpp"

#include <string>
#include <vector>

namespace Headless {

struct RenderOptions {
    bool showLinks = false; // dashed lines from each stamp to the rooms it is linked to
    // Drawn at 1:scaleDenominator; 0 (or out of range): fitted, as PlanScaleOf says.
    int scaleDenominator = 0;
};

// The N of the 1:N the plans are drawn at: the one the options state, or else the largest usual scale at
// which the project's largest story fits an A1 sheet, the same for every story.
int PlanScaleOf(const Model& model, const RenderOptions& options);

// The plan of one story (every living zone, wall and stamp on it, whatever its layer). palette, when given,
// marks the stamps its stamps list names.
std::string RenderPlanSvg(const Model& model, short story, const PanelState* palette,
                          const RenderOptions& options);
// The same with the units' colours already chosen (ColourUnits), for drawing several stories.
std::string RenderPlanSvg(const Model& model, short story, const PanelState* palette,
                          const RenderOptions& options, const UnitColouring& colours);

// One SVG per story of the project into outDir (created if missing), named plan-<story index>.svg. Appends
// the paths written to *files; false with *error ("cannot write <path>: <reason>", then which plans were
// written before it) on the first failure. Every plan is drawn before any is written.
bool RenderPlans(const Model& model, const PanelState* palette, const std::string& outDir,
                 const RenderOptions& options, std::vector<std::string>* files, std::string* error);

// What a render's error adds about the files it wrote before failing (each of them whole).
std::string WrittenBefore(const std::vector<std::string>& written);

// Writes text to path, replacing the file; false with *error as above.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error);

} // namespace Headless
