// StampSpacing.hpp - stamp boxes on a plan kept apart: a box that would cover another is drawn beside it,
// on a leader to its placement point, which never moves.
#pragma once

#include "PlanGeometry.hpp"

#include <vector>

namespace Headless {

// Where each box (pixels, in drawing order) is drawn: where it stands when it covers no box drawn before
// it, else the nearest place beside one of those that covers none, `gap` pixels clear, within `bounds`
// (its top left corner kept inside). The box keeps its size; only its drawn place moves.
std::vector<Rect> SeparateStampBoxes(const std::vector<Rect>& boxes, const Rect& bounds, double gap);

// The point of a box's edge nearest to p: where a leader from p meets the box.
API_Coord NearestOnBox(const Rect& box, API_Coord p);

} // namespace Headless
