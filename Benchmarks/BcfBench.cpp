// BcfBench.cpp - the check's findings written as a BCF archive: topics, viewpoints and a snapshot of the plan
// for each, on buildings of the suite's sizes after a check of all rooms.
#include "BcfExport.hpp"
#include "BenchWorld.hpp"
#include "HeapCounter.hpp"
#include "ResourceIds.hpp"

#include <algorithm>
#include <chrono>

namespace Bench {

namespace {

const Headless::PanelState* CheckPaletteState() {
    Headless::Host& host = Headless::Host::Get();
    // The flush comes before the lookup so that the palettes are searched in the state left after
    // pending toolkit work. The first registered palette that the toolkit finds is returned, and
    // null if it finds none.
    host.toolkit.Flush();
    for (const Headless::PaletteRegistration& r : host.registry.palettes)
        if (const Headless::PanelState* panel = host.toolkit.FindPalette(r.guid)) return panel;
    return nullptr;
}

void BcfExport(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    // The order matters: the building is opened, the palette forgets the project before it, and
    // only then the check runs, so the findings collected below belong to this plan. All of this
    // lies outside the timed loop.
    world.Open(plan, ProjectState::Bare);
    ForgetProjectInPalette();
    RunMenuCommand(FC_MENU_CHECK_ALL);
    const Headless::PanelState* palette = CheckPaletteState();
    const std::vector<Headless::Finding> findings = Headless::CollectFindings(world.Model(), palette);
    std::string bytes, problem;
    std::int64_t peak = 0;
    double ms = 0;
    for (auto _ : state) {
        // The peak is reset before the heap in use is read, so the difference taken below is this
        // pass's own growth; the largest over the passes is kept.
        ResetHeapPeak();
        const std::int64_t before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        if (!Headless::MakeBcfArchive(world.Model(), palette, findings, {"bench", "2026-01-01T00:00:00Z"},
                                      &bytes, &problem))
            state.SkipWithError(problem.c_str());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        peak = std::max(peak, HeapPeak() - before);
    }
    state.counters["topics"] = static_cast<double>(findings.size());
    // With no findings the divisor is 1 instead of 0, so the counter then shows the time of an
    // archive without topics.
    state.counters["ms_per_topic"] = ms / static_cast<double>(state.iterations()) /
                                     static_cast<double>(std::max<std::size_t>(findings.size(), 1));
    state.counters["archive_kib"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["peak_heap_mib"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["rooms"] = world.Stats().rooms;
}

// Registered beside the suite's own groups; run alone with --benchmark_filter=Bcf.
const bool registered = [] {
    // The lambda holds its own copy of the plan, because the list looped over is gone by the time
    // the benchmark runs.
    for (const BuildingPlan& plan : {SizeS(), SizeM()})
        benchmark::RegisterBenchmark(("BcfExport/" + plan.name).c_str(),
                                     [plan](benchmark::State& state) { BcfExport(state, plan); })
            ->Iterations(plan.name == "S" ? 5 : 1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

} // namespace Bench
