// BenchMain.cpp - runs the suite size by size and writes the report: medians and ranges, floors, growth,
// goals and the machine's load; and regenerates docs/performance.md from its template.
#include "BenchSuite.hpp"
#include "BuildingFile.hpp"
#include "BenchWorld.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// One benchmark at one size: the median of its repetitions, their least and largest, and the counters'
// medians.
struct Figure {
    // Milliseconds of CPU time, already converted from the benchmark's own unit. A figure for
    // which no aggregate arrived keeps its zeros.
    double ms = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    std::map<std::string, double> counters;
    // Once set it stays set: one failed run among the repetitions makes Find treat the whole
    // figure as absent, so the tables show "-" for it.
    bool failed = false;
};

// operation -> size -> figure
using Figures = std::map<std::string, std::map<std::string, Figure>>;

double ToMilliseconds(benchmark::TimeUnit unit) {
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

// The 1-minute load average now, and the cores the machine has.
double LoadAverage() {
    // The first number in the file is the 1-minute average. If the file cannot be read the result
    // is 0, which then counts as a sample like the others.
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

// Prints as the console reporter does and keeps the median, min and max of every benchmark for the report;
// samples the machine's load after each benchmark.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: a file or pipe gets plain text.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {
        // One sample is taken before the first benchmark, so the list already has an entry when
        // the first results arrive.
        loads.push_back(LoadAverage());
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        loads.push_back(LoadAverage());
        for (const Run& run : runs) {
            // The name is split at its first slash: "NewRoom/XL" becomes operation "NewRoom" and
            // size "XL", and whatever follows a second slash stays in the size. Names without a
            // slash are printed on the console but not kept.
            const std::string& name = run.run_name.function_name;
            const std::size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            Figure& figure = figures[name.substr(0, slash)][name.substr(slash + 1)];
            figure.failed = figure.failed || run.error_occurred;
            // Single repetitions only pass on their error flag, which is why that line stands
            // before this one. The times come from the aggregates that are reported over the
            // repetitions.
            if (run.run_type != Run::RT_Aggregate) continue;
            // CPU time: on a shared machine the wall clock also counts the time other programs held the
            // core. A child process's CPU time is handed over as manual time, in the real-time column.
            const bool manual = run.counters.count("manual_time") != 0;
            const double ms = (manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) *
                              ToMilliseconds(run.time_unit);
            // The counters are taken from the median aggregate alone, so that the values of min
            // and max do not overwrite them.
            if (run.aggregate_name == Bench::SteadyMedianName) {
                figure.ms = ms;
                for (const auto& [key, counter] : run.counters)
                    figure.counters[key] = counter.value;
            } else if (run.aggregate_name == "min") {
                // If no aggregate named "min" arrives, lo stays 0 and Spread gives at least 1 for
                // a positive median, which puts the figure outside the band.
                figure.lo = ms;
            } else if (run.aggregate_name == "max") {
                figure.hi = ms;
            }
        }
    }
    Figures figures;
    std::vector<double> loads;
};

// Order of the report's columns. A size not listed here, such as "sample", gets no column even if
// it was measured.
const char* const SizeOrder[] = {"S", "M", "L", "XL"};
// Order of the rows in the per-operation tables. The strings must equal the part of the registered
// name before the slash; an operation that is measured but not listed here is left out of those
// tables.
const char* const Operations[] = {"LoadProject",
                                  "OpenAndSave",
                                  "WholeJob",
                                  "PerTopSumsBaseline",
                                  "BareReadFloor",
                                  "PerTopWriteFloor",
                                  "ProjectFileMemcpy",
                                  "SimdjsonParse",
                                  "PythonJson",
                                  "CheckAllRooms",
                                  "CreateStampsOneFloor",
                                  "CreateStampsAllFloors",
                                  "UpdateAllStamps",
                                  "Select",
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
// Whole-project operations: their growth is held to n^1.1 and their time set against the floors.
const char* const WholeProject[] = {
    "LoadProject",          "OpenAndSave",           "WholeJob",        "CheckAllRooms",
    "CreateStampsOneFloor", "CreateStampsAllFloors", "UpdateAllStamps", "Select"};
// The floors, measured in the same run.
const char* const Floors[] = {"PerTopSumsBaseline", "BareReadFloor", "PerTopWriteFloor",
                              "ProjectFileMemcpy",  "SimdjsonParse", "PythonJson"};
// The live edits, each measured fresh and after an update and its undo.
const char* const LiveEdits[] = {"RoomAreaChange", "NewRoom",        "Copy100Rooms",
                                 "DeleteRoom",     "StampTopIdEdit", "RoomTopIdChange"};
// A repetition's figure may lie this far from the median (either way) for the figure to count as steady.
constexpr double SteadyBand = 0.25;

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
    return buffer;
}

