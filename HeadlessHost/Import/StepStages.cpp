// StepStages.cpp - the STEP reader's stages told to a piece of work.
#include "StepStages.hpp"

#include <string>

namespace Headless::Ifc {

StepProgress StepStages(Progress::Work* work) {
    if (work == nullptr) return {};
    return [work, stage = std::string()](const char* now, std::size_t done, std::size_t total) mutable {
        if (stage != now) {
            stage = now;
            work->Stage(stage, total, stage == "reading" ? "bytes" : "instances");
        }
        return work->Step(done);
    };
}

} // namespace Headless::Ifc
