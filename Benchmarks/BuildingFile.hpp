// BuildingFile.hpp - a generated building written as a project file.
#pragma once

#include <string>

namespace Bench {

// The building of size S, M, L or XL as a project file at path; false and *error when it cannot be written.
[[nodiscard]] bool WriteBuildingFile(const std::string& size, const std::string& path, std::string* error);

} // namespace Bench
