// ZipArchive.hpp - zip archives in memory (libzip): read with bounds and checked entry names, written whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Bcf {

struct ZipEntry {
    std::string name; // '/'-separated; a folder's ends in '/'
    std::string bytes;
};

// What a read takes at most; past any of them the archive is refused.
struct ZipLimits {
    std::size_t maxArchiveBytes = std::size_t{64} << 20;
    std::size_t maxEntries = 20000;
    std::size_t maxEntryBytes = std::size_t{32} << 20;  // uncompressed, each
    std::size_t maxTotalBytes = std::size_t{256} << 20; // uncompressed, all together
};

// True when the name stays inside the folder it is read into: relative, not empty, no "." or ".." part, no
// backslash, no drive ("C:"), no control character. Else false and *problem says why.
[[nodiscard]] bool SafeEntryName(const std::string& name, std::string* problem);

// Every entry of the archive with its bytes (folders with none), in the archive's order. false with
// *problem ("ENTRY: what is wrong", or what is wrong with the whole) when the bytes are no zip archive, an
// entry is encrypted, unreadable, larger than the limits allow or its name leaves the folder.
[[nodiscard]] bool ReadZip(const std::string& archive, const ZipLimits& limits,
                           std::vector<ZipEntry>* entries, std::string* problem);

// The archive of these entries in their order (a folder an entry of its own, its name ending in '/'); PNG
// files stored, the rest deflated. false with *problem when libzip cannot make it.
[[nodiscard]] bool WriteZip(const std::vector<ZipEntry>& entries, std::string* archive, std::string* problem);

} // namespace Bcf
