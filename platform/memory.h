#pragma once
// Large blocks straight from the system, for objects made by the thousand: a block is aligned on
// its size (an object finds its block by its address) and the system is asked to back it with
// huge pages, so that filling it costs one page fault per 2 MB instead of one per 4 KB. The
// heap's free memory handed back to the system. And what the machine has, and what a heap block
// costs, for the bounds of what script programs hold.
#include <cstddef>
#include <cstdint>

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

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t physicalMemoryBytes();
// The process's bound on its address space in bytes; 0 when it has none.
uint64_t addressSpaceLimitBytes();

// What a heap block of that many bytes takes from the system: the allocator's header and its
// rounding to 16 bytes, or, for a block large enough that the allocator maps it apart (128 KiB
// and more), whole pages. A sanitizer's allocator adds zones of its own, which this leaves out.
int64_t heapBlockCost(int64_t bytes);
