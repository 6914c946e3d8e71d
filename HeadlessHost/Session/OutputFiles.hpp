// OutputFiles.hpp - where a session may write: files and folders inside one output folder, never through a
// symbolic link that stands inside it.
#pragma once

#include <string>

namespace Headless {

// Checks the output folder (--out) before a session runs: made when missing; false with *problem when the
// path is a file, lies under a file, cannot be made or cannot be written to.
[[nodiscard]] bool PrepareOutputFolder(const std::string& folder, std::string* problem);

// A path a script names for writing, checked against the output folder (empty: the working folder). A
// relative path is taken from there; an absolute one must lie inside it. Refused: a path that leaves the
// folder (by "..", or absolute elsewhere), one that passes through a symbolic link or a file below the
// folder, and a target that is a symbolic link or (for a file) a folder. The folders on the way are made.
// *resolved is the path to write, the output folder followed by the path inside it.
[[nodiscard]] bool ResolveOutputFile(const std::string& folder, const std::string& path, std::string* resolved,
                       std::string* problem);
[[nodiscard]] bool ResolveOutputFolder(const std::string& folder, const std::string& path, std::string* resolved,
                         std::string* problem);

// What stands at a path given to be read: empty when it is a file (or is missing: the reader says so),
// else "PATH: is a folder, not a file" or "PATH: is not a regular file". With orPipe, a pipe or a device
// (the caller's own `--script <(...)`) is taken too, and only a folder refused.
std::string InputFileProblem(const std::string& path, bool orPipe = false);

} // namespace Headless
