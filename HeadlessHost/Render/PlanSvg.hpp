// PlanSvg.hpp - one story of the project as an SVG floor plan: rooms by TOP, marked rooms, stamps, legend.
#pragma once

#include "Model.hpp"
#include "Toolkit.hpp"
#include "UnitColours.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Headless {

// Where a plan puts the model's points: picture pixels, y down.
struct PlanTransform {
    double left = 0, top = 0;  // the pixel of (minX, maxY)
    double minX = 0, maxY = 0; // metres
    double scale = 1;          // pixels per metre
    API_Coord At(API_Coord c) const { return {left + (c.x - minX) * scale, top + (maxY - c.y) * scale}; }
};

// What another drawing adds to a plan (the comparison of two versions): the points its frame must take in
// as well, marks drawn over the plan, further legend entries, and the title in place of the story's.
struct PlanOverlay {
    std::vector<API_Coord> extent;
    std::function<std::string(const PlanTransform&)> draw;
    struct LegendEntry {
        std::function<std::string(double x, double y)> swatch; // drawn at a legend row's top left
        std::string text;
        bool occurs = true;
    };
    std::vector<LegendEntry> legend;
    std::string title; // empty: "Story N: name"
};

struct RenderOptions {
    bool showLinks = false; // dashed lines from each stamp to the rooms it is linked to
    // Drawn at 1:scaleDenominator; 0 (or out of range): fitted, as PlanScaleOf says.
    int scaleDenominator = 0;
    const PlanOverlay* overlay = nullptr; // drawn over the plan when given
    // Each unit's figures by the project's area profiles, each naming its profile ("Living area (WoFlV)
    // 64.20 m²; ..."), by TOP ID: the legend states them for the units of its story. Empty: none stated.
    std::map<std::u16string, std::string> unitFigures = {};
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
[[nodiscard]] bool RenderPlans(const Model& model, const PanelState* palette, const std::string& outDir,
                 const RenderOptions& options, std::vector<std::string>* files, std::string* error);

// What a render's error adds about the files it wrote before failing (each of them whole).
std::string WrittenBefore(const std::vector<std::string>& written);

// Writes text to path, replacing the file; false with *error as above.
[[nodiscard]] bool WriteTextFile(const std::string& path, const std::string& text, std::string* error);

} // namespace Headless
