// UnitsIfc.hpp - the imported IFC file with the project's units added: one IfcZone per TOP grouping its
// spaces, with its stamp's areas (docs/ifc-import.md). The export-ifc action writes it; the workspace hands it
// to the page.
#pragma once

#include "Model.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace Headless {

struct UnitsIfc {
    std::string text;               // the whole file
    std::vector<std::string> notes; // units the file could not take as they are, and why
    std::size_t zones = 0;          // the zones written
};

// false and *problem ("export-ifc: ...") when the project was not imported from an IFC file, or that file is
// gone, changed or no longer reads.
[[nodiscard]] bool MakeUnitsIfc(const Model& model, UnitsIfc* out, std::string* problem);

} // namespace Headless
