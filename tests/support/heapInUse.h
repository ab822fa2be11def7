#pragma once
// The bytes that the process's allocator has handed out and not taken back, whichever
// allocator the build uses (a sanitizer's or the C library's): a test reads it before and after
// a run to see that the run gave back what it took.
#include <cstdint>

int64_t heapBytesInUse();
