/*
 * Hands out rooms of one size from large blocks, under one mutex. A take uses the first block of
 * the partial list, preferring a returned room to an uncarved one, and maps a new block only when
 * the list is empty. A full block leaves the list and is found again from the address of a room
 * given back. The Held functions expect the caller to hold the lock, which is not recursive.
 */
#include "base/gblockPool.h"

#include <algorithm>
#include <new>

#include "platform/memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVIK_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORVIK_POISON 1
#endif
#ifdef MORVIK_POISON
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// The head of each block; its objects follow on cache-line boundaries. Room given back is
// chained through its first bytes; room never given yet is carved in order.
struct gblockPool::block {
    block* previous = nullptr;
    block* next = nullptr;
    void* freed = nullptr;
    size_t used = 0;
    size_t carved = 0;
    bool listed = false;
};

namespace {
constexpr size_t lineBytes = 64;
// Rounded up to whole cache lines: with 8-byte pointers and sizes, 24 + 16 + 1 = 41 bytes become
// 64.
constexpr size_t headBytes = (sizeof(void*) * 3 + sizeof(size_t) * 2 + sizeof(bool) + lineBytes - 1) / lineBytes * lineBytes;

char* slotsOf(void* b) { return static_cast<char*>(b) + headBytes; }
}

// A room is at least a pointer wide, since a returned one stores the chain link in itself; an
// objectSize of 100 gives rooms of 128 bytes.
gblockPool::gblockPool(size_t objectSize)
    : slotBytes((std::max(objectSize, sizeof(void*)) + lineBytes - 1) / lineBytes * lineBytes),
      perBlock((largeBlockBytes - headBytes) / slotBytes)
{
    static_assert(sizeof(block) <= headBytes);
    if (perBlock == 0)
        throw std::bad_alloc();
}

gblockPool::~gblockPool()
{
    // Full blocks are not in this list, so the loop reaches every block only once the objects are
    // gone.
    while (partial)
        giveBack(partial);
}

size_t gblockPool::blockCount() const
{
    std::lock_guard<std::mutex> hold(guard);
    return blocks;
}

size_t gblockPool::emptyBlockCount() const
{
    std::lock_guard<std::mutex> hold(guard);
    return emptyBlocks;
}

void gblockPool::keepRoomFor(size_t objects)
{
    std::lock_guard<std::mutex> hold(guard);
    roomKept += objects;
}

void gblockPool::releaseRoomFor(size_t objects)
{
    std::lock_guard<std::mutex> hold(guard);
    // Capped, so that releasing more than is kept leaves 0 instead of wrapping around.
    roomKept -= std::min(objects, roomKept);
    for (block* b = partial; b && emptyBlocks > emptyBlocksKept();) {
        // Read now, because giveBack unmaps the memory that holds the link.
        block* following = b->next;
        if (b->used == 0) {
            --emptyBlocks;
            giveBack(b);
        }
        b = following;
    }
}

void gblockPool::giveBack(block* b)
{
    unlink(b);
    --blocks;
    // Poison belongs to the addresses and must not outlast the mapping: later memory may land
    // there.
    UNPOISON(b, largeBlockBytes);
    unmapLargeBlock(b);
}

// Clearing the low address bits gives the head; this needs blocks aligned to their size, a power
// of two.
gblockPool::block* gblockPool::blockOf(void* object)
{
    return reinterpret_cast<block*>(reinterpret_cast<uintptr_t>(object) & ~(uintptr_t{largeBlockBytes} - 1));
}

void gblockPool::unlink(block* b)
{
    (b->previous ? b->previous->next : partial) = b->next;
    if (b->next)
        b->next->previous = b->previous;
    b->previous = b->next = nullptr;
    b->listed = false;
}

void gblockPool::pushPartial(block* b)
{
    b->previous = nullptr;
    b->next = partial;
    if (partial)
        partial->previous = b;
    partial = b;
    b->listed = true;
}

void* gblockPool::take()
{
    std::lock_guard<std::mutex> hold(guard);
    return takeHeld();
}

void gblockPool::take(void** rooms, size_t n)
{
    std::lock_guard<std::mutex> hold(guard);
    size_t i = 0;
    try {
        for (; i < n; ++i)
            rooms[i] = takeHeld();
    } catch (...) {
        // All or nothing: the rooms already taken go back through giveHeld, as give would lock the
        // mutex again.
        while (i > 0)
            giveHeld(rooms[--i]);
        throw;
    }
}

void gblockPool::give(void* object)
{
    if (!object)
        return;
    std::lock_guard<std::mutex> hold(guard);
    giveHeld(object);
}

void gblockPool::give(void* const* rooms, size_t n)
{
    if (n == 0)
        return;
    std::lock_guard<std::mutex> hold(guard);
    for (size_t i = 0; i < n; ++i)
        if (rooms[i])
            giveHeld(rooms[i]);
}

void* gblockPool::takeHeld()
{
    block* b = partial;
    if (!b) {
        void* memory = mapLargeBlock();
        if (!memory)
            throw std::bad_alloc();
        b = new (memory) block();
        POISON(slotsOf(b), largeBlockBytes - headBytes);
        pushPartial(b);
        ++blocks;
    } else if (b->used == 0) {
        --emptyBlocks;
    }
    void* object;
    if (b->freed) {
        object = b->freed;
        UNPOISON(object, sizeof(void*));
        b->freed = *static_cast<void**>(object);
    } else {
        // With no returned room left, each carved room is in use: carved equals used, which stays
        // below perBlock in a listed block.
        object = slotsOf(b) + b->carved++ * slotBytes;
    }
    UNPOISON(object, slotBytes);
    if (++b->used == perBlock)
        unlink(b);
    return object;
}

void gblockPool::giveHeld(void* object)
{
    block* b = blockOf(object);
    *static_cast<void**>(object) = b->freed;
    b->freed = object;
    POISON(object, slotBytes);
    // An unlisted block was full. It is listed before the count drops, so giveBack can unlink it
    // even when a block holds one room.
    if (!b->listed)
        pushPartial(b);
    if (--b->used > 0)
        return;
    // Kept for what comes next while holders keep room; any further one goes back. Its rooms
    // are carved again in order: the chain of rooms given back runs all over the block, and
    // following it would wait for memory at every take.
    if (emptyBlocks < emptyBlocksKept()) {
        ++emptyBlocks;
        b->freed = nullptr;
        b->carved = 0;
        POISON(slotsOf(b), largeBlockBytes - headBytes);
        return;
    }
    giveBack(b);
}
