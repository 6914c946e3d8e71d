// FloorBench.cpp - the floors the goals are set against, measured in the same run: the bare read pass, the
// project file's bytes copied and parsed by simdjson, and Python's json reading and writing the same file.
#include "BenchSuite.hpp"

#include "BenchWorld.hpp"

#include <simdjson.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Bench {

namespace {

// What the stamp TOP ID edit needs of the project at the least, straight from the model: every room's
// stApartmentId read and compared with the new TOP ID. The edit's own figure is this pass plus the API's
// answers and the add-on's bookkeeping.
void BareReadFloor(benchmark::State& state, const BuildingPlan& plan) {
    World& world = World::Get();
    world.Open(plan, ProjectState::Stamped);
    const Headless::Model& model = world.Model();
    const std::u16string wanted = TopIdOf(plan.storeys * plan.topsPerStorey / 2);
    Probe probe;
    for (auto _ : state) {
        probe.Begin();
        std::size_t matching = 0;
        for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
            const Headless::Element* room = model.FindAlive(guid);
            if (room == nullptr) continue;
            const std::size_t at = room->params.IndexOf("stApartmentId");
            if (at != Headless::ParamStore::npos) matching += room->params.Text(at) == wanted;
        }
        benchmark::DoNotOptimize(matching);
        probe.End();
    }
    probe.Report(state, world.Stats());
}

// The project file's bytes copied once: the least any reader or writer of it costs.
void ProjectFileMemcpy(benchmark::State& state, const BuildingPlan& plan) {
    const std::string& text = World::Get().ProjectText(plan);
    std::vector<char> target(text.size());
    std::memset(target.data(), 1, target.size()); // its pages exist before the first timed copy
    for (auto _ : state) {
        std::memcpy(target.data(), text.data(), text.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["rooms"] = World::Get().Stats().rooms;
}

// The project file parsed whole by simdjson's DOM parser, as fast as JSON is read on this machine.
void SimdjsonParse(benchmark::State& state, const BuildingPlan& plan) {
    const simdjson::padded_string padded(World::Get().ProjectText(plan));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson did not parse the project file");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.counters["rooms"] = World::Get().Stats().rooms;
}

// Python's own CPU time for json.loads of the file's text and json.dump of the result to a file; the
// file is read before the clock starts, as the open benchmarks have the text in memory.
const char* const PythonJsonScript = R"(import json, sys, time
text = open(sys.argv[1], encoding="utf-8").read()
start = time.process_time()
data = json.loads(text)
with open(sys.argv[2], "w", encoding="utf-8") as out:
    json.dump(data, out)
print(time.process_time() - start)
)";

// Runs python3 on the script; the seconds it printed, or a negative figure when it failed.
double RunPython(const std::string& input, const std::string& output) {
    const std::string command =
        "python3 -c '" + std::string(PythonJsonScript) + "' '" + input + "' '" + output + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    if (!read || status != 0) return -1;
    return std::strtod(line, nullptr);
}

void PythonJson(benchmark::State& state, const BuildingPlan& plan) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fc-bench-python-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "project.json").string(), output = (dir / "saved.json").string();
    {
        std::ofstream file(input, std::ios::binary);
        file << World::Get().ProjectText(plan);
    }
    for (auto _ : state) {
        const double seconds = RunPython(input, output);
        if (seconds < 0) {
            state.SkipWithError("python3 did not read and write the project file");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(dir);
    state.counters["manual_time"] = 1;
    state.counters["rooms"] = World::Get().Stats().rooms;
}

} // namespace

void RegisterFloorBenchmarks(const BuildingPlan& plan, int wholeIterations) {
    using Body = void (*)(benchmark::State&, const BuildingPlan&);
    const std::pair<const char*, Body> benchmarks[] = {
        {"BareReadFloor", BareReadFloor},
        {"ProjectFileMemcpy", ProjectFileMemcpy},
        {"SimdjsonParse", SimdjsonParse},
    };
    for (const auto& [name, body] : benchmarks)
        Configure(
            benchmark::RegisterBenchmark((std::string(name) + "/" + plan.name).c_str(),
                                         [body = body, plan](benchmark::State& state) { body(state, plan); }),
            wholeIterations * 10);
    ConfigureManual(
        benchmark::RegisterBenchmark(("PythonJson/" + plan.name).c_str(),
                                     [plan](benchmark::State& state) { PythonJson(state, plan); }),
        1);
}

} // namespace Bench
