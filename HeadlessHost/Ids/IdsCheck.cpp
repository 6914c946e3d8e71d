// IdsCheck.cpp - a specification's applicability, requirements and cardinality over a model's instances.
#include "IdsCheck.hpp"

#include "FacetCheck.hpp"
#include "IdsAudit.hpp"
#include "StepStages.hpp"

#include <unordered_map>

namespace Headless::Ids {

using Ifc::StepEntity;

namespace {

// Compares addresses, not names: it relies on SchemaNamed handing out the same schema object that
// the model refers to. An unknown version gives null, which never matches.
bool NamesSchema(const Specification& spec, const IfcSchema& schema) {
    for (const std::string& version : spec.ifcVersions)
        if (SchemaNamed(version) == &schema) return true;
    return false;
}

// Whether instances of an entity name can pass the applicability's entity facet, decided once per name.
class EntityFilter {
public:
    EntityFilter(const Specification& spec, const ModelIndex& model) : model(model) {
        for (const Facet& f : spec.applicability)
            if (f.kind == FacetKind::Entity) facet = &f;
    }
    // A cheap first sieve by type name. True only means that CheckFacet has to decide; false
    // spares the instance from being fetched at all.
    bool MayApply(const std::string& type) {
        if (facet == nullptr) return !type.empty();
        // The key is the string's address, so callers must pass a reference that stays valid and
        // unchanged for the whole pass. A temporary could reuse an address and receive another
        // name's answer.
        auto [it, added] = known.try_emplace(&type, false);
        if (added) {
            bool may = SatisfiesText(facet->name, type);
            // An occurrence may go by a different IDS name because of its type object. It is let
            // through if any mapping could give it a matching name.
            for (const TypeMapping& m : model.Schema().TypeMappings())
                may = may || (m.occurrence == type && SatisfiesText(facet->name, m.idsName));
            it->second = may;
        }
        return it->second;
    }

private:
    const ModelIndex& model;
    const Facet* facet = nullptr;
    std::unordered_map<const std::string*, bool> known; // the reader's own entity name strings
};

IdsFinding Finding(const Specification& spec, const ModelIndex& model, const StepEntity& element, std::string why) {
    IdsFinding f;
    f.specification = spec.name;
    f.globalId = model.TextAttribute(element, "GlobalId");
    f.entity = element.type;
    f.name = model.TextAttribute(element, "Name");
    f.requirement = std::move(why);
    f.stepId = element.id;
    f.line = element.line;
    return f;
}

// What the element misses of the requirements, one text per requirement; empty when it meets them all.
std::vector<std::string> Misses(const Specification& spec, const ModelIndex& model, const StepEntity& element) {
    std::vector<std::string> out;
    for (const Facet& facet : spec.requirements) {
        const FacetResult r = CheckFacet(facet, model, element);
        const std::string what = DescribeFacet(facet);
        // Required counts both Fail and Absent as a miss, Optional only Fail, Prohibited only
        // Pass. An element without the property therefore misses a required facet but meets an
        // optional or prohibited one.
        if (facet.cardinality == Cardinality::Required && r.outcome != FacetOutcome::Pass)
            out.push_back("needs " + what + ": " + r.found);
        else if (facet.cardinality == Cardinality::Optional && r.outcome == FacetOutcome::Fail)
            out.push_back("may only have " + what + ": " + r.found);
        else if (facet.cardinality == Cardinality::Prohibited && r.outcome == FacetOutcome::Pass)
            out.push_back("must not have " + what);
    }
    return out;
}

// How often a pass over the file tells its work how far it is: cheap, yet many times a second.
constexpr std::size_t StepEvery = 1024;

// Where a check is in its passes over the file (one per specification), told to its work.
struct CheckSteps {
    Progress::Work* work = nullptr;
    std::uint64_t before = 0; // instances of the passes before this one
    bool stopped = false;

