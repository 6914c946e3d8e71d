// IdsRun.cpp - the check, its transcript events and its two files.
#include "IdsRun.hpp"

#include "AtomicFile.hpp"
#include "IdsCheck.hpp"
#include "IdsOutput.hpp"
#include "IdsReader.hpp"
#include "IdsWriter.hpp"
#include "ImportMapping.hpp"
#include "OutputFiles.hpp"
#include "WorkProgress.hpp"

namespace Headless {

namespace {

// Checks an IFC file against an IDS document, and writes an IDS from an import mapping.
// RunIdsCheck vets both paths, reads the IDS, runs the check and writes the reports if a folder is
// given; only then does it replace the findings kept here and emit its events, so a refusal leaves
// the former findings in place. LastIdsFindings returns a reference to that same list, whose
// contents change with the next completed check. WriteImportIds does not touch the findings.
std::vector<Ids::IdsFinding>& Findings() {
    static std::vector<Ids::IdsFinding> findings;
    return findings;
}

bool WriteReports(const Ids::IdsReport& report, const std::string& folder, std::string* problem) {
    // Both texts are made before the first file is written. Each file is replaced on its own, so
    // if ids.html fails, the new ids.json stays.
    const std::pair<const char*, std::string> files[] = {{"ids.json", Ids::ReportJson(report).dump(2) + "\n"},
                                                         {"ids.html", Ids::ReportHtml(report)}};
    for (const auto& [name, text] : files) {
        std::string path;
        if (!ResolveOutputFile(folder, name, &path, problem) || !WriteFileAtomically(path, text, problem)) return false;
    }
    return true;
}

} // namespace

IdsOutcome RunIdsCheck(const std::string& idsPath, const std::string& ifcPath, const std::string& folder,
                       Transcript& transcript, std::string* problem) {
    for (const std::string* path : {&idsPath, &ifcPath})
        if (std::string p = InputFileProblem(*path, true); !p.empty()) {
            *problem = p;
            return IdsOutcome::Refused;
        }
    Ids::IdsDocument ids;
    Ids::IdsReport report;
    if (!Ids::ReadIdsFile(idsPath, &ids, problem)) return IdsOutcome::Refused;
    Progress::Work work("check"); // the reading of the IFC file and every specification's pass over it
    // The order of the tests matters: the reports are written only once the check has filled
    // report, and an empty folder means none are wanted.
    if (!Ids::CheckIfcFile(ids, ifcPath, &report, problem, &work) ||
        (!folder.empty() && !WriteReports(report, folder, problem)))
        return IdsOutcome::Refused;
    std::vector<Ids::IdsFinding>& kept = Findings();
    kept.clear();
    for (const Ids::SpecificationResult& spec : report.specifications) {
        transcript.Emit("ids", Ids::SpecificationText(spec), Ids::SpecificationJson(spec));
        // The failures of all specifications go into one list, in the order of the specifications.
        kept.insert(kept.end(), spec.failures.begin(), spec.failures.end());
    }
    transcript.Emit("ids", Ids::SummaryText(report),
                    {{"ids", report.idsFile}, {"ifc", report.ifcFile}, {"schema", report.schema},
                     {"passed", report.Passed()}, {"specifications", report.specifications.size()}});
    // Failed means the check ran and the file did not pass; Refused means there is no result.
    return report.Passed() ? IdsOutcome::Passed : IdsOutcome::Failed;
}

bool WriteImportIds(const std::string& mappingPath, const std::vector<std::string>& settings,
                    const std::string& modelPath, const std::string& outDir, const std::string& path,
                    Transcript& transcript, std::string* problem) {
    // Three layers, each over the one before: the defaults, the mapping file, then the single
    // settings.
    Ifc::ImportMapping mapping = Ifc::DefaultMapping();
    if (!mappingPath.empty() && !Ifc::ReadMappingFile(mappingPath, &mapping, problem)) return false;
    // One list for the whole loop, handed to every ApplySetting call; it must not be made anew for
    // each setting.
    std::vector<std::string> seen;
    for (const std::string& setting : settings)
        if (!Ifc::ApplySetting(setting, &mapping, &seen, problem)) return false;
    // Declared before model, so it is destroyed after the index that was built from it.
    Ifc::StepFile file;
    Ids::ModelIndex model;
    if (!modelPath.empty() && (!Ifc::ReadStepFile(modelPath, &file, problem) || !model.Build(file, problem)))
        return false;
    std::vector<std::string> notes;
    // Without a model path the index was never built, and null is passed in place of the empty
    // one.
    const std::string text = Ids::MappingIds(mapping, &notes, modelPath.empty() ? nullptr : &model);
    std::string target;
    if (!ResolveOutputFile(outDir, path, &target, problem) || !WriteFileAtomically(target, text, problem)) return false;
    // The notes go out only after the file is written, so a failed write emits no events.
    for (const std::string& note : notes) transcript.Emit("info", "write-ids: " + note, {{"file", target}, {"note", note}});
    transcript.Emit("ids", "wrote " + target + ": the IDS of the import's mapping", {{"file", target}});
    return true;
}

const std::vector<Ids::IdsFinding>& LastIdsFindings() { return Findings(); }

} // namespace Headless
