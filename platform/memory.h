#pragma once
// Large blocks straight from the system, for objects made by the thousand: a block is aligned on
// its size (an object finds its block by its address) and the system is asked to back it with
// huge pages, so that filling it costs one page fault per 2 MB instead of one per 4 KB. And the
// heap's free memory handed back to the system.
#include <cstddef>

constexpr size_t largeBlockBytes = size_t{2} << 20;

// A zero-filled block of largeBlockBytes aligned on its size; null when the system refuses.
void* mapLargeBlock();
// Gives back a block that mapLargeBlock gave.
void unmapLargeBlock(void* block);

// Gives the system back the pages that the heap holds free (the allocator keeps what a thread
// freed for its next blocks, so the process's resident size would not fall). It walks every
// arena under its lock: for after a large buffer went, not after each block. The threads'
// arenas shrink as their blocks are freed besides (the trim threshold is fixed at start-up).
void returnFreeHeapMemory();
