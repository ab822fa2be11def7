#include "platform/zeroedBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"

namespace {

size_t pageBytes()
{
    static const size_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<size_t>(size) : size_t{4096};
    }();
    return page;
}

size_t wholePages(size_t bytes) { return (bytes + pageBytes() - 1) / pageBytes() * pageBytes(); }

// Fresh pages for the larger size, the old pages moved onto their start; null when the system
// refused (the old pages stay where they were).
void* movedToFreshPages(void* old, size_t oldBytes, size_t newBytes)
{
    void* fresh = mmap(nullptr, newBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        return nullptr;
    if (oldBytes > 0 && mremap(old, oldBytes, oldBytes, MREMAP_MAYMOVE | MREMAP_FIXED, fresh) == MAP_FAILED) {
        munmap(fresh, newBytes);
        return nullptr;
    }
    return fresh;
}

}

zeroedBlock::~zeroedBlock() { release(); }

void zeroedBlock::release()
{
    if (mapped)
        munmap(bytes, wholePages(length));
    else
        std::free(bytes);
    bytes = nullptr;
    length = 0;
    mapped = false;
}

int64_t zeroedBlock::costOf(size_t bytes, bool pages)
{
    if (bytes == 0)
        return 0;
    return pages ? static_cast<int64_t>(wholePages(bytes)) : heapBlockCost(static_cast<int64_t>(bytes));
}

int64_t zeroedBlock::resizingCost(size_t to) const
{
    if (to <= length)
        return cost();
    const bool pages = mapped || to >= mappedFrom;
    const int64_t grown = costOf(to, pages);
    // Pages move; a heap block is copied, into pages or onto the heap.
    return mapped ? std::max(cost(), grown) : cost() + grown;
}

bool zeroedBlock::resize(size_t to)
{
    if (to == length)
        return true;
    if (to == 0) {
        release();
        return true;
    }
    if (mapped) {
        const size_t held = wholePages(length), wanted = wholePages(to);
        if (to < length) {
            // The bytes past the size in its last page are zero for the next growth.
            std::memset(static_cast<char*>(bytes) + to, 0, std::min(length, wanted) - to);
            if (wanted < held)
                munmap(static_cast<char*>(bytes) + wanted, held - wanted);
        } else if (wanted > held) {
            void* moved = movedToFreshPages(bytes, held, wanted);
            if (!moved)
                return false;
            bytes = moved;
        }
        length = to;
        return true;
    }
    if (to < length) {
        // A heap block that shrinks in place stays where it is.
        if (void* smaller = std::realloc(bytes, to))
            bytes = smaller;
        length = to;
        return true;
    }
    if (to >= mappedFrom) {
        void* pages = movedToFreshPages(nullptr, 0, wholePages(to));
        if (!pages)
            return false;
        if (length > 0)
            std::memcpy(pages, bytes, length);
        std::free(bytes);
        bytes = pages;
        mapped = true;
        length = to;
        return true;
    }
    void* grown = std::realloc(bytes, to);
    if (!grown)
        return false;
    std::memset(static_cast<char*>(grown) + length, 0, to - length);
    bytes = grown;
    length = to;
    return true;
}
