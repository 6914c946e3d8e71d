// MemoryHandles.hpp - accounting of the host's memory handles and library part locations, for tests.
#pragma once

#include "GSRoot.hpp"

namespace Headless {

Int64 LiveHandleCount(); // handles allocated and not yet killed
// A handle whose data the caller writes in full before anyone reads it: not cleared first (the host's own
// memo encoding, which fills each record's used part itself). Released with BMKillHandle.
GSHandle AllocateHandleUncleared(GSSize nBytes);
Int64 LiveLocationCount(); // IO::Location objects not yet deleted

} // namespace Headless
