#pragma once
// Objects of one size made by the thousand (a station's registers), carved from large blocks
// instead of asked of the heap one by one: the blocks may be backed by huge pages, so a station
// of 100,000 registers costs tens of page faults instead of tens of thousands, and its objects
// lie side by side. A block whose objects are all gone goes back to the system, but for one
// kept for the next objects. Thread-safe; the pool owns only its blocks.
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

    size_t objectSize() const { return slotBytes; }
    // Objects per block, and the blocks held now (the kept empty one among them).
    size_t objectsPerBlock() const { return perBlock; }
    size_t blockCount() const;

private:
    struct block;

    size_t slotBytes;
    size_t perBlock;
    mutable std::mutex guard;
    block* partial = nullptr; // blocks with free room, most recently freed into first
    block* spare = nullptr;   // an empty block kept rather than given back
    size_t blocks = 0;

    static block* blockOf(void* object);
    void unlink(block* b);
    void pushPartial(block* b);
};