// Returns null for an operation or size that was not run and for a failed one, so callers have a
// single case to print as "-". The pointer leads into the map and is good only as long as the map
// is.
const Figure* Find(const Figures& figures, const std::string& op, const std::string& size) {
    auto o = figures.find(op);
    if (o == figures.end()) return nullptr;
    auto s = o->second.find(size);
    return s == o->second.end() || s->second.failed ? nullptr : &s->second;
}

// A counter the benchmark did not set reads as 0; Exponent relies on this and gives "-" for it.
double Counter(const Figure& figure, const char* name) {
    auto it = figure.counters.find(name);
    return it == figure.counters.end() ? 0.0 : it->second;
}

// The largest distance of min or max from the median, as a share of the median.
double Spread(const Figure& f) {
    // With a median of 10, a least of 9 and a largest of 13 this is max(1, 3) / 10 = 0.3, which is
    // beyond SteadyBand. A median of 0 gives 0 and avoids the division.
    return f.ms > 0 ? std::max(f.ms - f.lo, f.hi - f.ms) / f.ms : 0.0;
}

// log(t2/t1) / log(n2/n1): 1 is linear growth with the number of rooms.
std::string Exponent(const Figure* small, const Figure* large, bool calls) {
    if (small == nullptr || large == nullptr) return "-";
    const double n1 = Counter(*small, "rooms"), n2 = Counter(*large, "rooms");
    const double y1 = calls ? Counter(*small, "host_calls") : small->ms;
    const double y2 = calls ? Counter(*large, "host_calls") : large->ms;
    // Both logarithms need positive values and the divisor must not be 0, so equal or falling room
    // counts give "-". With 1000 and 4000 rooms, times of 10 and 40 ms give 1.00, and 10 and 80 ms
    // give log 8 / log 4 = 1.50.
    if (n1 <= 0 || n2 <= n1 || y1 <= 0 || y2 <= 0) return "-";
    return Fixed(std::log(y2 / y1) / std::log(n2 / n1), 2);
}

std::string Milliseconds(double ms) {
    // Fewer decimals as the value grows: 123.4 prints as "123", 12.3 as "12.30" and 0.5 as
    // "0.500".
    return ms >= 100 ? Fixed(ms, 0) : ms >= 1 ? Fixed(ms, 2) : Fixed(ms, 3);
}

// "12.3 (11.9–13.0)": the median with the least and largest repetition.
std::string WithRange(const Figure& f) {
    return Milliseconds(f.ms) + " (" + Milliseconds(f.lo) + "–" + Milliseconds(f.hi) + ")";
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // VmHWM is the process's highest resident size so far. The 6 skips the label, and strtol
    // passes over the blanks and stops before the unit.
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
    // Every size column is aligned right, and the cells that follow must come in the order of the
    // same size list.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        out << "---:|";
    out << "\n";
}

