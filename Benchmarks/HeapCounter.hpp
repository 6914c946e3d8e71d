// HeapCounter.hpp - the heap bytes in use and their peak, counted by replacing the C allocator.
//
// Every allocation of the process (the add-on, the headless host, the standard library) goes through
// malloc, so one counter sees the memory handles as well as the containers.
#pragma once

#include <cstdint>

namespace Bench {

std::int64_t HeapInUse(); // bytes handed out and not yet freed, as the allocator sizes its blocks
std::int64_t HeapPeak();  // the largest HeapInUse since the last ResetHeapPeak
void ResetHeapPeak();     // the peak starts again from what is in use now

} // namespace Bench
