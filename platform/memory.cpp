#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVIK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORVIK_ASAN 1
#endif
#ifdef MORVIK_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// Memory of that many bytes that starts on a multiple of largeBlockBytes, backed by huge pages
// where the system gives them: twice the size, then the ends cut away.
void* mapAligned(size_t bytes)
{
    const size_t span = bytes + largeBlockBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + largeBlockBytes - 1) & ~(uintptr_t{largeBlockBytes} - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + span, blockEnd = aligned + bytes;
    if (end > blockEnd)
        munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the memory still works, page by page.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}
}

void* mapLargeBlock()
{
    void* block = mapAligned(largeBlockBytes);
    if (!block)
        return nullptr;
#ifdef MORVIK_ASAN
    // The objects in the block hold the only pointers to their own heap parts.
    __lsan_register_root_region(block, largeBlockBytes);
#endif
    return block;
}

void unmapLargeBlock(void* block)
{
#ifdef MORVIK_ASAN
    __lsan_unregister_root_region(block, largeBlockBytes);
#endif
    munmap(block, largeBlockBytes);
}

// The allocator's thresholds are left to adapt (a threshold set once stops it from raising them):
// blocks past 128 KB that come and go are then served again from the heap instead of mapped and
// zeroed afresh at every use.
void returnFreeHeapMemory() { malloc_trim(0); }

#ifdef MORVIK_ASAN
// The sanitizer's own heap gives its large blocks back and checks their bounds.
void* mapBuffer(size_t bytes) { return std::malloc(bytes); }

void unmapBuffer(void* memory, size_t) { std::free(memory); }

void* mapHugeBuffer(size_t bytes) { return std::malloc(bytes); }

void unmapHugeBuffer(void* memory, size_t) { std::free(memory); }
#else
void* mapHugeBuffer(size_t bytes) { return mapAligned(bytes); }

void unmapHugeBuffer(void* memory, size_t bytes)
{
    if (memory)
        munmap(memory, bytes);
}

void* mapBuffer(size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void unmapBuffer(void* memory, size_t bytes)
{
    if (memory)
        munmap(memory, bytes);
}
#endif

void fitHeapToAddressSpace()
{
#ifndef MORVIK_ASAN
    const uint64_t limit = addressSpaceLimitBytes();
    if (limit == 0)
        return;
    // An eighth of the space for the arenas' reservations, one arena at least.
    constexpr uint64_t arenaReserve = uint64_t{64} << 20;
    const uint64_t arenas = limit / 8 / arenaReserve;
    mallopt(M_ARENA_MAX, static_cast<int>(arenas < 1 ? 1 : arenas > 64 ? 64 : arenas));
#endif
}

uint64_t physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageBytes > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageBytes) : 0;
}

uint64_t addressSpaceLimitBytes()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return static_cast<uint64_t>(limit.rlim_cur);
}

int64_t heapBlockCost(int64_t bytes)
{
    // glibc's threshold at the start. Past it, once the allocator raised it, a block may come
    // from an arena instead, which takes less than this counts: a bound stays on the safe side.
    constexpr int64_t mappedFrom = 128 * 1024;
    constexpr int64_t page = 4096;
    if (bytes <= 0)
        return 0;
    // A mapped block: its header, then whole pages.
    if (bytes >= mappedFrom)
        return (bytes + 16 + page - 1) / page * page;
    // An arena's chunk: the size word, rounded up to 16, at least 32.
    const int64_t chunk = (bytes + 8 + 15) / 16 * 16;
    return chunk < 32 ? 32 : chunk;
}
