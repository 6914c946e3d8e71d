// MemoryHandles.hpp - accounting of the host's memory handles and library part locations, for tests.
#pragma once

#include "GSRoot.hpp"

namespace Headless {

Int64 LiveHandleCount();   // handles allocated and not yet killed
Int64 LiveLocationCount(); // IO::Location objects not yet deleted

} // namespace Headless
