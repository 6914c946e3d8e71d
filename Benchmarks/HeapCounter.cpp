// HeapCounter.cpp - replaces malloc and its relatives by glibc's own, counting usable block sizes.
#include "HeapCounter.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>

extern "C" {
// These are glibc's own entry points. The replacements below must call them, because a call to
// malloc from inside malloc would recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Constant-initialised, so both counters are ready even for allocations made before other static
// objects are constructed.
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> peak{0};

void Count(void* block) {
    if (block == nullptr) return;
    const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
    const std::int64_t now = inUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::int64_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop retries only while this total still exceeds the
    // stored peak and ends once another thread has stored a larger one.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

// Must run before the block is released, since the size is read from the block itself.
void Uncount(void* block) {
    if (block == nullptr) return;
    inUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
}

} // namespace

namespace Bench {

std::int64_t HeapInUse() {
    return inUse.load(std::memory_order_relaxed);
}

std::int64_t HeapPeak() {
    return peak.load(std::memory_order_relaxed);
}

void ResetHeapPeak() {
    peak.store(inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace Bench

// glibc lets a program replace these; its own functions and every shared library then call them.
extern "C" {

void* malloc(std::size_t size) noexcept {
    void* block = __libc_malloc(size);
    Count(block);
    return block;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    void* block = __libc_calloc(count, size);
    Count(block);
    return block;
}

void* realloc(void* block, std::size_t size) noexcept {
    // The old block is gone (or stays, on failure): uncount first, count whatever is held afterwards.
    const std::size_t oldSize = block != nullptr ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    // With size 0 a null result means glibc freed the block, so that case goes on to the
    // subtraction and Count ignores the null.
    if (moved == nullptr && size != 0) return nullptr; // the old block is untouched
    inUse.fetch_sub(static_cast<std::int64_t>(oldSize), std::memory_order_relaxed);
    Count(moved);
    return moved;
}

void free(void* block) noexcept {
    Uncount(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* block = __libc_memalign(alignment, size);
    Count(block);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // The alignment must be a power of two: 16 & 15 is 0 and passes, 24 & 23 is 16 and is refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    // Failure is told by the return value alone; errno is not set here and *out keeps its old
    // value.
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    return memalign(4096, size);
}

void* pvalloc(std::size_t size) noexcept {
    // Rounds up to whole pages of 4096 bytes: 5000 becomes 8192, while 4096 stays as it is.
    return memalign(4096, (size + 4095) & ~static_cast<std::size_t>(4095));
}
}
