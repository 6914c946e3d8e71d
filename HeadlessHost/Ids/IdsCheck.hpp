// IdsCheck.hpp - checking an IFC file against an IDS: which elements each specification applies to, and
// which of them miss a requirement.
#pragma once

#include "IdsDocument.hpp"
#include "IdsResult.hpp"
#include "ModelIndex.hpp"
#include "WorkProgress.hpp"

#include <string>

namespace Headless::Ids {

// Every specification against the model. One written for other IFC versions than the model's is checked
// all the same, with a note: IDS names its entities and attributes alike across the versions.
// work (when given) hears of the instances gone through, every specification's pass over the file in
// turn (stage "checking"); a stop asked for ends the check early with *stopped true.
IdsReport CheckModel(const IdsDocument& ids, const ModelIndex& model, Progress::Work* work = nullptr,
                     bool* stopped = nullptr);

// Reads the IFC file and checks it. false and *error ("file:line: problem") when it cannot be read as a
// STEP file of a schema IDS checks. work (when given) hears how far the reading and the check are and may
// stop them: false and *error "file: the check was stopped".
[[nodiscard]] bool CheckIfcFile(const IdsDocument& ids, const std::string& ifcPath, IdsReport* report,
                                std::string* error, Progress::Work* work = nullptr);

} // namespace Headless::Ids