    // Reports at i = 0, 1024, 2048 and so on, and returns true in between without looking at
    // stopped. A caller must therefore leave its loop at the first false. Once stopped, the work
    // is not asked again.
    bool Step(std::size_t i) {
        if (work == nullptr || i % StepEvery != 0) return true;
        stopped = stopped || !work->Step(before + i);
        return !stopped;
    }
};

SpecificationResult CheckSpecification(const Specification& spec, const ModelIndex& model,
                                       CheckSteps* steps) {
    SpecificationResult result;
    result.name = spec.name;
    result.description = spec.description;
    result.identifier = spec.identifier;
    result.cardinality = CardinalityName(spec.cardinality);
    // A schema the specification does not name only adds a note; the check still runs and its
    // result counts.
    if (!NamesSchema(spec, model.Schema())) {
        std::string versions;
        for (const std::string& v : spec.ifcVersions) versions += (versions.empty() ? "" : ", ") + v;
        result.note = "written for " + versions + ", checked on an " + model.Schema().name + " file";
    }
    const Ifc::StepFile& file = model.File();
    EntityFilter filter(spec, model);
    for (std::size_t i = 0; i < file.Count(); ++i) {
        if (!steps->Step(i)) break;
        // The type is tested before At is called, so that only instances that may apply are
        // fetched.
        if (!filter.MayApply(file.TypeAt(i))) continue;
        const StepEntity* element = file.At(i);
        if (element == nullptr) continue;
        bool applies = true;
        // Every applicability facet must Pass; Fail and Absent both exclude the element, whatever
        // the facet's cardinality. After the first miss the remaining facets are not checked.
        for (const Facet& facet : spec.applicability)
            applies = applies && CheckFacet(facet, model, *element).outcome == FacetOutcome::Pass;
        if (!applies) continue;
        ++result.applicable;
        if (spec.cardinality == Cardinality::Prohibited) {
            // Prohibited: no element may be what the applicability and the requirements describe.
            if (spec.requirements.empty() || Misses(spec, model, *element).empty())
                result.failures.push_back(Finding(spec, model, *element, "is prohibited by this specification"));
            else
                ++result.passing;
            continue;
        }
        // Each missed requirement becomes its own finding, so failures can outnumber elements: of
        // 10 applicable elements, one that misses two requirements gives 9 passing and 2 failures.
        std::vector<std::string> misses = Misses(spec, model, *element);
        if (misses.empty()) ++result.passing;
        for (std::string& why : misses)
            result.failures.push_back(Finding(spec, model, *element, std::move(why)));
    }
    file.ForgetParsed();
    // Only a required specification fails for finding nothing; an optional or prohibited one
    // passes with no applicable element.
    if (spec.cardinality == Cardinality::Required && result.applicable == 0)
        result.problem = "no element it applies to: it requires at least one";
    result.status = result.failures.empty() && result.problem.empty() ? SpecificationStatus::Passed
                                                                      : SpecificationStatus::Failed;
    return result;
}

} // namespace

// Runs one full pass over the file per specification. When the work is stopped, the report
// returned is partial and may end in a half-checked specification, so callers must look at
// *stopped before using it.
IdsReport CheckModel(const IdsDocument& ids, const ModelIndex& model, Progress::Work* work, bool* stopped) {
    IdsReport report;
    report.idsFile = ids.fileName;
    report.ifcFile = model.File().fileName;
    report.schema = model.Schema().name;
    report.title = ids.title;
    CheckSteps steps{work};
    const std::size_t count = model.File().Count();
    // The total covers all passes: 5000 instances and 3 specifications make 15000 steps.
    if (work != nullptr) work->Stage("checking", count * ids.specifications.size(), "instances");
    for (const Specification& spec : ids.specifications) {
        report.specifications.push_back(CheckSpecification(spec, model, &steps));
        if (steps.stopped) break;
        // Moves the base on by a whole pass, so that progress keeps rising instead of starting
        // again at zero for the next specification.
        steps.before += count;
    }
    // The loops report only multiples of 1024 within a pass, here 14096 at the latest in the
    // example of 15000. This last call reaches the full total and is also the final chance to
    // stop.
    if (work != nullptr && !steps.stopped) steps.stopped = !work->Step(steps.before);
    if (stopped != nullptr) *stopped = steps.stopped;
    return report;
}

// *report is written only on success; after a failure or a stop it keeps what it held before, and
// *error says why.
bool CheckIfcFile(const IdsDocument& ids, const std::string& ifcPath, IdsReport* report, std::string* error,
                  Progress::Work* work) {
    std::string text;
    if (!Ifc::ReadWholeFile(ifcPath, &text)) {
        *error = ifcPath + ": cannot read the file";
        return false;
    }
    Ifc::StepFile file;
    ModelIndex model;
    bool stopped = false;
    // The index is built only from a file that parsed. If either step fails, the message it left
    // in *error stands unless the work was stopped.
    if (Ifc::ParseStep(std::move(text), ifcPath, &file, error, Ifc::DanglingRefs::Refuse,
                       Ifc::StepStages(work)) &&
        model.Build(file, error)) {
        IdsReport checked = CheckModel(ids, model, work, &stopped);
        if (!stopped) {
            *report = std::move(checked);
            return true;
        }
    }
    // A stop during reading, indexing or checking ends here alike, and its message replaces
    // whatever an interrupted step may have left.
    if (work != nullptr && work->Stopped()) *error = ifcPath + ": the check was stopped";
    return false;
}

} // namespace Headless::Ids
