#pragma once
// Objects made together and dropped together, by the thousand: a linked station's indicators,
// their drawings and shapes, its registers' supplements. While an arena is in use on a thread,
// the classes that take their memory through takeObjectMemory are carved from its blocks, side
// by side in the order they are made, for the cost of a pointer's move instead of a heap
// block's; deleting one frees nothing, and the blocks go all at once when the arena is
// cleared, which must come after the objects went. Elsewhere those classes take heap blocks.
// The blocks grow from 64 KB to 2 MB blocks that the system may back with huge pages, so a
// small station costs little and a large one a page fault per 2 MB; an arena that is filled
// again (a followed station loaded anew) may keep its blocks for it (recycle), which then cost
// neither a fault nor the system's zeroing. One thread fills an arena.
//
// Under the sanitizers every object comes from the heap, so that a leak or a use after the
// delete is reported as it would be without the arena.
#include <cstddef>
#include <vector>

class gobjectArena {
public:
    gobjectArena() = default;
    ~gobjectArena();
    gobjectArena(const gobjectArena&) = delete;
    gobjectArena& operator=(const gobjectArena&) = delete;

    // Room for that many bytes, aligned for any object; null for one larger than a block.
    void* take(size_t bytes);
    // Gives every block back: the objects made in them must be gone.
    void clear();
    // Keeps every block for the objects made next, which take them again in their order: the
    // objects made in them must be gone.
    void recycle();
    // Gives back the kept blocks that no object took since the arena was recycled.
    void releaseKept();
    // The blocks held, and those of them kept with no object in them.
    size_t blockCount() const { return blocks.size(); }
    size_t keptBlockCount() const { return blocks.size() - inUse; }

    static constexpr size_t firstBlockBytes = size_t{64} << 10;

private:
    struct block {
        char* memory;
        size_t bytes;
    };
    // Blocks [0, inUse) hold objects, the last of them up to used; the rest are kept.
    std::vector<block> blocks;
    size_t inUse = 0;
    size_t used = 0;
    static void giveBack(const block& b);
};

// The arena that this thread's objects are made in while it is set.
class gobjectArenaInUse {
public:
    explicit gobjectArenaInUse(gobjectArena& arena);
    ~gobjectArenaInUse();
    gobjectArenaInUse(const gobjectArenaInUse&) = delete;
    gobjectArenaInUse& operator=(const gobjectArenaInUse&) = delete;

private:
    gobjectArena* before;
};

// For a class's operator new and delete: room from this thread's arena in use, else from the
// heap; given back to the heap when it came from there.
void* takeObjectMemory(size_t bytes);
void giveObjectMemory(void* object) noexcept;
