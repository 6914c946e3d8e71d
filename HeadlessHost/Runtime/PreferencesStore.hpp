// PreferencesStore.hpp - the add-on's stored preferences record, kept in a file across runs.
#pragma once

#include "PreferencesRecord.hpp"

#include <string>
#include <vector>

namespace Headless {

// The record, when present, and where it is kept.
struct PreferencesStore : PreferencesRecord {
    bool present = false;
    std::string filePath = DefaultFilePath(); // empty: kept in memory only

    // $FC_PREFS_DIR/preferences.json when FC_PREFS_DIR is set, else ~/.flatcard/preferences.json, else "".
    static std::string DefaultFilePath();

    // The file holds a JSON object {version, platformSign, bytes (hex)}. A missing file is no record.
    [[nodiscard]] bool LoadFile(std::string* error);
    // The same on the file's text; on a problem the store holds no record.
    [[nodiscard]] bool LoadText(const std::string& content, std::string* error);
    [[nodiscard]] bool SaveFile(std::string* error) const;
};

} // namespace Headless
