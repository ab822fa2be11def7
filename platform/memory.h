#pragma once
// Large blocks straight from the system, for objects made by the thousand: a block is aligned on
// its size (an object finds its block by its address) and the system is asked to back it with
// huge pages, so that filling it costs one page fault per 2 MB instead of one per 4 KB. Buffers
// that grow large for a while, straight from the system too. The heap's free memory handed back
// to the system. And what the machine has, and what a heap block costs, for the bounds of what
// script programs hold.
#include <cstddef>
#include <cstdint>
#include <new>

constexpr size_t largeBlockBytes = size_t{2} << 20;

// A zero-filled block of largeBlockBytes aligned on its size; null when the system refuses.
void* mapLargeBlock();
// Gives back a block that mapLargeBlock gave.
void unmapLargeBlock(void* block);

// Gives the system back the pages that the heap holds free (the allocator keeps what a thread
// freed for its next blocks, so the process's resident size would not fall). It walks every
// arena under its lock: for after a large buffer went, not after each block. It cannot shrink
// the top of a thread's own arena: what a thread holds only for a while and in large pieces
// belongs in a systemBuffer.
void returnFreeHeapMemory();

// Under a bound on the address space (a service's limit), bounds the allocator's arenas so that
// a thread costs the space of its stack and little more, as systemThreadLimit (platform/thread.h)
// counts it: the C library gives each new thread an arena of its own, up to eight a processor,
// and reserves 64 MB of address space for each, so that some forty threads of 3 GB took the
// whole space and the next allocation failed, in any thread. Before any thread starts; nothing
// without a bound, nor under AddressSanitizer (its allocator has no arenas, and its shadow
// memory allows no bound on the address space anyway).
void fitHeapToAddressSpace();

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t physicalMemoryBytes();
// The process's bound on its address space in bytes; 0 when it has none.
uint64_t addressSpaceLimitBytes();

// What a heap block of that many bytes takes from the system: the allocator's header and its
// rounding to 16 bytes, or, for a block large enough that the allocator maps it apart (128 KiB
// and more), whole pages. A sanitizer's allocator adds zones of its own, which this leaves out.
int64_t heapBlockCost(int64_t bytes);

// Memory of that many bytes mapped from the system; null when the system refuses.
void* mapBuffer(size_t bytes);
// Gives back memory that mapBuffer gave for that many bytes.
void unmapBuffer(void* memory, size_t bytes);

// The allocator of a buffer that a thread grows large for a while (a connection's queue while a
// station image goes out): from systemBufferBytes on, its memory is mapped from the system and
// goes back to it when freed. In the heap, the thread's arena would keep that memory after the
// buffer went (the allocator trims a thread's arena only past a threshold that it raises as
// large blocks come and go, and returnFreeHeapMemory leaves an arena's top alone), and every
// thread that ever held one would keep its own. Smaller buffers stay in the heap.
constexpr size_t systemBufferBytes = size_t{64} << 10;

// Memory of that many bytes mapped from the system on a multiple of largeBlockBytes, which the
// system is asked to back with huge pages; null when the system refuses. For a table read at
// random (an index of a hundred thousand names): each look-up then misses the cache, not also
// the translation of its page.
void* mapHugeBuffer(size_t bytes);
// Gives back memory that mapHugeBuffer gave for that many bytes.
void unmapHugeBuffer(void* memory, size_t bytes);

// An allocator whose blocks from `threshold` bytes on are mapped by `map` and given back by
// `unmap`; smaller blocks stay in the heap.
template <typename T, size_t threshold, void* (*map)(size_t), void (*unmap)(void*, size_t)>
class mappedAllocator {
public:
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = mappedAllocator<U, threshold, map, unmap>;
    };
    mappedAllocator() = default;
    template <typename U>
    mappedAllocator(const mappedAllocator<U, threshold, map, unmap>&) noexcept
    {}

    T* allocate(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < threshold)
            return static_cast<T*>(::operator new(bytes));
        void* memory = map(bytes);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t count) noexcept
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < threshold)
            ::operator delete(memory);
        else
            unmap(memory, bytes);
    }
    template <typename U>
    bool operator==(const mappedAllocator<U, threshold, map, unmap>&) const noexcept
    {
        return true;
    }
};

// The allocator of such a table: from largeBlockBytes on, in huge pages; smaller, in the heap.
template <typename T>
using hugeTableAllocator = mappedAllocator<T, largeBlockBytes, mapHugeBuffer, unmapHugeBuffer>;

template <typename T>
using systemBufferAllocator = mappedAllocator<T, systemBufferBytes, mapBuffer, unmapBuffer>;
