// SelectBench.cpp - the script's "select" of every room, through the action table as a script runs it.
#include "BenchSuite.hpp"

#include "BenchWorld.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"

namespace Bench {

namespace {

// "select rooms" in the bare building: the references resolved, each room once, the selection replaced.
// The selection starts full from the iteration before, so each select also clears one of every room.
void SelectAllRooms(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Bare);
    Headless::RunnerOptions options;
    options.loadAddOn = false; // the benchmarks' host has it loaded already
    Headless::SessionRunner runner(options);
    runner.ProjectOpened(); // the generated project is the one to work on
    Headless::Action action;
    bool isAction = false;
    std::string problem;
    if (!Headless::ParseLine("select rooms", "bench", 1, &action, &isAction, &problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    Probe probe;
    for (auto _ : state) {
        probe.Begin();
        const bool ran = runner.RunAction(action);
        probe.End();
        state.PauseTiming();
        if (!ran || world.Model().selection.size() != static_cast<std::size_t>(world.Stats().rooms))
            state.SkipWithError("select rooms did not select every room");
        ClearHostLogs();
        state.ResumeTiming();
    }
    world.Model().selection.clear();
    probe.Report(state, world.Stats());
}

} // namespace

void RegisterSelectBenchmark(const BuildingPlan& plan, int liveIterations) {
    Configure(benchmark::RegisterBenchmark(("Select/" + plan.name).c_str(),
                                           [plan](benchmark::State& state) { SelectAllRooms(state, plan); }),
              liveIterations * 10); // a select takes a millisecond at L: a repetition of a few would be noise
}

} // namespace Bench
