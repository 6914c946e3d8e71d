// ProjectBench.cpp - whole-project work: loading, the bare per-TOP sums, creating, updating and checking.
#include "BenchSuite.hpp"

#include "BenchWorld.hpp"
#include "HeapCounter.hpp"
#include "ProjectFile.hpp"
#include "ResourceIds.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <unordered_map>

namespace Bench {

namespace {

using Headless::Host;

// The open project's counts when it was read from a file rather than generated.
BuildingStats OpenedStats() {
    BuildingStats stats;
    stats.rooms = static_cast<int>(Host::Get().model().ElementsOfType(API_ZoneID).size());
    stats.tops = World::Get().Stats().tops;
    return stats;
}

// The project file read into a model, made the open project, and the add-on told it was opened (it puts
// an observer on every room). The heap that stays afterwards is the loaded project's.
void LoadProject(benchmark::State& state, const BuildingPlan& plan) {
    const std::string& text = World::Get().ProjectText(plan);
    Host& host = Host::Get();
    Probe probe;
    BuildingStats stats;
    std::int64_t heldBytes = 0;
    double openEventSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetProjectInPalette();
        host.NewProject();
        ClearHostLogs();
        const std::int64_t before = HeapInUse();
        state.ResumeTiming();

        probe.Begin();
        std::string error;
        Headless::LoadedProject loaded = Headless::ParseProject(text, "bench.json", {}, &error);
        if (!loaded.model) {
            state.SkipWithError(("project file not read: " + error).c_str());
            break;
        }
        host.ReplaceModel(std::move(loaded.model));
        const auto openBegin = std::chrono::steady_clock::now();
        host.notifier.SendProjectEvent(APINotify_Open);
        openEventSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - openBegin).count();
        probe.End();

        state.PauseTiming();
        heldBytes = HeapInUse() - before;
        state.ResumeTiming();
    }
    stats.rooms = static_cast<int>(host.model().ElementsOfType(API_ZoneID).size());
    stats.tops = World::Get().Stats().tops;
    probe.Report(state, stats);
    state.counters["held_B_per_room"] =
        benchmark::Counter(stats.rooms > 0 ? double(heldBytes) / stats.rooms : 0);
    state.counters["open_event_ms"] = benchmark::Counter(
        state.iterations() > 0 ? 1000.0 * openEventSeconds / double(state.iterations()) : 0);
}

// The per-TOP, per-category sums of the four areas a stamp shows, straight from the model: what the
// work costs without the API, the add-on's bookkeeping and the links.
void PerTopSumsBaseline(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Bare);
    const Headless::Model& model = world.Model();
    Probe probe;
    for (auto _ : state) {
        probe.Begin();
        std::unordered_map<std::u16string, std::array<double, 4 * 8>> sums;
        std::u16string topId; // one key reused, so that a look-up of a known TOP allocates nothing
        for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
            const Headless::Element* room = model.FindAlive(guid);
            if (room == nullptr) continue;
            const std::size_t at = room->params.IndexOf("stApartmentId");
            if (at == Headless::ParamStore::npos) continue;
            topId.assign(room->params.Text(at));
            std::array<double, 32>& top = sums[topId];
            const std::size_t category = static_cast<std::size_t>(room->category) % 8;
            for (std::size_t area = 0; area < 4; ++area)
                top[category * 4 + area] += room->areas[area];
        }
        benchmark::DoNotOptimize(sums);
        probe.End();
    }
    probe.Report(state, world.Stats());
}

