// ImportBench.cpp - the IFC import of a generated model of more than 200 MB: its time and its peak heap
// against the file's size.
#include "HeapCounter.hpp"
#include "IfcBenchModel.hpp"
#include "IfcImport.hpp"
#include "StepFile.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Bench {

// Streams the model as STEP text, so only the lists of ids are held in memory. Instances #1 to #10
// are shared by the whole model: units, project, building, origin and the upward direction. Many
// records name ids that are written only later, which STEP allows, so the numbering below must be
// settled before the records are printed.
void WriteModel(const ModelPlan& plan, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [ReferenceView]'),'2;1');\n"
           "FILE_NAME('bench.ifc','2026-12-18T00:00:00',(''),(''),'flatcard-bench','','');\n"
           "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
           "#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n#2=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);\n"
           "#3=IFCUNITASSIGNMENT((#1,#2));\n#4=IFCPROJECT('0000000000000000000P01',$,'Bench',$,$,$,$,$,#3);\n"
           "#5=IFCCARTESIANPOINT((0.,0.,0.));\n#6=IFCAXIS2PLACEMENT3D(#5,$,$);\n#7=IFCLOCALPLACEMENT($,#6);\n"
           "#8=IFCDIRECTION((0.,0.,1.));\n#9=IFCBUILDING('0000000000000000000B01',$,'Tower',$,$,#7,$,$,"
           ".ELEMENT.,$,$,$);\n#10=IFCRELAGGREGATES('0000000000000000000A01',$,$,$,#4,(#9));\n";
    // Starts clear of the shared instances. A storey takes one id and each space a block of 100:
    // the first storey is #100, its spaces are #101, #201 and so on, and after 1000 spaces its
    // aggregation gets #100101.
    long next = 100;
    // Each group of records printed below must fit in here with its terminator. snprintf cuts off
    // what is too long and its result is not looked at, so a longer group would leave a broken
    // record.
    char line[512];
    auto id = [](long n) { return "#" + std::to_string(n); };
    std::string storeys;
    for (int s = 0; s < plan.storeys; ++s) {
        long storey = next++;
        storeys += (storeys.empty() ? "" : ",") + id(storey);
        // Padding the instance id to 22 digits gives a GlobalId of the length IFC requires, and a
        // different one for each instance printed this way. The elevation is in millimetres, as #1
        // declares: storey 2 lies at 6000.
        std::snprintf(line, sizeof line,
                      "#%ld=IFCBUILDINGSTOREY('%022ld',$,'Level %d',$,$,#7,$,$,.ELEMENT.,%d.);\n", storey,
                      storey, s, s * 3000);
        out << line;
        std::string spaces;
        for (int k = 0; k < plan.spacesPerStorey; ++k) {
            long b = next;
            next += 100;
            // Thirty spaces to a row, 6000 mm apart, with rows 5000 mm apart. The division is a
            // whole-number one: space 31 lands at x = 6000, y = 5000. The rooms measure 5000 by
            // 4000, so they do not overlap.
            double x = (k % 30) * 6000.0, y = (k / 30) * 5000.0;
            // Six spaces in a row share a unit. With 1000 spaces the units run from 0 to 166, and
            // the last has only four.
            int unit = k / 6;
            spaces += (spaces.empty() ? "" : ",") + id(b);
            // The placement is relative to the building's #7 and not to the storey, so the point
            // itself must carry the storey's height. The shape, b + 9, is written with the next
            // group. Space 13 on storey 2 is named "2.013" and "Room 1".
            std::snprintf(line, sizeof line,
                          "#%ld=IFCSPACE('%022ld',$,'%d.%03d',$,$,#%ld,#%ld,'Room %d',.ELEMENT.,.SPACE.,$);\n"
                          "#%ld=IFCLOCALPLACEMENT(#7,#%ld);\n#%ld=IFCAXIS2PLACEMENT3D(#%ld,$,$);\n"
                          "#%ld=IFCCARTESIANPOINT((%.1f,%.1f,%d.));\n",
                          b, b, s, k, b + 1, b + 9, k % 6, b + 1, b + 2, b + 2, b + 3, b + 3, x, y, s * 3000);
            out << line;
            // A rectangle profile is centred on its position, so the centre (2500, 2000) puts a
            // corner of the 5000 by 4000 room at the space's own origin. The chain runs from
            // profile to solid to representation to the b + 9 the space refers to.
            std::snprintf(line, sizeof line,
                          "#%ld=IFCCARTESIANPOINT((2500.,2000.));\n#%ld=IFCAXIS2PLACEMENT2D(#%ld,$);\n"
                          "#%ld=IFCRECTANGLEPROFILEDEF(.AREA.,$,#%ld,5000.,4000.);\n"
                          "#%ld=IFCEXTRUDEDAREASOLID(#%ld,$,#8,2600.);\n"
                          "#%ld=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#%ld));\n"
                          "#%ld=IFCPRODUCTDEFINITIONSHAPE($,$,(#%ld));\n",
                          b + 4, b + 5, b + 4, b + 6, b + 5, b + 7, b + 6, b + 8, b + 7, b + 9, b + 8);
            out << line;
            std::snprintf(line, sizeof line,
                          "#%ld=IFCPROPERTYSINGLEVALUE('Reference',$,IFCIDENTIFIER('Unit %d-%d'),$);\n"
                          "#%ld=IFCPROPERTYSINGLEVALUE('Category',$,IFCLABEL('R%d: Room type %d'),$);\n"
                          "#%ld=IFCPROPERTYSET('%022ld',$,'Pset_SpaceCommon',$,(#%ld,#%ld));\n"
                          "#%ld=IFCRELDEFINESBYPROPERTIES('%022ld',$,$,$,(#%ld),#%ld);\n",
                          b + 10, s, unit, b + 11, k % 6, k % 6, b + 12, b + 12, b + 10, b + 11, b + 13,
                          b + 13, b, b + 12);
            out << line;
            // Areas are in the square metres of #2, unlike the lengths: 5000 mm by 4000 mm is the
            // gross 20. The space's own records end at b + 17, ahead of the first wall at b + 20.
            std::snprintf(line, sizeof line,
                          "#%ld=IFCQUANTITYAREA('NetFloorArea',$,$,19.5,$);\n"
                          "#%ld=IFCQUANTITYAREA('GrossFloorArea',$,$,20.,$);\n"
                          "#%ld=IFCELEMENTQUANTITY('%022ld',$,'Qto_SpaceBaseQuantities',$,$,(#%ld,#%ld));\n"
                          "#%ld=IFCRELDEFINESBYPROPERTIES('%022ld',$,$,$,(#%ld),#%ld);\n",
                          b + 14, b + 15, b + 16, b + 16, b + 14, b + 15, b + 17, b + 17, b, b + 16);
            out << line;
            // Two walls: eight corners, six faces of a box each, as faceted breps nobody reads here.
            for (long w : {b + 20, b + 55}) {
                // A wall uses 31 ids: w to w + 4 here, eight corners from w + 5 and three for each
                // of six faces from w + 13. The walls thus fill b + 20 to b + 50 and b + 55 to b +
                // 85, inside the space's block of 100. A larger wall would run into the next one's
                // ids.
                std::snprintf(
                    line, sizeof line,
                    "#%ld=IFCWALL('%022ld',$,'Wall',$,$,#%ld,#%ld,$,.STANDARD.);\n"
                    "#%ld=IFCPRODUCTDEFINITIONSHAPE($,$,(#%ld));\n"
                    "#%ld=IFCSHAPEREPRESENTATION($,'Body','Brep',(#%ld));\n#%ld=IFCFACETEDBREP(#%ld);\n",
                    w, w, b + 1, w + 1, w + 1, w + 2, w + 2, w + 3, w + 3, w + 4);
                out << line;
                long p = w + 5;
                for (int c = 0; c < 8; ++c) {
                    // The bits of c choose the side of the box on each axis: bit 0 for x, bit 1
                    // for y, bit 2 for z. Corner 5 has the high x, the low y and the high z.
                    std::snprintf(line, sizeof line, "#%ld=IFCCARTESIANPOINT((%.3f,%.3f,%.3f));\n", p + c,
                                  c & 1 ? 5000.125 : -0.125, c & 2 ? 200.0625 : 0.0625,
                                  c & 4 ? 2600.03125 : 0.03125);
                    out << line;
                }
                // Neighbouring corners in a row, the last and first included, differ in a single
                // bit, so each loop follows the box's edges and never cuts across a face.
                static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
                long f = p + 8;
                std::string faceList;
                for (int k2 = 0; k2 < 6; ++k2) {
                    long loop = f + 3 * k2, bound = loop + 1, face = loop + 2;
                    std::snprintf(
                        line, sizeof line,
                        "#%ld=IFCPOLYLOOP((#%ld,#%ld,#%ld,#%ld));\n#%ld=IFCFACEOUTERBOUND(#%ld,.T.);\n"
                        "#%ld=IFCFACE((#%ld));\n",
                        loop, p + faces[k2][0], p + faces[k2][1], p + faces[k2][2], p + faces[k2][3], bound,
                        loop, face, bound);
                    out << line;
                    faceList += (faceList.empty() ? "" : ",") + id(face);
                }
                // The brep at w + 3 already refers to this shell, which can be written only once
                // the ids of its faces have been collected.
                out << id(w + 4) << "=IFCCLOSEDSHELL((" << faceList << "));\n";
            }
        }
        // Written straight to the stream, since the ids of 1000 spaces are far too long for the
        // line buffer.
        out << id(next++) << "=IFCRELAGGREGATES('" << std::string(22, '1') << "',$,$,$," << id(storey) << ",("
            << spaces << "));\n";
    }
    out << id(next++) << "=IFCRELAGGREGATES('" << std::string(22, '2') << "',$,$,$,#9,(" << storeys
        << "));\n";
    out << "ENDSEC;\nEND-ISO-10303-21;\n";
}

