#include "heapInUse.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVIK_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MORVIK_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef MORVIK_SANITIZER_ALLOCATOR
#include <cstddef>

// The sanitizers' runtime provides it; g++ installs no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

int64_t heapBytesInUse() { return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes()); }
#else
#include <malloc.h>

int64_t heapBytesInUse()
{
    // Large blocks are mapped apart from the arenas.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}
#endif