// The least that any implementation of the update must do, straight on the model: the per-TOP sums of the
// baseline, and then every stamp's parameters and links written (its array parameters filled from its
// TOP's sums, its links set to its TOP's rooms), each stamp edited once in one undo step.
void PerTopWriteFloor(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Stamped);
    Headless::Model& model = world.Model();
    const std::vector<API_Guid> stamps = world.Stamps();
    Probe probe;
    for (auto _ : state) {
        const std::size_t depth = UndoDepth();
        probe.Begin();
        struct Top {
            std::array<double, 32> sums{};
            std::vector<API_Guid> rooms;
        };
        std::unordered_map<std::u16string, Top> tops;
        std::u16string topId;
        for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
            const Headless::Element* room = model.FindAlive(guid);
            if (room == nullptr) continue;
            const std::size_t at = room->params.IndexOf("stApartmentId");
            if (at == Headless::ParamStore::npos) continue;
            topId.assign(room->params.Text(at));
            Top& top = tops[topId];
            const std::size_t category = static_cast<std::size_t>(room->category) % 8;
            for (std::size_t area = 0; area < 4; ++area)
                top.sums[category * 4 + area] += room->areas[area];
            top.rooms.push_back(guid);
        }
        model.BeginStep("Floor");
        for (const API_Guid& guid : stamps) {
            auto found = tops.find(TextParam(*model.Find(guid), "fc_apartmentId"));
            if (found == tops.end()) continue;
            Headless::Element& stamp = model.Edit(guid);
            stamp.params.Modify([&](Headless::ParamList& params) {
                for (Headless::ParamValue& param : params) {
                    if (param.typeMod != API_ParArray || param.type == APIParT_CString) continue;
                    for (std::size_t i = 0; i < param.reals.size(); ++i)
                        param.reals[i] = found->second.sums[i % 32];
                }
            });
            stamp.links.clear();
            for (const API_Guid& room : found->second.rooms)
                stamp.links.push_back(Headless::Link{room, 0});
        }
        model.EndStep();
        probe.End();
        state.PauseTiming();
        UndoBackTo(depth);
        state.ResumeTiming();
    }
    probe.Report(state, world.Stats());
}

// Opening a project file (read into a model, made the open project, the add-on told) and saving it again
// to a file: what a user waits for around the work.
void OpenAndSave(benchmark::State& state, const BuildingPlan& plan) {
    const std::string& text = World::Get().ProjectText(plan);
    Host& host = Host::Get();
    const std::string path = "bench-saved.json";
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetProjectInPalette();
        host.NewProject();
        ClearHostLogs();
        state.ResumeTiming();
        probe.Begin();
        std::string error;
        Headless::LoadedProject loaded = Headless::ParseProject(text, "bench.json", {}, &error);
        if (!loaded.model) {
            state.SkipWithError(("project file not read: " + error).c_str());
            break;
        }
        host.ReplaceModel(std::move(loaded.model));
        host.notifier.SendProjectEvent(APINotify_Open);
        if (!Headless::SaveProjectFile(path, host.model(), nullptr, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        probe.End();
    }
    std::remove(path.c_str());
    probe.Report(state, OpenedStats());
}

// The main job at the generated building's size: open the project, create the stamps of every TOP, update
// all stamps and save. Its peak heap is the job's own (the project file's text aside, which the caller
// holds). The README's main job, on the sample building, is SampleMainJob.
void WholeJob(benchmark::State& state, const BuildingPlan& plan) {
    const std::string& text = World::Get().ProjectText(plan);
    Host& host = Host::Get();
    const std::string path = "bench-main-job.json";
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetProjectInPalette();
        host.NewProject();
        ClearHostLogs();
        state.ResumeTiming();
        probe.Begin();
        std::string error;
        Headless::LoadedProject loaded = Headless::ParseProject(text, "bench.json", {}, &error);
        if (!loaded.model) {
            state.SkipWithError(("project file not read: " + error).c_str());
            break;
        }
        host.ReplaceModel(std::move(loaded.model));
        host.notifier.SendProjectEvent(APINotify_Open);
        host.model().selection = host.model().ElementsOfType(API_ZoneID);
        RunMenuCommand(FC_MENU_CREATE);
        host.model().selection.clear();
        RunMenuCommand(FC_MENU_UPDATE_ALL);
        if (!Headless::SaveProjectFile(path, host.model(), nullptr, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        probe.End();
    }
    std::remove(path.c_str());
    probe.Report(state, OpenedStats());
    ClearHostLogs();
}

// The check palette's full room check, as its menu command runs it.
void CheckAllRooms(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Bare);
    Probe probe;
    for (auto _ : state) {
        probe.Begin();
        RunMenuCommand(FC_MENU_CHECK_ALL);
        probe.End();
        state.PauseTiming();
        ClearHostLogs();
        state.ResumeTiming();
    }
    probe.Report(state, world.Stats());
}

// The creation command with nothing selected: one stamp for each TOP of the middle storey's rooms.
void CreateStampsOneFloor(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Bare);
    world.Model().currentStory = static_cast<short>(plan.storeys / 2);
    world.Model().selection.clear();
    Probe probe;
    for (auto _ : state) {
        const std::size_t depth = UndoDepth();
        probe.Begin();
        RunMenuCommand(FC_MENU_CREATE);
        probe.End();
        state.PauseTiming();
        UndoBackTo(depth);
        ClearHostLogs();
        state.ResumeTiming();
    }
    world.Model().currentStory = 0;
    probe.Report(state, world.Stats());
}

