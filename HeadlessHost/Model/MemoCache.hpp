// MemoCache.hpp - each element's parameters kept encoded in one arena until the element changes.
#pragma once

#include "APIdefs.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Headless {

struct ParamValue;

// A pass over every room reads each room's memo, and the memo holds all of the zone stamp's parameters.
// Encoded from the model's ParamValues each time, a read chases every value's name and text through the
// heap. Here an element's parameters are kept as one compact image (names interned once, values inline,
// texts beside them) in an arena shared by all elements, made at the element's first read; a read that
// finds an image only copies it into the records. The model drops an element's image whenever the element
// may have changed (an edit, a replacement, an undo or redo that swaps it).
class MemoCache {
public:
    // A handle of one record per parameter, as EncodeParams makes it, from the slot's image (made first
    // when the slot has none). The caller owns the handle (FreeParams).
    API_AddParType** Encode(std::size_t slot, const std::vector<ParamValue>& params);
    // The same, or nullptr for an element without parameters; the list is read only to make an image.
    API_AddParType** EncodeUnlessEmpty(std::size_t slot, const std::vector<ParamValue>& params);
    // The slot's element may have changed: its image is no longer used.
    void Forget(std::size_t slot);
    std::size_t ArenaBytes() const { return chunks.size() * ChunkBytes; }

private:
    struct Entry {
        std::uint32_t offset = 0;
        std::uint32_t bytes = 0;
        std::uint32_t count = 0; // parameters
        bool valid = false;
    };
    // Images live in chunks of a fixed size, so the arena grows without moving what it holds (and without
    // touching more memory than it uses); an image never spans two chunks.
    static constexpr std::size_t ChunkBytes = std::size_t{1} << 16;
    static constexpr std::size_t MaxChunks = (std::size_t{1} << 32) / ChunkBytes;
    bool Build(std::size_t slot, const std::vector<ParamValue>& params); // false: not kept
    unsigned char* Room(std::size_t bytes, std::uint32_t* offset);
    const unsigned char* At(std::uint32_t offset) const;
    void Compact();
    std::uint16_t NameId(std::size_t position, const std::string& name);
    std::vector<Entry> entries;                           // by slot
    std::vector<std::unique_ptr<unsigned char[]>> chunks; // images, one after the other
    std::size_t used = 0;                                 // of the last chunk
    std::size_t liveBytes = 0;                            // in valid images
    std::vector<std::string> names;                       // interned, each cut to the record's name field
    std::unordered_map<std::string, std::uint16_t> nameIds;
    std::vector<std::uint16_t> lastIds; // by position in the list, the name id met there last
};

} // namespace Headless
