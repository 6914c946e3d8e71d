// WorkspaceBench.cpp - the workspace's answer to a room edit: the action, then the redrawn story for the
// page.
#include "BenchWorld.hpp"
#include "WorkspaceSession.hpp"

#include <chrono>
#include <filesystem>

namespace Bench {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the server does for one edit in the inspector: the script line run on the host (the add-on's
// reaction included), then the state the page redraws from (the story's plan, selection, palette, log).
// Each iteration edits another room's areas and takes the edit back untimed.
void RoomEditAnswered(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Stamped);
    Headless::Host& host = Headless::Host::Get();
    Headless::EventHub hub;
    Headless::PageAnswers answers(hub, std::chrono::milliseconds(0));
    Headless::RunnerOptions options;
    options.loadAddOn = false; // the benchmarks' host has it loaded already
    Headless::WorkspaceSession session(
        options, hub, answers, (std::filesystem::temp_directory_path() / "fc-bench-uploads").string());
    double actionMs = 0, redrawMs = 0, svgBytes = 0;
    std::int64_t k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Headless::Element* room = world.Model().Find(world.SpreadRoom(k++));
        world.Model().currentStory = room->floor;
        const std::string line = "set " + room->id + " areas=" + std::to_string(room->areas[0] * 1.05) + "," +
                                 std::to_string(room->areas[1] * 1.05) + "," +
                                 std::to_string(room->areas[2]) + "," + std::to_string(room->areas[3]) + "," +
                                 std::to_string(room->areas[4]);
        const std::size_t depth = UndoDepth();
        const std::size_t since = host.transcript.Events().size();
        state.ResumeTiming();

        const Clock::time_point start = Clock::now();
        const Headless::LineOutcome outcome = session.RunLine(line);
        const Clock::time_point drawn = Clock::now();
        const std::string json = session.StateJson(since, false);
        redrawMs += MsSince(drawn);
        actionMs += std::chrono::duration<double, std::milli>(drawn - start).count();
        svgBytes = static_cast<double>(json.size());

        state.PauseTiming();
        if (outcome.status != 200) state.SkipWithError(outcome.problem.c_str());
        UndoBackTo(depth);
        ClearHostLogs();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["action_ms"] =
        actionMs / n; // the add-on's reaction to the edit, with the host's notifying
    state.counters["redraw_ms"] = redrawMs / n; // the page's state: the story's plan and the rest
    state.counters["addon_share"] = actionMs / (actionMs + redrawMs);
    state.counters["state_kib"] = svgBytes / 1024.0;
    state.counters["rooms"] = world.Stats().rooms;
}

// Registered beside the suite's own groups; run alone with --benchmark_filter=Workspace.
const bool registered = [] {
    for (const BuildingPlan& plan : {SizeS(), SizeL()})
        benchmark::RegisterBenchmark(("WorkspaceRoomEdit/" + plan.name).c_str(),
                                     [plan](benchmark::State& state) { RoomEditAnswered(state, plan); })
            ->Iterations(plan.name == "S" ? 100 : 20)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

} // namespace Bench
