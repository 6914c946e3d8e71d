// IfcImport.hpp - importing an IFC file (STEP, IFC2X3 or IFC4) as a project file (docs/ifc-import.md).
#pragma once

#include "ImportMapping.hpp"
#include "ProjectBuilder.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace Headless::Ifc {

// Reads the IFC file at path and builds its project (docs/project-format.md). false and *error
// ("file:line: problem" or "file:line (#id): problem") when the file cannot be read as an IFC file; what
// only one space lacks is in report->notes and the import goes on.
[[nodiscard]] bool ImportIfcFile(const std::string& path, const ImportMapping& mapping, nlohmann::ordered_json* project,
                   ImportReport* report, std::string* error);
[[nodiscard]] bool ImportIfcText(std::string text, const std::string& fileName, const ImportMapping& mapping,
                   nlohmann::ordered_json* project, ImportReport* report, std::string* error);

} // namespace Headless::Ifc
