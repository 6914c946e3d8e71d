// LiveUpdateBench.cpp - the add-on's handling of one user action in a stamped project, and the palette
// refill.
#include "BenchSuite.hpp"

#include "BenchWorld.hpp"
#include "CheckPalette.hpp"
#include "ResourceIds.hpp"

#include <functional>

namespace Bench {

namespace {

using Headless::Host;

// Whether the live actions meet a freshly stamped project or one that has just been through an update of
// all stamps and its undo (the project a user has after taking an update back: caches cold, elements
// rewritten in new places).
bool afterUpdate = false;

// Each iteration does one action on another room (or stamp) and takes it back untimed, so every
// iteration meets the same project.
void LiveAction(benchmark::State& state, const BuildingPlan& plan,
                const std::function<void(std::int64_t)>& action) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Stamped);
    if (afterUpdate) {
        const std::size_t depth = UndoDepth();
        RunMenuCommand(FC_MENU_UPDATE_ALL);
        UndoBackTo(depth);
        ClearHostLogs();
    }
    Probe probe;
    std::int64_t k = 0;
    for (auto _ : state) {
        const std::size_t depth = UndoDepth();
        probe.Begin();
        action(k++);
        probe.End();
        state.PauseTiming();
        UndoBackTo(depth);
        ClearHostLogs();
        state.ResumeTiming();
    }
    probe.Report(state, world.Stats());
}

void RoomAreaChange(benchmark::State& state, const BuildingPlan& plan) {
    LiveAction(state, plan, [](std::int64_t k) { ChangeRoomArea(World::Get().SpreadRoom(k), 1.05); });
}

// The room moves to the TOP of another room of the walk (mostly on another storey).
void RoomTopIdChange(benchmark::State& state, const BuildingPlan& plan) {
    LiveAction(state, plan, [](std::int64_t k) {
        World& world = World::Get();
        const Headless::Element* other = world.Model().Find(world.SpreadRoom(k + 1));
        ChangeRoomTopId(world.SpreadRoom(k), TextParam(*other, "stApartmentId"));
    });
}

void NewRoom(benchmark::State& state, const BuildingPlan& plan) {
    LiveAction(state, plan, [](std::int64_t k) { PlaceRoomLike(World::Get().SpreadRoom(k)); });
}

// A stamp's TOP ID edited to the TOP of a room of the walk: it leaves its rooms for that TOP's.
void StampTopIdEdit(benchmark::State& state, const BuildingPlan& plan) {
    std::vector<API_Guid> stamps;
    LiveAction(state, plan, [&stamps](std::int64_t k) {
        World& world = World::Get();
        if (stamps.empty()) stamps = world.Stamps();
        const API_Guid stamp =
            stamps[(stamps.size() / 2 + static_cast<std::size_t>(k) * 7919) % stamps.size()];
        const Headless::Element* room = world.Model().Find(world.SpreadRoom(k));
        EditStampTopId(stamp, TextParam(*room, "stApartmentId"));
    });
}

// A hundred neighbouring rooms (a dozen apartments) copied in one action.
void Copy100Rooms(benchmark::State& state, const BuildingPlan& plan) {
    LiveAction(state, plan, [](std::int64_t k) {
        const std::vector<API_Guid>& rooms = World::Get().TopRooms();
        const std::size_t count = std::min<std::size_t>(100, rooms.size());
        const std::size_t first =
            (rooms.size() / 2 + static_cast<std::size_t>(k) * 997) % (rooms.size() - count + 1);
        CopyRooms(std::vector<API_Guid>(rooms.begin() + first, rooms.begin() + first + count));
    });
}

void DeleteOneRoom(benchmark::State& state, const BuildingPlan& plan) {
    LiveAction(state, plan, [](std::int64_t k) { DeleteRoom(World::Get().SpreadRoom(k)); });
}

// The palette's room list filled with 10,000 rows: what it does after a check that found that many.
void PaletteRefill10k(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Stamped);
    CheckPalette& palette = CheckPalette::GetInstance();
    GS::HashSet<API_Guid> all;
    for (const API_Guid& room : world.Model().ElementsOfType(API_ZoneID))
        all.Add(room);
    GS::HashSet<API_Guid> listed;
    const std::vector<API_Guid>& rooms = world.TopRooms();
    for (std::size_t i = 0; i < rooms.size() && i < 10000; ++i)
        listed.Add(rooms[i]);
    Probe probe;
    for (auto _ : state) {
        state.PauseTiming();
        palette.ConsiderConsistent(all); // an empty list to start from
        state.ResumeTiming();
        probe.Begin();
        palette.AddInconsistentRooms(listed);
        probe.End();
    }
    palette.ConsiderConsistent(all);
    probe.Report(state, world.Stats());
    state.counters["rows"] = benchmark::Counter(static_cast<double>(listed.GetSize()));
}

} // namespace

void RegisterLiveBenchmarks(const BuildingPlan& plan, int liveIterations) {
    using Body = void (*)(benchmark::State&, const BuildingPlan&);
    const std::pair<const char*, Body> benchmarks[] = {
        {"RoomAreaChange", RoomAreaChange},
        {"RoomTopIdChange", RoomTopIdChange},
        {"NewRoom", NewRoom},
        {"StampTopIdEdit", StampTopIdEdit},
        {"Copy100Rooms", Copy100Rooms},
        {"DeleteRoom", DeleteOneRoom},
        {"PaletteRefill10k", PaletteRefill10k},
    };
    // Every live action twice: on the freshly stamped project, then after an update of all stamps and its
    // undo (suffix "AfterUndo"); the palette refill does not depend on it.
    for (bool after : {false, true}) {
        for (const auto& [name, body] : benchmarks) {
            if (body == PaletteRefill10k && (after || plan.storeys * plan.topsPerStorey * 8 < 10000))
                continue; // fewer than 10,000 rooms: no such list
            const std::string op = std::string(name) + (after ? "AfterUndo" : "");
            Configure(benchmark::RegisterBenchmark((op + "/" + plan.name).c_str(),
                                                   [body = body, plan, after](benchmark::State& state) {
                                                       afterUpdate = after;
                                                       body(state, plan);
                                                       afterUpdate = false;
                                                   }),
                      liveIterations);
        }
    }
}

} // namespace Bench
