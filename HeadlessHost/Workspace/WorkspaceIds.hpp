// WorkspaceIds.hpp - the last IDS check's failing elements as the page marks and lists them.
#pragma once

#include "Model.hpp"

#include <nlohmann/json.hpp>

namespace Headless {

// One entry per failing element and requirement of the last check: GlobalId, entity, name, requirement,
// and for a space the import made a room of, the room's id and story.
nlohmann::json IdsFindingsJson(const Model& model);

} // namespace Headless
