// BenchMain.cpp - runs the suite size by size and writes the report: figures, growth, baseline ratios,
// targets.
#include "BenchSuite.hpp"
#include "BuildingFile.hpp"
#include "BenchWorld.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Figure {
    double ms = 0.0;
    std::map<std::string, double> counters;
    bool failed = false;
};

// operation -> size -> figure
using Figures = std::map<std::string, std::map<std::string, Figure>>;

// Prints as the console reporter does and keeps every run for the report.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a file or pipe gets plain text.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::size_t slash = name.find('/');
            const std::size_t next = name.find('/', slash + 1);
            if (slash == std::string::npos) continue;
            Figure& figure = figures[name.substr(0, slash)][name.substr(slash + 1, next - slash - 1)];
            figure.failed = run.error_occurred;
            // CPU time: on a shared machine the wall clock also counts the time other programs held the core.
            figure.ms = run.GetAdjustedCPUTime() * ToMilliseconds(run.time_unit);
            for (const auto& [key, counter] : run.counters)
                figure.counters[key] = counter.value;
        }
    }
    Figures figures;

private:
    static double ToMilliseconds(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kSecond:
            return 1e3;
        default:
            return 1.0;
        }
    }
};

const char* const SizeOrder[] = {"S", "M", "L", "XL"};
const char* const Operations[] = {"LoadProject",
                                  "OpenAndSave",
                                  "MainJob",
                                  "PerTopSumsBaseline",
                                  "PerTopWriteFloor",
                                  "CheckAllRooms",
                                  "CreateStampsOneFloor",
                                  "CreateStampsAllFloors",
                                  "UpdateAllStamps",
                                  "RoomAreaChange",
                                  "RoomAreaChangeAfterUndo",
                                  "RoomTopIdChange",
                                  "RoomTopIdChangeAfterUndo",
                                  "NewRoom",
                                  "NewRoomAfterUndo",
                                  "StampTopIdEdit",
                                  "StampTopIdEditAfterUndo",
                                  "Copy100Rooms",
                                  "Copy100RoomsAfterUndo",
                                  "DeleteRoom",
                                  "DeleteRoomAfterUndo",
                                  "PaletteRefill10k"};
// Whole-project operations: their growth is held to n^1.1 and their time set against the two floors.
const char* const WholeProject[] = {"LoadProject",   "OpenAndSave",           "MainJob",
                                    "CheckAllRooms", "CreateStampsAllFloors", "UpdateAllStamps"};
// The live edits, each measured fresh and after an update and its undo.
const char* const LiveEdits[] = {"RoomAreaChange", "NewRoom",        "Copy100Rooms",
                                 "DeleteRoom",     "StampTopIdEdit", "RoomTopIdChange"};

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
    return buffer;
}

const Figure* Find(const Figures& figures, const std::string& op, const std::string& size) {
    auto o = figures.find(op);
    if (o == figures.end()) return nullptr;
    auto s = o->second.find(size);
    return s == o->second.end() || s->second.failed ? nullptr : &s->second;
}

double Counter(const Figure& figure, const char* name) {
    auto it = figure.counters.find(name);
    return it == figure.counters.end() ? 0.0 : it->second;
}

// log(t2/t1) / log(n2/n1): 1 is linear growth with the number of rooms.
std::string Exponent(const Figure* small, const Figure* large, bool calls) {
    if (small == nullptr || large == nullptr) return "-";
    const double n1 = Counter(*small, "rooms"), n2 = Counter(*large, "rooms");
    const double y1 = calls ? Counter(*small, "host_calls") : small->ms;
    const double y2 = calls ? Counter(*large, "host_calls") : large->ms;
    if (n1 <= 0 || n2 <= n1 || y1 <= 0 || y2 <= 0) return "-";
    return Fixed(std::log(y2 / y1) / std::log(n2 / n1), 2);
}

