// PreferencesRecord.hpp - the add-on's stored preferences record: its version, platform sign and bytes.
//
// One record for every place that holds one: the host's preferences store, a project file's
// "preferences", and what scripts show of them.
#pragma once

#include "GSRoot.hpp"

#include <vector>

namespace Headless {

struct PreferencesRecord {
    Int32 version = 0;
    UInt16 platformSign = 0x6D6D; // "mm"
    std::vector<unsigned char> bytes;

    bool operator==(const PreferencesRecord&) const = default;
};

} // namespace Headless
