// AreaBench.cpp - the area profiles' figures, the workbook and the report at the scale of real projects.
#include "AreaOutputs.hpp"
#include "BuildingGenerator.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace Bench {

namespace {

// The generated building's rooms and the three shipped profiles, made once per size.
struct AreaWorld {
    Headless::Model model;
    Headless::AreaBook book;
    explicit AreaWorld(const BuildingPlan& plan) {
        FillBuilding(model, plan);
        book.project = plan.name;
        book.rooms = Headless::AreaRoomsOf(model);
        std::string problem;
        if (!Headless::ChosenProfiles(model, {"woflv", "din277", "oenorm-b1800"}, &book.profiles, &problem))
            book.profiles.clear();
    }
};

AreaWorld& WorldOf(const BuildingPlan& plan) {
    static std::map<std::string, std::unique_ptr<AreaWorld>> worlds;
    auto& w = worlds[plan.name];
    if (!w) w = std::make_unique<AreaWorld>(plan);
    return *w;
}

std::string ScratchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / ("flatcard-bench-" + std::to_string(getpid()) + name))
        .string();
}

// Every unit's figures by three profiles: what the CSV, the legend and the report's cover add up.
void UnitFigures(benchmark::State& state, const BuildingPlan& plan) {
    const AreaWorld& w = WorldOf(plan);
    for (auto _ : state) {
        double total = 0;
        for (const Headless::AreaUnit& unit : Headless::UnitsOf(w.book.rooms))
            for (const Headless::AreaProfile& p : w.book.profiles)
                total += Headless::SumRooms(p, unit.rooms).total_m2;
        benchmark::DoNotOptimize(total);
    }
    state.counters["rooms"] = static_cast<double>(w.book.rooms.size());
}

// The workbook's sheets made and written as .xlsx.
void Workbook(benchmark::State& state, const BuildingPlan& plan) {
    const AreaWorld& w = WorldOf(plan);
    const std::string path = ScratchPath(".xlsx");
    for (auto _ : state) {
        std::string problem;
        if (!Headless::WriteAreaWorkbook(path, w.book, {}, &problem)) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e3;
    std::filesystem::remove(path);
}

// The report: a page per unit, each with its storey's plan.
void Report(benchmark::State& state, const BuildingPlan& plan) {
    const AreaWorld& w = WorldOf(plan);
    const std::string path = ScratchPath(".pdf");
    for (auto _ : state) {
        std::string problem;
        if (!Headless::WriteAreaReport(path, w.book,
                                       [&](const Headless::AreaUnit& u) { return Headless::UnitPlanSvg(w.model, u); },
                                       &problem)) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    state.counters["pages"] = static_cast<double>(Headless::UnitsOf(w.book.rooms).size() + 1);
    std::filesystem::remove(path);
}

const int registered = [] {
    for (const BuildingPlan& plan : {SizeS(), SizeM()}) {
        benchmark::RegisterBenchmark(("Areas/UnitFigures/" + plan.name).c_str(), UnitFigures, plan)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Areas/Workbook/" + plan.name).c_str(), Workbook, plan)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Areas/Report/S", Report, SizeS())->Unit(benchmark::kMillisecond)->Iterations(1);
    return 0;
}();

} // namespace

} // namespace Bench
