#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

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

void returnFreeHeapMemory()
{
    malloc_trim(0);
}
