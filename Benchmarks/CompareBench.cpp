// CompareBench.cpp - comparing two L-size versions of a building against reading both project files: the
// comparison must not cost more than opening what it compares.
#include "BenchSuite.hpp"
#include "BenchWorld.hpp"
#include "BuildingGenerator.hpp"
#include "Compare.hpp"
#include "HeapCounter.hpp"
#include "ProjectFile.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace Bench {

namespace {

// The two project files: the L building, and the same after a round of the architect's changes: one room
// in fifty given to the next unit, one in fifty redrawn a little larger, one in two hundred deleted, a new
// room beside every hundredth, and one unit in a hundred renamed.
struct Versions {
    std::string older, newer;
};

const Versions& LVersions() {
    static const Versions versions = [] {
        Versions v;
        Headless::Model model;
        FillBuilding(model, SizeL());
        v.older = Headless::ProjectText(model, nullptr);
        const std::vector<API_Guid> zones = model.ElementsOfType(API_ZoneID);
        for (std::size_t k = 0; k < zones.size(); ++k) {
            Headless::Element& room = model.Edit(zones[k]);
            room.params.Modify([&](Headless::ParamList& params) {
                for (Headless::ParamValue& p : params)
                    if (p.name == "stApartmentId" && k % 50 == 7) p.text += u"-next";
            });
            if (k % 50 == 21)
                for (API_Coord& c : room.polygon)
                    c.x *= 1.001;
            if (k % 200 == 3) model.Delete(zones[k]);
            if (k % 100 == 42) {
                Headless::Element added = room;
                added.guid = APINULLGuid;
                added.id.clear();
                added.number += u"a";
                for (API_Coord& c : added.polygon)
                    c.y += 200.0;
                model.Add(std::move(added));
            }
        }
        for (std::size_t k = 0; k < zones.size(); ++k)
            if (Headless::Element* room = model.FindAlive(zones[k]))
                room->params.Modify([](Headless::ParamList& params) {
                    for (Headless::ParamValue& p : params)
                        if (p.name == "stApartmentId" && p.text.size() > 4 && p.text.ends_with(u"00"))
                            p.text += u" renamed";
                });
        v.newer = Headless::ProjectText(model, nullptr);
        return v;
    }();
    return versions;
}

std::unique_ptr<Headless::Model> Read(const std::string& text, benchmark::State& state) {
    std::string error;
    Headless::LoadedProject loaded = Headless::ParseProject(text, "bench.json", {}, &error);
    if (!loaded.model) state.SkipWithError(("project file not read: " + error).c_str());
    return std::move(loaded.model);
}

// What the comparison is held to: both project files read into models.
void CompareOpenBoth(benchmark::State& state) {
    const Versions& v = LVersions();
    for (auto _ : state) {
        std::unique_ptr<Headless::Model> older = Read(v.older, state), newer = Read(v.newer, state);
        benchmark::DoNotOptimize(older);
        benchmark::DoNotOptimize(newer);
    }
}

// The comparison of the two read models: both versions read for it, matched, the report made and written
// as text, JSON, JSON lines and CSV (the plans aside: drawing is the renderer's cost, the same as `render`).
void CompareVersions(benchmark::State& state) {
    const Versions& v = LVersions();
    std::unique_ptr<Headless::Model> older = Read(v.older, state), newer = Read(v.newer, state);
    if (!older || !newer) return;
    std::size_t changes = 0;
    const std::int64_t before = HeapInUse();
    std::int64_t peak = 0;
    for (auto _ : state) {
        ResetHeapPeak();
        const Headless::Compare::Version a = Headless::Compare::ReadVersion(*older, "older.json");
        const Headless::Compare::Version b = Headless::Compare::ReadVersion(*newer, "newer.json");
        const Headless::Compare::CompareReport report = Headless::Compare::CompareVersions(a, b);
        std::string text = Headless::Compare::ReportText(report);
        text += Headless::Compare::ReportJson(report).dump();
        text += Headless::Compare::ReportJsonLines(report);
        text += Headless::Compare::ReportCsv(report);
        benchmark::DoNotOptimize(text);
        changes = report.rooms.size();
        peak = std::max(peak, HeapPeak() - before);
    }
    state.counters["rooms"] =
        benchmark::Counter(static_cast<double>(older->ElementsOfType(API_ZoneID).size()));
    state.counters["room_changes"] = benchmark::Counter(static_cast<double>(changes));
    state.counters["peak_KiB"] = benchmark::Counter(static_cast<double>(peak) / 1024.0);
}

} // namespace

void RegisterCompareBenchmarks() {
    Configure(benchmark::RegisterBenchmark("CompareOpenBoth/L", CompareOpenBoth), 2);
    Configure(benchmark::RegisterBenchmark("CompareVersions/L", CompareVersions), 2);
}

} // namespace Bench
