// WorkspaceIds.hpp - the last IDS check's failing elements as the page marks and lists them.
#pragma once

#include "Json.hpp"
#include "Model.hpp"

namespace Headless {

// One entry per failing element and requirement of the last check: GlobalId, entity, name, requirement,
// and for a space the import made a room of, the room's id and story.
Json IdsFindingsJson(const Model& model);

} // namespace Headless
