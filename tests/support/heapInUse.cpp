#include "heapInUse.h"

#include "platform/sanitizers.h"

#ifdef MORVIK_SANITIZED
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
