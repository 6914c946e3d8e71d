// IfcImport.hpp - importing an IFC file (STEP, IFC2X3 or IFC4) as a project file (docs/ifc-import.md).
#pragma once

#include "ImportMapping.hpp"
#include "ProjectBuilder.hpp"
#include "WorkProgress.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace Headless::Ifc {

// Reads the IFC file at path and builds its project (docs/project-format.md). false and *error
// ("file:line: problem" or "file:line (#id): problem") when the file cannot be read as an IFC file; what
// only one space lacks is in report->notes and the import goes on.
// work (when given) hears how far the reading is, by stage, and may stop it: false and *error "file: the
// import was stopped", nothing made.
[[nodiscard]] [[nodiscard]] bool ImportIfcFile(const std::string& path, const ImportMapping& mapping, nlohmann::ordered_json* project,
                   ImportReport* report, std::string* error, Progress::Work* work = nullptr);
[[nodiscard]] bool ImportIfcText(std::string text, const std::string& fileName, const ImportMapping& mapping,
                   nlohmann::ordered_json* project, ImportReport* report, std::string* error,
                   Progress::Work* work = nullptr);

} // namespace Headless::Ifc