std::string Milliseconds(double ms) {
    return ms >= 100 ? Fixed(ms, 0) : ms >= 1 ? Fixed(ms, 2) : Fixed(ms, 3);
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// "| title | S | M | ... |" and its rule line.
void TableHeader(std::ostream& out, const char* title, const std::vector<std::string>& sizes) {
    out << "| " << title << " |";
    for (const std::string& size : sizes)
        out << " " << size << " |";
    out << "\n|---|";
    for (std::size_t i = 0; i < sizes.size(); ++i)
        out << "---:|";
    out << "\n";
}

void Table(std::ostream& out, const Figures& figures, const std::vector<std::string>& sizes,
           const char* title, const std::function<std::string(const Figure&)>& cell) {
    TableHeader(out, title, sizes);
    for (const char* op : Operations) {
        if (figures.count(op) == 0) continue;
        out << "| " << op << " |";
        for (const std::string& size : sizes) {
            const Figure* figure = Find(figures, op, size);
            out << " " << (figure != nullptr ? cell(*figure) : "-") << " |";
        }
        out << "\n";
    }
    out << "\n";
}

std::string Verdict(bool known, bool met) {
    return !known ? "-" : met ? "yes" : "no";
}

// Every goal with its measured figure: nothing left out, a missing figure shown as "-".
void WriteGoals(std::ostream& out, const Figures& figures) {
    out << "\n## Goals (L unless said, one core)\n\n| goal | measured | met |\n|---|---:|---|\n";
    auto ms = [&](const char* op, const char* size) -> const Figure* { return Find(figures, op, size); };
    auto row = [&](const std::string& what, const Figure* f, double limit) {
        out << "| " << what << " | " << (f ? Milliseconds(f->ms) + " ms" : "-") << " | "
            << Verdict(f != nullptr, f != nullptr && f->ms < limit) << " |\n";
    };
    for (const char* op : LiveEdits)
        for (const char* state : {"", "AfterUndo"}) {
            const std::string name = std::string(op) + state;
            row(name + " < 10 ms", ms(name.c_str(), "L"), 10);
            row(name + " at XL < 30 ms", ms(name.c_str(), "XL"), 30);
        }
    for (const char* size : {"L", "XL"}) {
        const Figure* update = ms("UpdateAllStamps", size);
        const Figure* floor = ms("PerTopWriteFloor", size);
        const bool known = update != nullptr && floor != nullptr && floor->ms > 0;
        out << "| UpdateAllStamps within 10× PerTopWriteFloor at " << size << " | "
            << (known ? Fixed(update->ms / floor->ms, 1) + "×" : "-") << " | "
            << Verdict(known, known && update->ms <= 10 * floor->ms) << " |\n";
    }
    row("CreateStampsOneFloor < 30 ms", ms("CreateStampsOneFloor", "L"), 30);
    row("OpenAndSave < 600 ms", ms("OpenAndSave", "L"), 600);
    row("OpenAndSave at XL < 1500 ms", ms("OpenAndSave", "XL"), 1500);
    row("MainJob < 1500 ms", ms("MainJob", "L"), 1500);
    if (const Figure* job = ms("MainJob", "L")) {
        const double mib = Counter(*job, "peak_KiB") / 1024.0;
        out << "| MainJob peak heap < 250 MiB | " << Fixed(mib, 0) << " MiB | " << Verdict(true, mib < 250)
            << " |\n";
    } else {
        out << "| MainJob peak heap < 250 MiB | - | - |\n";
    }
    const std::string floorSums =
        Exponent(ms("PerTopSumsBaseline", "L"), ms("PerTopSumsBaseline", "XL"), false);
    const std::string floorWrite = Exponent(ms("PerTopWriteFloor", "L"), ms("PerTopWriteFloor", "XL"), false);
    for (const char* op : WholeProject) {
        const std::string e = Exponent(ms(op, "L"), ms(op, "XL"), false);
        out << "| " << op << " grows ≤ n^1.1 L→XL | " << e << " (floors " << floorSums << ", " << floorWrite
            << ") | " << Verdict(e != "-", e != "-" && std::stod(e) <= 1.1) << " |\n";
    }
    if (const Figure* f = ms("LoadProject", "L")) {
        const double perRoom = Counter(*f, "held_B_per_room");
        out << "| loaded project < 2 KB per room | " << Fixed(perRoom, 0) << " B | "
            << Verdict(true, perRoom < 2048) << " |\n";
    }
}

void WriteReport(std::ostream& out, const Figures& figures, const std::string& command) {
    std::vector<std::string> sizes;
    for (const char* size : SizeOrder)
        for (const auto& [op, bySize] : figures)
            if (bySize.count(size) != 0) {
                sizes.push_back(size);
                break;
            }

    out << "# Benchmark report\n\nCommand: `" << command << "`\n\n";
    out << "| size | rooms | TOPs |\n|---|---:|---:|\n";
    for (const std::string& size : sizes)
        if (const Figure* f = Find(figures, "PerTopSumsBaseline", size))
            out << "| " << size << " | " << Fixed(Counter(*f, "rooms"), 0) << " | "
                << Fixed(Counter(*f, "tops"), 0) << " |\n";
    out << "\n## Time per operation (ms of CPU time, one core)\n\n";
    Table(out, figures, sizes, "operation", [](const Figure& f) { return Milliseconds(f.ms); });
    out << "## Host calls per operation\n\n";
    Table(out, figures, sizes, "operation",
          [](const Figure& f) { return Fixed(Counter(f, "host_calls"), 0); });
    out << "## Peak heap above the start of the operation (KiB)\n\n";
    Table(out, figures, sizes, "operation", [](const Figure& f) { return Fixed(Counter(f, "peak_KiB"), 0); });

    out << "## Growth with the number of rooms (exponent k of n^k)\n\n";
    out << "| operation | time M→L | time L→XL | calls M→L | calls L→XL |\n|---|---:|---:|---:|---:|\n";
    for (const char* op : Operations) {
        if (figures.count(op) == 0) continue;
        const Figure* m = Find(figures, op, "M");
        const Figure* l = Find(figures, op, "L");
        const Figure* xl = Find(figures, op, "XL");
        out << "| " << op << " | " << Exponent(m, l, false) << " | " << Exponent(l, xl, false) << " | "
            << Exponent(m, l, true) << " | " << Exponent(l, xl, true) << " |\n";
    }

    for (const char* floor : {"PerTopSumsBaseline", "PerTopWriteFloor"}) {
        out << "\n## Ratio to " << floor << " (same size, same run)\n\n";
        TableHeader(out, "operation", sizes);
        for (const char* op : WholeProject) {
            out << "| " << op << " |";
            for (const std::string& size : sizes) {
                const Figure* f = Find(figures, op, size);
                const Figure* base = Find(figures, floor, size);
                out << " "
                    << (f != nullptr && base != nullptr && base->ms > 0 ? Fixed(f->ms / base->ms, 1) + "×"
                                                                        : "-")
                    << " |";
            }
            out << "\n";
        }
    }
    out << "\n## Memory of the loaded project\n\n| size | heap held per room (bytes) |\n|---|---:|\n";
    for (const std::string& size : sizes)
        if (const Figure* f = Find(figures, "LoadProject", size))
            out << "| " << size << " | " << Fixed(Counter(*f, "held_B_per_room"), 0) << " |\n";

    WriteGoals(out, figures);
    out << "\nPeak resident memory of the whole run: " << PeakResidentKiB() / 1024 << " MiB\n";
}

std::string TakeFlag(std::vector<char*>& args, const char* name, const std::string& fallback) {
    const std::size_t length = std::strlen(name);
    for (auto it = args.begin() + 1; it != args.end(); ++it) {
        if (std::strncmp(*it, name, length) == 0 && (*it)[length] == '=') {
            std::string value = *it + length + 1;
            args.erase(it);
            return value;
        }
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    std::ostringstream command;
    for (int i = 0; i < argc; ++i)
        command << (i ? " " : "") << argv[i];
    std::vector<char*> args(argv, argv + argc);
    const std::string sizeList = TakeFlag(args, "--fc_sizes", "S,M,L,XL");
    const std::string reportPath = TakeFlag(args, "--fc_report", "");
    // --fc_write_building SIZE=FILE: the building as a project file, and nothing measured.
    if (const std::string write = TakeFlag(args, "--fc_write_building", ""); !write.empty()) {
        std::string error;
        const std::size_t eq = write.find('=');
        if (eq == std::string::npos || !Bench::WriteBuildingFile(write.substr(0, eq), write.substr(eq + 1), &error)) {
            std::cerr << "flatcard-bench: --fc_write_building SIZE=FILE: " << (error.empty() ? write : error) << "\n";
            return 1;
        }
        return 0;
    }

    std::string error;
    if (!Bench::LoadAddOn(&error)) {
        std::cerr << "flatcard-bench: the add-on did not load: " << error << "\n";
        return 1;
    }

    struct Size {
        Bench::BuildingPlan plan;
        int wholeIterations;
        int liveIterations;
    };
    const Size sizes[] = {{Bench::SizeS(), 20, 200},
                          {Bench::SizeM(), 5, 50},
                          {Bench::SizeL(), 2, 20},
                          {Bench::SizeXL(), 1, 10}};
    for (const Size& size : sizes) {
        if (("," + sizeList + ",").find("," + size.plan.name + ",") == std::string::npos) continue;
        Bench::RegisterProjectBenchmarks(size.plan, size.wholeIterations);
        Bench::RegisterLiveBenchmarks(size.plan, size.liveIterations);
    }

    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (!reportPath.empty()) {
        std::ofstream out(reportPath);
        WriteReport(out, reporter.figures, command.str());
        if (!out) {
            std::cerr << "flatcard-bench: cannot write " << reportPath << "\n";
            return 1;
        }
    }
    return 0;
}