void Table(std::ostream& out, const Figures& figures, const std::vector<std::string>& sizes,
           const char* title, const std::function<std::string(const Figure&)>& cell) {
    TableHeader(out, title, sizes);
    for (const char* op : Operations) {
        // An operation that did not run at any size gets no row, while one that ran at some sizes
        // gets "-" in the others. The cell function is therefore never called without a figure.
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

// One row of the goals: what is asked, the median with its range, the floor it is set against, the verdict.
struct GoalRow {
    // The defaults make a row that holds only its goal text print as not measured: "-" for the
    // figure, an empty floor and "-" for the verdict. Met counts only when known is set.
    std::string goal;
    std::string measured = "-";
    std::string floor = "";
    bool known = false;
    bool met = false;
};

// "1.31× BareReadFloor": the figure over the floor's figure of the same size and run.
std::string RatioTo(const Figures& figures, const Figure* f, const char* floor, const char* size) {
    // The empty text stands for a missing figure or floor, or a floor of 0 ms; Goals tests for it
    // before it adds a remark.
    const Figure* base = Find(figures, floor, size);
    if (f == nullptr || base == nullptr || base->ms <= 0) return "";
    return Fixed(f->ms / base->ms, 2) + "× " + floor;
}

GoalRow TimeGoal(const Figures& figures, const std::string& op, const char* size, double limit,
                 const char* floor) {
    const Figure* f = Find(figures, op, size);
    // The size is named only when it is not L, since the table's heading says L unless said:
    // "NewRoom < 10 ms", but "NewRoom at XL < 30 ms".
    GoalRow row{op + (std::string(size) == "L" ? "" : std::string(" at ") + size) + " < " + Fixed(limit, 0) +
                " ms"};
    if (f == nullptr) return row;
    row.measured = WithRange(*f) + " ms";
    row.floor = floor != nullptr ? RatioTo(figures, f, floor, size) : "";
    row.known = true;
    // The median alone decides, and a time equal to the limit does not meet it. The range is shown
    // but has no say in the verdict.
    row.met = f->ms < limit;
    return row;
}

GoalRow RatioGoal(const Figures& figures, const char* op, const char* floor, double limit) {
    // Both sides are read at L, so a run without that size leaves the row unmeasured.
    const Figure* f = Find(figures, op, "L");
    const Figure* base = Find(figures, floor, "L");
    GoalRow row{std::string(op) + " ≤ " + Fixed(limit, 2) + "× " + floor};
    if (f == nullptr || base == nullptr || base->ms <= 0) return row;
    row.measured = Fixed(f->ms / base->ms, 2) + "×";
    row.floor = floor + std::string(" ") + WithRange(*base) + " ms";
    row.known = true;
    // The verdict uses the unrounded times while the cell shows two decimals: a ratio of 1.204
    // prints as "1.20×" and still misses a limit of 1.2.
    row.met = f->ms <= limit * base->ms;
    return row;
}

std::vector<GoalRow> Goals(const Figures& figures) {
    std::vector<GoalRow> rows;
    rows.push_back(RatioGoal(figures, "StampTopIdEdit", "BareReadFloor", 1.2));
    // The suffix is appended to the operation's name, so each edit gets one pair of rows measured
    // fresh and one after an update and its undo.
    for (const char* state : {"", "AfterUndo"}) {
        const std::string op = std::string("StampTopIdEdit") + state;
        rows.push_back(TimeGoal(figures, op, "L", 15, "BareReadFloor"));
        rows.push_back(TimeGoal(figures, op, "XL", 45, "BareReadFloor"));
    }
    for (const char* op : LiveEdits) {
        // This edit has its own, wider limits in the rows above; without the skip it would be
        // listed again with 10 and 30 ms.
        if (std::string(op) == "StampTopIdEdit") continue;
        for (const char* state : {"", "AfterUndo"}) {
            rows.push_back(TimeGoal(figures, std::string(op) + state, "L", 10, nullptr));
            rows.push_back(TimeGoal(figures, std::string(op) + state, "XL", 30, nullptr));
        }
    }
    {
        // The add-on groups every room of the building by TOP before it picks the floor's TOPs: its own
        // algorithm is a pass over every room, which the floor beside it measures without the API.
        GoalRow row = TimeGoal(figures, "CreateStampsOneFloor", "L", 25, "PerTopSumsBaseline");
        // The remark is added only when there is a ratio for it to explain.
        if (!row.floor.empty()) row.floor += " (the limit: the add-on groups every room of the building)";
        rows.push_back(row);
    }
    rows.push_back(TimeGoal(figures, "OpenAndSave", "L", 450, "SimdjsonParse"));
    rows.push_back(TimeGoal(figures, "OpenAndSave", "XL", 1200, "SimdjsonParse"));
    rows.push_back(RatioGoal(figures, "OpenAndSave", "PythonJson", 0.25));
    rows.push_back(RatioGoal(figures, "UpdateAllStamps", "PerTopWriteFloor", 10));
    rows.push_back(RatioGoal(figures, "CompareVersions", "CompareOpenBoth", 1.0)); // against reading both
    if (const Figure* job = Find(figures, "WholeJob", "L")) {
        // The counter is in KiB, so dividing by 1024 gives MiB.
        const double mib = Counter(*job, "peak_KiB") / 1024.0;
        rows.push_back({"WholeJob (the main job at L) peak heap < 200 MiB", Fixed(mib, 0) + " MiB", "", true,
                        mib < 200});
    } else {
        rows.push_back({"WholeJob (the main job at L) peak heap < 200 MiB"});
    }
    if (const Figure* f = Find(figures, "LoadProject", "L")) {
        const double perRoom = Counter(*f, "held_B_per_room");
        // 1.5 KB is taken as 1.5 × 1024 = 1536 bytes, and the value must lie below it.
        rows.push_back(
            {"loaded project < 1.5 KB per room", Fixed(perRoom, 0) + " B", "", true, perRoom < 1536});
    } else {
        rows.push_back({"loaded project < 1.5 KB per room"});
    }
    // The floor's own exponent stands beside each operation's, so a reader can tell growth that
    // the bare read pass shows too from growth of the operation itself.
    const std::string floorSums =
        Exponent(Find(figures, "BareReadFloor", "L"), Find(figures, "BareReadFloor", "XL"), false);
    for (const char* op : WholeProject) {
        const std::string e = Exponent(Find(figures, op, "L"), Find(figures, op, "XL"), false);
        // The test for "-" must come first, because stod throws on text that is not a number. The
        // comparison uses the exponent as rounded to two decimals, so 1.104 becomes "1.10" and
        // meets the goal.
        rows.push_back({std::string(op) + " grows ≤ n^1.1 L→XL", e, "BareReadFloor n^" + floorSums, e != "-",
                        e != "-" && std::stod(e) <= 1.1});
    }
    return rows;
}

// Every figure whose least or largest repetition lies more than the band from its median.
std::vector<std::string> Unsteady(const Figures& figures) {
    std::vector<std::string> names;
    for (const auto& [op, bySize] : figures)
        for (const auto& [size, f] : bySize)
            if (!f.failed && Spread(f) > SteadyBand)
                names.push_back(op + "/" + size + " " + Fixed(100 * Spread(f), 0) + " %");
    return names;
}

void WriteGoals(std::ostream& out, const Figures& figures) {
    out << "\n### Goals (L unless said, one core; median of the repetitions, min–max)\n\n"
        << "| goal | measured | floor of the same run | met |\n|---|---:|---|---|\n";
    for (const GoalRow& row : Goals(figures))
        out << "| " << row.goal << " | " << row.measured << " | " << row.floor << " | "
            << Verdict(row.known, row.met) << " |\n";
    const std::vector<std::string> unsteady = Unsteady(figures);
    std::size_t count = 0;
    for (const auto& [op, bySize] : figures)
        count += bySize.size();
    // This row goes over the collected figures themselves and not only the listed operations, so
    // it is written here and not in Goals. With no figures at all the verdict is "-".
    out << "| every figure's min and max within " << Fixed(100 * SteadyBand, 0) << " % of its median | "
        << (count - unsteady.size()) << " of " << count << " | | " << Verdict(count > 0, unsteady.empty())
        << " |\n";
    if (!unsteady.empty()) {
        out << "\nFigures outside the band (largest distance from the median):";
        for (const std::string& name : unsteady)
            out << " " << name << ";";
        out << "\n";
    }
}

std::vector<std::string> SizesIn(const Figures& figures) {
    std::vector<std::string> sizes;
    // The outer loop fixes the order of the columns, whatever order the benchmarks ran in. The
    // break after the first operation that has the size keeps it from being added twice.
    for (const char* size : SizeOrder)
        for (const auto& [op, bySize] : figures)
            if (bySize.count(size) != 0) {
                sizes.push_back(size);
                break;
            }
    return sizes;
}

void WriteGrowth(std::ostream& out, const Figures& figures) {
    out << "### Growth with the number of rooms (exponent k of n^k)\n\n";
    out << "| operation | time M→L | time L→XL | calls M→L | calls L→XL |\n|---|---:|---:|---:|---:|\n";
    for (const char* op : Operations) {
        if (figures.count(op) == 0) continue;
        // A size that was not run gives null here, and Exponent turns that into "-", so a partial
        // run still yields a full table.
        const Figure* m = Find(figures, op, "M");
        const Figure* l = Find(figures, op, "L");
        const Figure* xl = Find(figures, op, "XL");
        out << "| " << op << " | " << Exponent(m, l, false) << " | " << Exponent(l, xl, false) << " | "
            << Exponent(m, l, true) << " | " << Exponent(l, xl, true) << " |\n";
    }
}

void WriteFloorRatios(std::ostream& out, const Figures& figures, const std::vector<std::string>& sizes) {
    // Each floor is set only against the operations named beside it, so an operation can appear
    // under several floors, as UpdateAllStamps does.
    const std::pair<const char*, std::vector<const char*>> against[] = {
        {"BareReadFloor", {"StampTopIdEdit", "StampTopIdEditAfterUndo", "CheckAllRooms", "Select"}},
        {"PerTopSumsBaseline", {"CreateStampsOneFloor", "CreateStampsAllFloors", "UpdateAllStamps"}},
        {"PerTopWriteFloor", {"CreateStampsAllFloors", "UpdateAllStamps", "WholeJob"}},
        {"SimdjsonParse", {"LoadProject", "OpenAndSave"}},
        {"PythonJson", {"LoadProject", "OpenAndSave"}},
    };
    for (const auto& [floor, ops] : against) {
        out << "\n### Ratio to " << floor << " (same size, same run)\n\n";
        TableHeader(out, "operation", sizes);
        for (const char* op : ops) {
            out << "| " << op << " |";
            for (const std::string& size : sizes) {
                const Figure* f = Find(figures, op, size);
                const Figure* base = Find(figures, floor, size);
                out << " "
                    << (f != nullptr && base != nullptr && base->ms > 0 ? Fixed(f->ms / base->ms, 2) + "×"
                                                                        : "-")
                    << " |";
            }
            out << "\n";
        }
    }
}

void WriteLoad(std::ostream& out, const std::vector<double>& loads) {
    // Sorting a copy leaves the caller's samples in the order they were taken. For an even number
    // the upper of the two middle values is the median: of 6 samples, the one at index 3.
    std::vector<double> sorted = loads;
    std::sort(sorted.begin(), sorted.end());
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    out << "Load on the machine while the suite ran (1-minute load average, sampled after each benchmark, "
        << sorted.size() << " samples): ";
    if (sorted.empty()) {
        out << "not read.\n";
        return;
    }
    out << "least " << Fixed(sorted.front(), 2) << ", median " << Fixed(sorted[sorted.size() / 2], 2)
        << ", most " << Fixed(sorted.back(), 2) << ", on " << cores << " cores.\n";
}

// Writes the whole body without a main title, because the same text goes into the report file,
// under its own title, and into the document in place of the marker.
void WriteReport(std::ostream& out, const Figures& figures, const std::vector<double>& loads,
                 const std::string& command) {
    const std::vector<std::string> sizes = SizesIn(figures);
    out << "Command: `" << command << "`, " << Bench::Repetitions() << " repetitions.\n\n";
    WriteLoad(out, loads);
    out << "\n| size | rooms | TOPs |\n|---|---:|---:|\n";
    for (const std::string& size : sizes)
        if (const Figure* f = Find(figures, "PerTopSumsBaseline", size))
            out << "| " << size << " | " << Fixed(Counter(*f, "rooms"), 0) << " | "
                << Fixed(Counter(*f, "tops"), 0) << " |\n";
    WriteGoals(out, figures);
    out << "\n### Time per operation (ms of CPU time, one core: median (min–max) of the repetitions)\n\n";
    Table(out, figures, sizes, "operation", WithRange);
    // This figure's size is "sample", which is no column of the tables, so it gets a sentence of
    // its own, and none when it was not run.
    if (const Figure* sample = Find(figures, "SampleMainJob", "sample"))
        out << "The README's main job (`scripts/sample.sh` once built: the sample building's script, its "
               "plans "
               "rendered; the whole process): "
            << WithRange(*sample) << " ms of CPU time, peak resident "
            << Fixed(Counter(*sample, "peak_rss_KiB") / 1024.0, 1) << " MiB.\n\n";
    out << "### Host calls per operation\n\n";
    Table(out, figures, sizes, "operation",
          [](const Figure& f) { return Fixed(Counter(f, "host_calls"), 0); });
    out << "### Peak heap above the start of the operation (KiB)\n\n";
    Table(out, figures, sizes, "operation", [](const Figure& f) { return Fixed(Counter(f, "peak_KiB"), 0); });
    WriteGrowth(out, figures);
    WriteFloorRatios(out, figures, sizes);
    out << "\n### Memory of the loaded project\n\n| size | heap held per room (bytes) |\n|---|---:|\n";
    for (const std::string& size : sizes)
        if (const Figure* f = Find(figures, "LoadProject", size))
            out << "| " << size << " | " << Fixed(Counter(*f, "held_B_per_room"), 0) << " |\n";
    // Read at the time of writing, so it covers all sizes run in this process. The integer
    // division drops the fraction of a MiB.
    out << "\nPeak resident memory of the whole run: " << PeakResidentKiB() / 1024 << " MiB\n";
}

// The document: the template with its marker line replaced by the report.
bool WriteDocument(const std::string& templatePath, const std::string& docPath, const std::string& report) {
    std::ifstream in(templatePath);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    // The line break belongs to the marker, so the template's marker must end its line. Only the
    // first one is replaced, and a template without it makes the function return false before
    // anything is written.
    const std::string marker = "<!-- figures -->\n";
    const std::size_t at = doc.find(marker);
    if (at == std::string::npos) return false;
    doc.replace(at, marker.size(), report);
    // The text goes to a temporary file beside the target and is renamed over it only after a
    // successful close, so a failed write leaves the existing document as it was. Closing first
    // matters because buffered output may fail only then.
    std::ofstream out(docPath + ".tmp");
    out << doc;
    out.close();
    return out && std::rename((docPath + ".tmp").c_str(), docPath.c_str()) == 0;
}

std::string TakeFlag(std::vector<char*>& args, const char* name, const std::string& fallback) {
    const std::size_t length = std::strlen(name);
    // The search starts after the program's name. The first match is removed so that the benchmark
    // library does not meet a flag it does not know; a second one with the same name stays in the
    // list.
    for (auto it = args.begin() + 1; it != args.end(); ++it) {
        // The "=" must follow the name directly, which keeps "--fc_doc" from matching
        // "--fc_doc_template=...". A flag given without "=" is not taken either.
        if (std::strncmp(*it, name, length) == 0 && (*it)[length] == '=') {
            std::string value = *it + length + 1;
            // The value was copied out before this, and the return follows at once because erasing
            // invalidates the iterator.
            args.erase(it);
            return value;
        }
    }
    return fallback;
}

void RegisterSuite(const std::string& sizeList) {
    struct Size {
        Bench::BuildingPlan plan;
        int wholeIterations;
        int liveIterations;
    };
    // Iterations per repetition: enough that a repetition's mean at S and M is not one timer tick and that
    // a repetition spans some ten milliseconds at M and a few hundred for a live edit at L and XL (one
    // hiccup of the machine moved a repetition of 5 one-millisecond runs, or of 20 edits, by a quarter),
    // and the whole suite still runs in minutes.
    const Size sizes[] = {{Bench::SizeS(), 100, 500},
                          {Bench::SizeM(), 20, 50},
                          {Bench::SizeL(), 2, 40},
                          {Bench::SizeXL(), 1, 30}};
    // Registered whatever sizes are chosen, and ahead of them.
    Bench::RegisterSampleJobBenchmark();
    for (const Size& size : sizes) {
        // The commas around both texts make the match exact: ",XL," does not contain ",L,", so
        // asking for XL does not bring in L. A blank after a comma would prevent the match. Sizes
        // are registered in the array's order, not the list's.
        if (("," + sizeList + ",").find("," + size.plan.name + ",") == std::string::npos) continue;
        Bench::RegisterFloorBenchmarks(size.plan, size.wholeIterations);
        Bench::RegisterProjectBenchmarks(size.plan, size.wholeIterations);
        Bench::RegisterSelectBenchmark(size.plan, size.liveIterations);
        Bench::RegisterLiveBenchmarks(size.plan, size.liveIterations);
        if (size.plan.name == "L") Bench::RegisterCompareBenchmarks();
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    const std::string sizeList = TakeFlag(args, "--fc_sizes", "S,M,L,XL");
    const std::string reportPath = TakeFlag(args, "--fc_report", "");
    // --fc_write_building SIZE=FILE: the building as a project file, and nothing measured.
    if (const std::string write = TakeFlag(args, "--fc_write_building", ""); !write.empty()) {
        std::string problem;
        // Only the first "=" separates, so the file's path may contain others: "L=a=b" gives the
        // size "L" and the file "a=b".
        const std::size_t eq = write.find('=');
        if (eq == std::string::npos || !Bench::WriteBuildingFile(write.substr(0, eq), write.substr(eq + 1), &problem)) {
            std::cerr << "flatcard-bench: --fc_write_building SIZE=FILE: " << (problem.empty() ? write : problem) << "\n";
            return 1;
        }
        return 0;
    }
    const std::string docTemplate = TakeFlag(args, "--fc_doc_template", "");
    const std::string docPath = TakeFlag(args, "--fc_doc", "");
    const std::string commit = TakeFlag(args, "--fc_commit", "");
    // Fewer than five repetitions are raised to five. The value is set through the returned
    // reference before the suite is registered, and WriteReport prints it.
    Bench::Repetitions() = std::max(5, std::stoi(TakeFlag(args, "--fc_repetitions", "5")));
    // Built after the flags above were taken out, so it shows what is left for the library plus
    // the sizes. The program's path is replaced by its plain name.
    std::ostringstream command;
    for (std::size_t i = 0; i < args.size(); ++i)
        command << (i ? " " : "") << (i == 0 ? "flatcard-bench" : args[i]);
    command << " --fc_sizes=" << sizeList;
    // WriteReport puts backticks around the whole command; the two in this text close the first
    // code span and open a second, so the commit stands in its own.
    if (!commit.empty()) command << "` at commit `" << commit;

    std::string error;
    if (!Bench::LoadAddOn(&error)) {
        std::cerr << "flatcard-bench: the add-on did not load: " << error << "\n";
        return 1;
    }
    RegisterSuite(sizeList);

    // The workspace's and the IFC import's benchmarks run only when asked for (--benchmark_filter=Workspace,
    // =ImportIfc): they are not in the report.
    std::string defaultFilter = "--benchmark_filter=-^(Workspace|ImportIfc)";
    // The default is added only when the user gave no filter, and after the command text was made,
    // so the report does not show it. The leading "-" in the filter's value makes the library
    // leave out what matches. The 18 is the length of the flag's name.
    if (std::none_of(args.begin() + 1, args.end(),
                     [](const char* arg) { return std::strncmp(arg, "--benchmark_filter", 18) == 0; }))
        args.push_back(defaultFilter.data());
    int count = static_cast<int>(args.size());
    // Initialize takes its own flags out and lowers the count. What then remains is known to
    // nobody, so a mistyped flag ends the program before anything is measured.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Made once as text, so that the report file and the document carry the same figures.
    std::ostringstream report;
    WriteReport(report, reporter.figures, reporter.loads, command.str());
    if (!reportPath.empty()) {
        std::ofstream out(reportPath);
        out << "# Benchmark report\n\n" << report.str();
        if (!out) {
            std::cerr << "flatcard-bench: cannot write " << reportPath << "\n";
            return 1;
        }
    }
    // The document is written only when its path was given, and it then needs the template too.
    if (!docPath.empty() && !WriteDocument(docTemplate, docPath, report.str())) {
        std::cerr << "flatcard-bench: cannot write " << docPath << " from the template " << docTemplate
                  << " (its line <!-- figures --> marks where the figures go)\n";
        return 1;
    }
    return 0;
}
