// MemoryHandles.cpp - the host's memory handles and library part locations, with live counts for tests.
#include "MemoryHandles.hpp"

#include "IOLocation.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Freed handle blocks of the common sizes wait here for the next handle of the same size: the memo reads
// of a pass over a whole project (one parameter handle and its array handles per element) reuse a few
// blocks instead of going through the heap each time, so their cost does not depend on how fragmented an
// earlier command left it. Bounded in count; off under the address sanitizer, which must see every block
// freed and a freed block never used again.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t PooledBlocksPerSize = 0;
#else
constexpr std::size_t PooledBlocksPerSize = 16;
#endif
constexpr std::size_t PooledSizes = 64;
constexpr std::size_t LargestPooledBlock = std::size_t{64} << 10;

struct BlockPool {
    std::size_t size[PooledSizes] = {};
    std::vector<void*> blocks[PooledSizes];
    ~BlockPool() {
        for (auto& list : blocks)
            for (void* block : list)
                std::free(block);
    }
    std::vector<void*>* ListFor(std::size_t bytes, bool add) {
        for (std::size_t i = 0; i < PooledSizes; ++i) {
            if (size[i] == bytes) return &blocks[i];
            if (size[i] == 0) {
                if (!add) return nullptr;
                size[i] = bytes;
                return &blocks[i];
            }
        }
        return nullptr;
    }
};
thread_local BlockPool pool;

void* TakePooled(std::size_t bytes, bool clear = true) {
    if (PooledBlocksPerSize == 0 || bytes > LargestPooledBlock) return nullptr;
    std::vector<void*>* list = pool.ListFor(bytes, false);
    if (list == nullptr || list->empty()) return nullptr;
    void* block = list->back();
    list->pop_back();
    if (clear) std::memset(block, 0, bytes);
    return block;
}

bool GivePooled(void* block, std::size_t bytes) {
    if (PooledBlocksPerSize == 0 || bytes > LargestPooledBlock) return false;
    std::vector<void*>* list = pool.ListFor(bytes, true);
    if (list == nullptr || list->size() >= PooledBlocksPerSize) return false;
    list->push_back(block);
    return true;
}

} // namespace

GSHandle BMAllocateHandle(GSSize nBytes, GSFlags /*flags*/, short /*actionCode*/) {
    if (nBytes < 0) return nullptr;
    const std::size_t total = sizeof(HandleBlock) + static_cast<std::size_t>(nBytes);
    void* memory = TakePooled(total);
    if (memory == nullptr) memory = AllocateZeroed(static_cast<GSSize>(total));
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
    if (block->master != block->Inline()) {
        std::free(block->master);
        std::free(block);
    } else if (!GivePooled(block, sizeof(HandleBlock) + static_cast<std::size_t>(block->size))) {
        std::free(block);
    }
    --liveHandles;
    *handle = nullptr;
}

namespace Headless {

GSHandle AllocateHandleUncleared(GSSize nBytes) {
    if (nBytes < 0) return nullptr;
    const std::size_t total = sizeof(HandleBlock) + static_cast<std::size_t>(nBytes);
    void* memory = TakePooled(total, false);
    if (memory == nullptr) memory = std::malloc(total);
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<HandleBlock*>(memory);
    block->master = block->Inline();
    block->size = nBytes;
    ++liveHandles;
    return &block->master;
}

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
