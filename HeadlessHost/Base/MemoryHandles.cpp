// MemoryHandles.cpp - the host's memory handles and library part locations, with live counts for tests.
#include "MemoryHandles.hpp"

#include "IOLocation.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// A handle points at the master pointer; the size sits beside it in the same block, so the handle alone
// finds both. A new handle's first data follows the block in the same allocation (one malloc per handle);
// a resize moves the data to an allocation of its own.
struct HandleBlock {
    char* master;
    GSSize size;
    char* Inline() { return reinterpret_cast<char*>(this + 1); }
};
static_assert(sizeof(HandleBlock) % 16 == 0, "inline data stays aligned for any value");

std::atomic<Int64> liveHandles{0};
std::atomic<Int64> liveLocations{0};

HandleBlock* BlockOf(GSConstHandle handle) {
    // master is the first member of a standard-layout struct, so its address is the block's.
    return reinterpret_cast<HandleBlock*>(const_cast<char**>(handle));
}

// Never a null master pointer, even for zero bytes, so *handle is always usable.
char* AllocateZeroed(GSSize nBytes) {
    return static_cast<char*>(std::calloc(static_cast<std::size_t>(nBytes > 0 ? nBytes : 1), 1));
}

} // namespace

GSHandle BMAllocateHandle(GSSize nBytes, GSFlags /*flags*/, short /*actionCode*/) {
    if (nBytes < 0) return nullptr;
    void* memory = AllocateZeroed(static_cast<GSSize>(sizeof(HandleBlock)) + nBytes);
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<HandleBlock*>(memory);
    block->master = block->Inline();
    block->size = nBytes;
    ++liveHandles;
    return &block->master;
}

GSHandle BMReallocHandle(GSHandle handle, GSSize nBytes, GSFlags /*flags*/, short /*actionCode*/) {
    if (handle == nullptr || nBytes < 0) return nullptr;
    HandleBlock* block = BlockOf(handle);
    char* data = AllocateZeroed(nBytes);
    if (data == nullptr) return nullptr;
    std::memcpy(data, block->master, static_cast<std::size_t>(nBytes < block->size ? nBytes : block->size));
    // The master pointer always moves, so code that kept a dereferenced pointer across a resize shows up
    // under the address sanitizer instead of working by luck.
    if (block->master != block->Inline()) std::free(block->master);
    block->master = data;
    block->size = nBytes;
    return handle;
}

GSSize BMGetHandleSize(GSConstHandle handle) {
    return handle == nullptr ? 0 : BlockOf(handle)->size;
}

void BMKillHandle(GSHandle* handle) {
    if (handle == nullptr || *handle == nullptr) return;
    HandleBlock* block = BlockOf(*handle);
    if (block->master != block->Inline()) std::free(block->master);
    std::free(block);
    --liveHandles;
    *handle = nullptr;
}

namespace Headless {

Int64 LiveHandleCount() {
    return liveHandles.load();
}

Int64 LiveLocationCount() {
    return liveLocations.load();
}

} // namespace Headless

namespace IO {

Location::Location(const GS::UniString& path) : path(path) {
    ++liveLocations;
}

Location::~Location() {
    --liveLocations;
}

const GS::UniString& Location::GetPath() const {
    return path;
}

} // namespace IO
