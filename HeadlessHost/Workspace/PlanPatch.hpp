// PlanPatch.hpp - what changed between two pictures of a story, as the groups a page replaces in its own.
//
// An edit changes a few rooms and stamps (and the legend, when a unit comes or goes) of a picture of a
// megabyte: the page that shows the picture before gets only those, and takes them in far faster than
// the whole.
#pragma once

#include "Json.hpp"

#include <string>

namespace Headless {

// The pictures as the page tells them apart: the element groups (a room's or a stamp's `<g data-id=…>`,
// in their order), the legend's group, the `<svg>` line and the sheet's background; all the rest is the
// frame. When before and after have the same frame and as many element groups: true and *patch
//   {"groups": [[k, "<g …>…</g>"], …], "count": N, "svg": "<svg …>"?, "background": "<rect …/>"?,
//    "legend": "<g id=\"legend\" …>…</g>"?}
// with the k-th element group of after for each that differs (from 0), and the others only when they
// changed. false otherwise: the page takes the whole picture.
[[nodiscard]] bool DiffPlans(const std::string& before, const std::string& after, Json* patch);

} // namespace Headless
