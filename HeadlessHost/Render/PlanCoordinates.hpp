// PlanCoordinates.hpp - which coordinates a plan can draw: the check made before a story's plan is drawn.
#pragma once

#include "Model.hpp"

#include <string>

namespace Headless {

// The largest coordinate, in metres either way, that a plan draws; past it the picture's scale overflows.
inline constexpr double PlanCoordinateLimit = 1e9;

// True when every coordinate the plan of this story draws (rooms' outlines and positions, walls and their
// thickness, stamps' placement points) is finite and within the limit; else false with *problem naming
// the story, the element and the coordinate, e.g. "the plan of story 0 cannot be drawn: zone "Z1": polygon
// point 2 is (nan, 4), not a finite coordinate".
[[nodiscard]] bool CheckPlanCoordinates(const Model& model, short story, std::string* problem);

// The picture in place of a plan that cannot be drawn: the story's title and the problem, nothing else.
std::string UndrawablePlanSvg(short story, const std::string& problem);

} // namespace Headless
