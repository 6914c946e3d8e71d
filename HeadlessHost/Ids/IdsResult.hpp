// IdsResult.hpp - what checking an IFC file against an IDS found: per specification whether it passed, and
// per failing element its GlobalId, entity, name and the requirement it misses. Plain values, for any
// report (the transcript, ids.json and ids.html, the workspace, issue trackers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Headless::Ids {

// One element that misses one requirement of a specification.
struct IdsFinding {
    std::string specification; // the specification's name
    std::string globalId;      // empty for an instance without one
    std::string entity;        // upper case, as the file writes it (IFCSPACE)
    std::string name;          // its Name attribute, or empty
    std::string requirement;   // the requirement missed, and what the element has instead
    std::uint64_t stepId = 0;  // its instance number in the file
    int line = 0;              // where the instance stands in the file
};

enum class SpecificationStatus { Passed = 1, Failed };

struct SpecificationResult {
    std::string name, description, identifier;
    std::string cardinality; // required, optional, prohibited
    SpecificationStatus status = SpecificationStatus::Passed;
    std::string problem; // why it failed as a whole ("no element it applies to")
    std::string note;    // what a reader should know ("written for IFC2X3, checked on an IFC4 file")
    std::size_t applicable = 0; // elements it applies to
    std::size_t passing = 0;    // of them, those meeting every requirement
    std::vector<IdsFinding> failures; // one per failing element and requirement
};

struct IdsReport {
    std::string idsFile, ifcFile, schema, title;
    std::vector<SpecificationResult> specifications;

    bool Passed() const {
        for (const SpecificationResult& s : specifications)
            if (s.status == SpecificationStatus::Failed) return false;
        return true;
    }
};

} // namespace Headless::Ids
