// StoreyLevels.hpp - storeys whose spaces stand at clearly different levels, split into one storey a level.
#pragma once

#include "IfcBuilding.hpp"

#include <string>
#include <vector>

namespace Headless::Ifc {

// Spaces assigned to one storey but standing storeys apart (a basement, a ground and an upper floor all on
// one storey) would be drawn on top of each other: each level of such a storey but the one nearest its
// elevation becomes a storey of its own, named after it with its level ("Ground at +3.00 m"), placed in
// the order of elevations. *notes gets one line per storey split ("file: storey ...: ...").
void SplitStoreysByLevel(IfcBuilding* building, const std::string& fileName, std::vector<std::string>* notes);

} // namespace Headless::Ifc
