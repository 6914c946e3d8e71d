// BenchSuite.hpp - the benchmark groups, registered per building size in the order they are to run.
#pragma once

#include "BuildingGenerator.hpp"

namespace Bench {

// Loading, the bare baseline, creating, updating and checking; wholeIterations runs each.
void RegisterProjectBenchmarks(const BuildingPlan& plan, int wholeIterations);
// One user action each in a project whose stamps exist, and the palette refill; liveIterations runs each.
void RegisterLiveBenchmarks(const BuildingPlan& plan, int liveIterations);
// The floors of the same run: the bare read pass, a memcpy and a simdjson parse of the project file, and
// Python's json reading and writing it.
void RegisterFloorBenchmarks(const BuildingPlan& plan, int wholeIterations);
// The script's select of every room.
void RegisterSelectBenchmark(const BuildingPlan& plan, int liveIterations);
// The README's main job on the sample building, once for the whole suite.
void RegisterSampleJobBenchmark();
// Two versions of the L building compared, against reading both; with the L size only.
void RegisterCompareBenchmarks();

} // namespace Bench