// The creation command with every room selected: one stamp for each TOP of the building. The last
// iteration's stamps stay for the benchmarks that need them.
void CreateStampsAllFloors(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        world.Open(plan, ProjectState::Bare);
        world.Model().selection = world.Model().ElementsOfType(API_ZoneID);
        state.ResumeTiming();

        probe.Begin();
        RunMenuCommand(FC_MENU_CREATE);
        probe.End();

        state.PauseTiming();
        world.Model().selection.clear();
        ClearHostLogs();
        state.ResumeTiming();
    }
    probe.Report(state, world.Stats());
    state.counters["stamps"] = benchmark::Counter(static_cast<double>(world.Stamps().size()));
}

// The update of all stamps, as its menu command runs it through the palette; taken back after each run.
void UpdateAllStamps(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Stamped);
    Probe probe;
    for (auto _ : state) {
        const std::size_t depth = UndoDepth();
        probe.Begin();
        RunMenuCommand(FC_MENU_UPDATE_ALL);
        probe.End();
        state.PauseTiming();
        UndoBackTo(depth);
        ClearHostLogs();
        state.ResumeTiming();
    }
    probe.Report(state, world.Stats());
}

} // namespace

void RegisterProjectBenchmarks(const BuildingPlan& plan, int wholeIterations) {
    using Body = void (*)(benchmark::State&, const BuildingPlan&);
    const std::pair<const char*, Body> benchmarks[] = {
        {"LoadProject", LoadProject},
        {"PerTopSumsBaseline", PerTopSumsBaseline},
        {"CheckAllRooms", CheckAllRooms},
        {"CreateStampsOneFloor", CreateStampsOneFloor},
        {"CreateStampsAllFloors", CreateStampsAllFloors},
        {"UpdateAllStamps", UpdateAllStamps},
        {"PerTopWriteFloor", PerTopWriteFloor},
        {"OpenAndSave", OpenAndSave},
        {"WholeJob", WholeJob},
    };
    for (const auto& [name, body] : benchmarks) {
        // The baseline, the check and one floor's creation are fast beside opening and saving; more runs
        // steady their figures (one run of each at XL left a repetition a quarter off on a busy machine)
        // without lengthening the suite much.
        int iterations = wholeIterations;
        if (body == PerTopSumsBaseline) iterations = wholeIterations * 10;
        if (body == CheckAllRooms || body == CreateStampsOneFloor) iterations = wholeIterations * 5;
        Configure(
            benchmark::RegisterBenchmark((std::string(name) + "/" + plan.name).c_str(),
                                         [body = body, plan](benchmark::State& state) { body(state, plan); }),
            iterations);
    }
}

} // namespace Bench
