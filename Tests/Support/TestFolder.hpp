// TestFolder.hpp - the running test's own folder under the system's temporary folder.
//
// Made on first use in a test and removed when that test ends, pass or fail, so a run of the suite leaves
// nothing behind. The name holds the test's suite and name and the process id, so tests run side by side
// (ctest -j, concurrent suites) never share a folder.
#pragma once

#include <filesystem>
#include <string>

namespace Support {

// The folder, made (empty) the first time a test asks; the same folder for the rest of that test.
std::filesystem::path TestFolder();
// The same folder, emptied: what an earlier step of the test left there is gone.
std::filesystem::path EmptyTestFolder();
// A file of that folder, written with text; its path.
std::string WriteTestFile(const std::string& name, const std::string& text);

} // namespace Support
