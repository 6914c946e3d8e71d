// IfcBenchModel.hpp - the generated IFC model the import and the IDS check are measured on.
#pragma once

#include <string>

namespace Bench {

// Storeys of flats: each space an extruded rectangle with its placement, a property set naming its unit and
// category, base quantities; beside each space two walls whose faceted breps (as exporters write walls) the
// import never needs. About 4 KB a space; the default is 50 000 spaces, some 220 MB.
struct ModelPlan {
    int storeys = 50;
    int spacesPerStorey = 1000;
};

void WriteModel(const ModelPlan& plan, const std::string& path); // ImportBench.cpp

} // namespace Bench