namespace {
// The model, written once for the benchmarks that read it and removed when the program ends.
const std::string& ModelPath() {
    // A local static is built on the first call, so a run whose chosen benchmarks never ask for
    // the model does not write it.
    static const struct Model {
        std::string path =
            (std::filesystem::temp_directory_path() / ("flatcard-bench-" + std::to_string(getpid()) + ".ifc"))
                .string();
        // The path is a member with its own initialiser and is therefore set before this body uses
        // it.
        Model() { WriteModel(ModelPlan{}, path); }
        ~Model() { std::filesystem::remove(path); }
    } model;
    return model.path;
}

void ImportLargeModel(benchmark::State& state) {
    // Fetched ahead of the loop, so that writing the model, if this is the first call, is not
    // timed.
    const std::string& path = ModelPath();
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double ratio = 0.0;
    std::size_t zones = 0;
    for (auto _ : state) {
        // The heap in use is noted and the peak reset right before the import. Their difference
        // afterwards is what the import added at its highest point: 300 MB more for a 200 MB file
        // gives 1.5.
        const std::int64_t before = HeapInUse();
        ResetHeapPeak();
        nlohmann::ordered_json project;
        Headless::Ifc::ImportReport report;
        std::string error;
        if (!Headless::Ifc::ImportIfcFile(path, Headless::Ifc::DefaultMapping(), &project, &report, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        ratio = static_cast<double>(HeapPeak() - before) / fileBytes;
        // A figure to hold against the 50,000 spaces of the default plan.
        zones = report.spaces;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(fileBytes) *
                            static_cast<std::int64_t>(state.iterations()));
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["zones"] = static_cast<double>(zones);
    state.counters["peak_heap_per_file_byte"] = ratio;
}

// Reading the file's bytes into memory: what the STEP reader's throughput is measured against.
void ReadModelBytes(benchmark::State& state) {
    const std::string& path = ModelPath();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new string in every iteration, so each run pays for its allocation as well as for the
        // reading.
        std::string text;
        if (!Headless::Ifc::ReadWholeFile(path, &text)) {
            state.SkipWithError("cannot read the model");
            break;
        }
        bytes = text.size();
        // Nothing else uses the bytes, and this keeps the compiler from treating them as unneeded.
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(state.iterations()));
}

// The STEP reader alone on bytes in memory: the grammar of every instance, its index and every reference.
void ScanModel(benchmark::State& state) {
    std::string text;
    if (!Headless::Ifc::ReadWholeFile(ModelPath(), &text)) {
        state.SkipWithError("cannot read the model");
        return;
    }
    const double fileBytes = static_cast<double>(text.size());
    double ratio = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // The parser is given its text by move, so each run needs its own copy. It is made while
        // the timer is paused, and before the heap is noted.
        std::string copy = text;
        const std::int64_t before = HeapInUse();
        ResetHeapPeak();
        state.ResumeTiming();
        Headless::Ifc::StepFile file;
        std::string error;
        if (!Headless::Ifc::ParseStep(std::move(copy), "bench.ifc", &file, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // The text moved into the file was counted before: only what the reader adds is the ratio's.
        ratio = static_cast<double>(HeapPeak() - before) / fileBytes;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(fileBytes) *
                            static_cast<std::int64_t>(state.iterations()));
    state.counters["added_heap_per_file_byte"] = ratio;
}

// Whichever of these three runs first has the model written, before its loop and so outside its
// time. The iteration counts are fixed because a single pass over a file this size is already
// long.
BENCHMARK(ReadModelBytes)->Name("ImportIfc/ReadBytes/220MB")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ScanModel)->Name("ImportIfc/StepScan/220MB")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportLargeModel)->Name("ImportIfc/220MB")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace Bench
