// BenchWorld.hpp - the benchmarks' host: the add-on loaded once, generated projects, counters, user actions.
#pragma once

#include "BuildingGenerator.hpp"
#include "Host.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Bench {

// Loads the add-on bundle the benchmark program is linked with (the same image), with its resource file
// beside it; once per process. false and *error when it does not load.
bool LoadAddOn(std::string* error);

enum class ProjectState {
    Bare = 1,    // loaded and opened: every room observed, no stamps
    Stamped = 2, // and one stamp per TOP, made by the add-on's creation command on the whole selection
};

// The open project of the benchmarks. Every run of a benchmark (each repetition) makes its own: the
// building generated afresh in the state it asks for, so no palette rows, selection, undo history or
// deleted elements of an earlier benchmark (or an earlier repetition) reach its figures.
class World {
public:
    static World& Get();

    // Makes the open project the plan's building, newly generated, in the given state.
    void Open(const BuildingPlan& plan, ProjectState state);

    const BuildingStats& Stats() const { return stats; }
    Headless::Model& Model() { return Headless::Host::Get().model(); }

    // The project file of the plan's bare building (generated, written once per size).
    const std::string& ProjectText(const BuildingPlan& plan);

    // Rooms that carry a TOP ID, in project order; stamps with their TOP IDs. Valid for the open project.
    const std::vector<API_Guid>& TopRooms();
    std::vector<API_Guid> Stamps();

    // The k-th room of a fixed walk through the project that reaches every storey, never twice for
    // k below the number of TOP rooms.
    API_Guid SpreadRoom(std::int64_t k);

private:
    World() = default;
    void Generate(const BuildingPlan& plan);
    ProjectState state = ProjectState::Bare;
    BuildingStats stats;
    std::vector<API_Guid> topRooms;
    std::string textName;
    std::string text;
};

// Repetitions counted in every figure (each reported as median, min and max); set once by main. Every
// benchmark runs one more, first, which warms up and is left out.
int& Repetitions();
// The aggregate that holds the median of the counted repetitions (Google Benchmark's own "median" also
// counts the warm-up).
inline constexpr const char* SteadyMedianName = "steady_median";
// The suite's common settings: fixed iterations per repetition, milliseconds of process CPU time, the
// repetitions and their median, min and max only.
benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* benchmark, int iterations);
// For benchmarks whose time is measured by hand (a child process's CPU time): the same with manual time,
// and the counter "manual_time" that tells the report to read the real-time column.
benchmark::internal::Benchmark* ConfigureManual(benchmark::internal::Benchmark* benchmark, int iterations);

// Runs a menu command of the add-on as the host's menu would.
GSErrCode RunMenuCommand(short menuResId);

// Drops every element of the open project from the check palette's lists. Generated projects reuse the
// GUIDs of the seeded sequence, so a GUID left listed from one building would name another element of the
// next (real GUIDs never meet again). Call before the project is replaced.
void ForgetProjectInPalette();

// Empties what the host accumulates for people (transcript, report and debug lines) between iterations.
void ClearHostLogs();

// Host calls, peak heap above the start, and further figures of one benchmark over its iterations.
class Probe {
public:
    void Begin(); // just before the measured work: counts from zero, heap peak from what is in use
    void End();
    // Sets the counters: host calls per iteration, peak heap (KiB, the largest over iterations), rooms.
    void Report(benchmark::State& state, const BuildingStats& stats) const;

private:
    std::uint64_t calls = 0;
    std::int64_t iterations = 0;
    std::int64_t startHeap = 0;
    std::int64_t peakAbove = 0;
};

// ---- user actions: the host's side of one action, its notifications delivered in one batch ----

// The room's areas grow by factor (the order of the five areas is kept).
void ChangeRoomArea(const API_Guid& room, double factor);
void ChangeRoomTopId(const API_Guid& room, const std::u16string& topId);
// A room placed next to an existing one, with that room's zone stamp (so its TOP ID). Returns it.
API_Guid PlaceRoomLike(const API_Guid& model);
void EditStampTopId(const API_Guid& stamp, const std::u16string& topId);
// Copies of the rooms, all in one action.
void CopyRooms(const std::vector<API_Guid>& rooms);
void DeleteRoom(const API_Guid& room);
// The number of undo steps of the open project.
std::size_t UndoDepth();
// Takes back the steps made since the depth was read, without telling the add-on: the model returns to its
// earlier state, and the links into elements the undo removed are purged. An action that left no step is
// not undone (nor is the step before it).
void UndoBackTo(std::size_t depth);

// A string parameter of an element, empty when missing.
std::u16string TextParam(const Headless::Element& element, const char* name);

} // namespace Bench
