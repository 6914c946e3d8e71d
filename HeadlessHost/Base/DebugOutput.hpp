// DebugOutput.hpp - where the base library's DBPrintf lines go: the host state hands it a sink.
#pragma once

#include <functional>
#include <string>

namespace Headless {

// Each line DBPrintf writes, without its line feed; no sink: the lines are dropped.
void SetDebugOutput(std::function<void(const std::string& line)> sink);

} // namespace Headless
