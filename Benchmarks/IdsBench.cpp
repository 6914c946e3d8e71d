// IdsBench.cpp - checking a generated model of about 100 MB against an IDS of ten requirements, beside
// importing the same file: the check should take no more than twice the import.
#include "IdsCheck.hpp"
#include "IdsReader.hpp"
#include "IfcBenchModel.hpp"
#include "IfcImport.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace Bench {

namespace {

// Joins the strings as they are, without escaping. The name and the entity must therefore be plain
// text without quotes, angle brackets or ampersands, while the requirement must be finished markup
// for one facet.
std::string Requirement(const std::string& name, const std::string& entity, const std::string& requirement) {
    return "<specification name=\"" + name + "\" ifcVersion=\"IFC4\"><applicability minOccurs=\"1\" "
           "maxOccurs=\"unbounded\"><entity><name><simpleValue>" + entity +
           "</simpleValue></name></entity></applicability><requirements>" + requirement +
           "</requirements></specification>\n";
}

// The value is either a whole value element or an empty string. The Category rule passes the empty
// string, so its facet names a set and a property and puts no restriction on the content.
std::string Property(const std::string& set, const std::string& name, const std::string& value) {
    return "<property><propertySet><simpleValue>" + set + "</simpleValue></propertySet><baseName><simpleValue>" +
           name + "</simpleValue></baseName>" + value + "</property>";
}

// Ten requirements as a coordinator writes them for a housing model: every facet a space can have, and
// the walls.
std::string TenRequirements() {
    // WriteModel names the units to fit this pattern: space 13 on storey 2 gets "Unit 2-2", since
    // 13 / 6 is 2. Changing the wording there makes this rule fail for every space.
    const std::string pattern = "<value><xs:restriction base=\"xs:string\"><xs:pattern value=\"Unit [0-9]+-[0-9]+\"/>"
                                "</xs:restriction></value>";
    // The lower bound is inclusive and the upper one exclusive. The generated NetFloorArea of 19.5
    // lies between them.
    const std::string bounds = "<value><xs:restriction base=\"xs:double\"><xs:minInclusive value=\"4\"/>"
                               "<xs:maxExclusive value=\"200\"/></xs:restriction></value>";
    // The rules lean on what WriteModel writes. A space's Name such as "2.013" fits the Number
    // pattern, and its storey holds it through IFCRELAGGREGATES. Walls get a Name but no material,
    // so the last rule finds nothing to satisfy it in any of the 46,000 walls.
    const std::string rules =
        Requirement("TOP", "IFCSPACE", Property("Pset_SpaceCommon", "Reference", pattern)) +
        Requirement("Category", "IFCSPACE", Property("Pset_SpaceCommon", "Category", "")) +
        Requirement("Net area", "IFCSPACE", Property("Qto_SpaceBaseQuantities", "NetFloorArea", bounds)) +
        Requirement("Gross area", "IFCSPACE", "<property dataType=\"IFCAREAMEASURE\"><propertySet><simpleValue>"
                                       "Qto_SpaceBaseQuantities</simpleValue></propertySet><baseName><simpleValue>"
                                       "GrossFloorArea</simpleValue></baseName></property>") +
        Requirement("Number", "IFCSPACE", "<attribute><name><simpleValue>Name</simpleValue></name><value><xs:restriction "
                                   "base=\"xs:string\"><xs:pattern value=\"[0-9]+\\.[0-9]{3}\"/></xs:restriction>"
                                   "</value></attribute>") +
        Requirement("Room name", "IFCSPACE", "<attribute><name><simpleValue>LongName</simpleValue></name></attribute>") +
        Requirement("On a storey", "IFCSPACE", "<partOf relation=\"IFCRELAGGREGATES\"><entity><name><simpleValue>"
                                        "IFCBUILDINGSTOREY</simpleValue></name></entity></partOf>") +
        Requirement("Internal", "IFCSPACE", "<entity><name><simpleValue>IFCSPACE</simpleValue></name><predefinedType>"
                                     "<simpleValue>SPACE</simpleValue></predefinedType></entity>") +
        Requirement("Walls named", "IFCWALL", "<attribute><name><simpleValue>Name</simpleValue></name></attribute>") +
        Requirement("Walls of a material", "IFCWALL", "<material/>");
    // The root has to declare the xs prefix, because the restrictions inside the rules use it.
    return "<ids xmlns=\"http://standards.buildingsmart.org/IDS\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
           "<info><title>Bench</title></info><specifications>\n" + rules + "</specifications></ids>\n";
}

// Only the check counts towards the benchmark's reported time. The import runs while that timer is
// paused and is measured with a separate clock, so that both durations are at hand for the ratio.
void CheckLargeModel(benchmark::State& state) {
    ModelPlan plan;
    // 23 storeys of the default 1000 spaces make 23,000 spaces, at about 4 KB each.
    plan.storeys = 23; // about 100 MB
    // The process id keeps two runs at the same time from writing to one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("flatcard-ids-bench-" + std::to_string(getpid()) + ".ifc")).string();
    WriteModel(plan, path);
    Headless::Ids::IdsDocument ids;
    std::string error;
    if (!Headless::Ids::ParseIds(TenRequirements(), "bench.ids", &ids, &error)) {
        state.SkipWithError(error.c_str());
        // This return skips the clean-up at the end, so the model is removed here as well.
        std::filesystem::remove(path);
        return;
    }
    double importSeconds = 0.0, checkSeconds = 0.0;
    std::size_t failures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Headless::Ids::IdsReport report;
        if (!Headless::Ids::CheckIfcFile(ids, path, &report, &error)) {
            state.SkipWithError(error.c_str());
            // Leaving the loop rather than the function still reaches the removal of the file
            // below.
            break;
        }
        const auto checked = std::chrono::steady_clock::now();
        state.PauseTiming();
        nlohmann::ordered_json project;
        Headless::Ifc::ImportReport imported;
        if (!Headless::Ifc::ImportIfcFile(path, Headless::Ifc::DefaultMapping(), &project, &imported, &error))
            state.SkipWithError(error.c_str());
        importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - checked).count();
        checkSeconds = std::chrono::duration<double>(checked - start).count();
        failures = 0;
        for (const auto& s : report.specifications) failures += s.failures.size();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["import_s"] = importSeconds;
    // The import time is still zero if the first check failed, hence the guard against dividing by
    // it. A check of 3 s beside an import of 2 s gives 1.5.
    state.counters["check_per_import"] = importSeconds > 0.0 ? checkSeconds / importSeconds : 0.0;
    state.counters["failures"] = static_cast<double>(failures);
    std::filesystem::remove(path);
}

BENCHMARK(CheckLargeModel)->Name("IdsCheck/100MB/10requirements")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace Bench
