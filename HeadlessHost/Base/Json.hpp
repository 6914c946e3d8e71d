// Json.hpp - the host's one JSON type: values whose objects keep their keys in the order they were made.
//
// Every picture of the host's state (panels, menus, events, the project, the workspace's state) is made
// and read in this type, so no value is ever written out only to be parsed again as another flavour.
#pragma once

#include <nlohmann/json.hpp>

namespace Headless {

using Json = nlohmann::ordered_json;

} // namespace Headless
