// UploadFolders.hpp - the workspace's folder for uploaded files, and those that ended workspaces left.
#pragma once

#include <string>

namespace Headless {

// A new folder flatcard-workspace-PID-XXXXXX under the system's temporary folder, after removing the folders
// of workspaces whose process is gone (killed, or crashed during an import, so that their own clean-up never
// ran). Empty when none can be made.
std::string MakeUploadFolder();

// Removes, from folder, the upload folders whose PID is not a running process; the number removed.
int RemoveStaleUploadFolders(const std::string& folder);

} // namespace Headless
