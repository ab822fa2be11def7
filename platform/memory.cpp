#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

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

void* mapLargeBlock()
{
    // Twice the size, then the ends cut away: what stays starts on a multiple of the size.
    const size_t span = largeBlockBytes * 2;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + largeBlockBytes - 1) & ~(uintptr_t{largeBlockBytes} - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = start + span, blockEnd = aligned + largeBlockBytes;
    if (end > blockEnd)
        munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the block still works, page by page.
    madvise(block, largeBlockBytes, MADV_HUGEPAGE);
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

namespace {
// A thread's arena gives back its free top only past the trim threshold, which the allocator
// raises past every large block it unmaps, and malloc_trim leaves those tops alone: a session's
// arena kept its last megabyte after the session ended. Fixed at glibc's own default from the
// start, before the first session's arena grows, each arena shrinks as its buffers go.
[[maybe_unused]] const int trimThresholdFixed = mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

void returnFreeHeapMemory() { malloc_trim(0); }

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
    // glibc's threshold, which fixing the trim threshold above keeps from moving.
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
