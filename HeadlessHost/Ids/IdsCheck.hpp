// IdsCheck.hpp - checking an IFC file against an IDS: which elements each specification applies to, and
// which of them miss a requirement.
#pragma once

#include "IdsDocument.hpp"
#include "IdsResult.hpp"
#include "ModelIndex.hpp"

#include <string>

namespace Headless::Ids {

// Every specification against the model. One written for other IFC versions than the model's is checked
// all the same, with a note: IDS names its entities and attributes alike across the versions.
IdsReport CheckModel(const IdsDocument& ids, const ModelIndex& model);

// Reads the IFC file and checks it. false and *error ("file:line: problem") when it cannot be read as a
// STEP file of a schema IDS checks.
[[nodiscard]] bool CheckIfcFile(const IdsDocument& ids, const std::string& ifcPath, IdsReport* report,
                                std::string* error);

} // namespace Headless::Ids
