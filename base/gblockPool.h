#pragma once
// Objects of one size made by the thousand (a station's registers), carved from large blocks
// instead of asked of the heap one by one: the blocks may be backed by huge pages, so a station
// of 100,000 registers costs tens of page faults instead of tens of thousands, and its objects
// lie side by side. A block whose objects are all gone goes back to the system, but for one
// kept for the next objects, and for those kept while a holder keeps room (keepRoomFor): a
// block used again costs neither a page fault nor the system's zeroing of 2 MB. Thread-safe;
// the pool owns only its blocks.
#include <cstddef>
#include <cstdint>
#include <mutex>

class gblockPool {
public:
    explicit gblockPool(size_t objectSize);
    // Gives every block back: the pool's objects must be gone.
    ~gblockPool();
    gblockPool(const gblockPool&) = delete;
    gblockPool& operator=(const gblockPool&) = delete;

    // Room for one object of the pool's size; throws std::bad_alloc when the system has none.
    void* take();
    // Room that take gave.
    void give(void* object);
    // Rooms for n objects, and n rooms back (nulls skipped), under one hold of the lock: for a
    // thread that makes or deletes objects by the run.
    void take(void** rooms, size_t n);
    void give(void* const* rooms, size_t n);

    // A holder that will make that many objects again (a followed station dropped to be loaded
    // anew) keeps the blocks that empty meanwhile, up to room for them beside the one always
    // kept; releaseRoomFor gives back what it kept, and the empty blocks beyond what others keep
    // go back to the system at once. Holders' room adds up.
    void keepRoomFor(size_t objects);
    void releaseRoomFor(size_t objects);

    size_t objectSize() const { return slotBytes; }
    // Objects per block, and the blocks held now (the kept empty ones among them).
    size_t objectsPerBlock() const { return perBlock; }
    size_t blockCount() const;
    size_t emptyBlockCount() const;

private:
    struct block;

    size_t slotBytes;
    size_t perBlock;
    mutable std::mutex guard;
    block* partial = nullptr; // blocks with free room, most recently freed into first
    size_t blocks = 0;
    size_t emptyBlocks = 0; // kept rather than given back, in the partial list
    size_t roomKept = 0;    // the objects that holders keep room for

    static block* blockOf(void* object);
    void unlink(block* b);
    void pushPartial(block* b);
    // The empty blocks kept: one, and room for what holders keep.
    size_t emptyBlocksKept() const { return 1 + (roomKept + perBlock - 1) / perBlock; }
    void giveBack(block* b);
    // take and give, the lock held.
    void* takeHeld();
    void giveHeld(void* object);
};
