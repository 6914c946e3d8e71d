// BenchSuite.hpp - the benchmark groups, registered per building size in the order they are to run.
#pragma once

#include "BuildingGenerator.hpp"

namespace Bench {

// Loading, the bare baseline, creating, updating and checking; wholeIterations runs each.
void RegisterProjectBenchmarks(const BuildingPlan& plan, int wholeIterations);
// One user action each in a project whose stamps exist, and the palette refill; liveIterations runs each.
void RegisterLiveBenchmarks(const BuildingPlan& plan, int liveIterations);

} // namespace Bench
