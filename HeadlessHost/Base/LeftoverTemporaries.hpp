// LeftoverTemporaries.hpp - the hidden temporary files of saves whose process was killed, found and removed.
#pragma once

#include <string>

namespace Headless {

// Whether name is a save's temporary file (".NAME.PID.N.tmp") and, when it is, the PID that made it.
bool IsSaveTemporary(const std::string& name, long* pid);

// Removes from folder every save's temporary file whose process no longer runs (a kill or a crash during
// a save leaves it; the rename that would have replaced the target never came). Files of running
// processes, this one included, are left: their saves may be under way. The number removed.
int RemoveLeftoverTemporaries(const std::string& folder);

} // namespace Headless
