// StepStages.hpp - the STEP reader's stages (the bytes read, the references checked) told to a piece of work.
#pragma once

#include "StepFile.hpp"
#include "WorkProgress.hpp"

namespace Headless::Ifc {

// The reader's progress as stages of work ("reading" in bytes, "references" in instances); no progress when
// work is nullptr. A stop asked for of the work stops the reading.
StepProgress StepStages(Progress::Work* work);

} // namespace Headless::Ifc
