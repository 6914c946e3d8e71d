// PreferencesStore.cpp - keeps the add-on's preferences record in a small JSON file between runs.
#include "PreferencesStore.hpp"

#include "AtomicFile.hpp"
#include "TextFormat.hpp"
#include "JsonNesting.hpp"

#include "Json.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Headless {

// Moves one preferences record between memory and a JSON file, and keeps it in memory only when
// the path is empty. LoadFile reads the whole file and hands its text to LoadText, which checks
// all three fields before it fills in the record, so a refused text leaves the store with none.
// SaveFile writes the same fields back, or an empty object when no record is present, which
// LoadText accepts as "no record".
std::string PreferencesStore::DefaultFilePath() {
    if (const char* dir = std::getenv("FC_PREFS_DIR"); dir != nullptr && *dir != '\0')
        return (std::filesystem::path(dir) / "preferences.json").string();
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return (std::filesystem::path(home) / ".flatcard" / "preferences.json").string();
    return std::string();
}

bool PreferencesStore::LoadFile(std::string* error) {
    // Reset here as well as in LoadText, because the two early returns below never get there and
    // would otherwise leave an older record in place.
    present = false;
    version = 0;
    bytes.clear();
    platformSign = 0x6D6D;
    if (filePath.empty()) return true;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return true; // nothing stored yet
    std::stringstream content;
    content << in.rdbuf();
    return LoadText(content.str(), error);
}

bool PreferencesStore::LoadText(const std::string& content, std::string* error) {
    present = false;
    version = 0;
    bytes.clear();
    platformSign = 0x6D6D;
    auto fail = [&](const std::string& problem) {
        if (error != nullptr) *error = filePath + ": " + problem;
        return false;
    };
    // Depth is judged on the raw text, before any Json value is built from it.
    if (std::string deep = JsonNestingProblem(content); !deep.empty()) return fail(deep);
    // The last argument turns exceptions off: broken text comes back as a discarded value.
    Json doc = Json::parse(content, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    if (doc.empty()) return true; // the record was cleared
    // A version outside 32 bits would be cut to some other version on reading, so it is refused.
    auto fitsInt32 = [](const Json& j) {
        // For example, 4294967297 would be cut to 1. Non-negative numbers parse as unsigned and
        // are compared as such, negative ones as signed.
        return j.is_number_integer() &&
               (j.is_number_unsigned() ? j.get<UInt64>() <= 0x7FFFFFFFull
                                       : j.get<Int64>() >= -2147483648ll && j.get<Int64>() <= 2147483647ll);
    };
    if (!doc.contains("version") || !fitsInt32(doc["version"]) || !doc.contains("platformSign") ||
        !doc["platformSign"].is_number_unsigned() || doc["platformSign"].get<UInt64>() > 0xFFFF ||
        !doc.contains("bytes") || !doc["bytes"].is_string())
        return fail(
            "expected {\"version\": <32-bit integer>, \"platformSign\": <0..65535>, \"bytes\": \"<hex>\"}");
    // Decoded into a local, so that bad hex leaves bytes empty.
    std::vector<unsigned char> stored;
    if (!BytesFromHex(doc["bytes"].get<std::string>(), &stored))
        return fail("bytes is not a hex text of whole bytes");
    present = true;
    version = doc["version"].get<Int32>();
    platformSign = static_cast<UInt16>(doc["platformSign"].get<UInt64>());
    bytes = std::move(stored);
    return true;
}

bool PreferencesStore::SaveFile(std::string* error) const {
    if (filePath.empty()) return true;
    Json doc = Json::object();
    if (present) doc = {{"version", version}, {"platformSign", platformSign}, {"bytes", BytesHex(bytes, HexDigits::Lower)}};
    std::error_code ec;
    std::filesystem::path path(filePath);
    // The error code keeps a failure from throwing; the write below decides the result.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written beside and renamed over, so a run that stops half way never leaves half a record.
    return WriteFileAtomically(filePath, doc.dump() + "\n", error);
}

} // namespace Headless
