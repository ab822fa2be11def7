#pragma once
// Objects made together and dropped together, by the thousand: a linked station's indicators,
// their drawings and shapes, its registers' supplements. While an arena is in use on a thread,
// the classes that take their memory through takeObjectMemory are carved from its blocks, side
// by side in the order they are made, for the cost of a pointer's move instead of a heap
// block's; deleting one frees nothing, and the blocks go all at once when the arena is
// cleared, which must come after the objects went. Elsewhere those classes take heap blocks.
// The blocks grow from 64 KB to 2 MB blocks that the system may back with huge pages, so a
// small station costs little and a large one a page fault per 2 MB. An arena whose objects went
// (a followed station dropped, to be loaded anew) may keep its blocks (recycle): they then serve
// the next objects of any arena, its own or another station's, which cost neither a fault nor
// the system's zeroing. What arenas keep adds up, and the kept blocks beyond it go back at once.
// One thread fills an arena; the kept blocks are shared under a lock of their own, a leaf.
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

    // Room for that many bytes, aligned for any object; null for one larger than a block. A new
    // block is a kept one of its size when there is one, the first kept first.
    void* take(size_t bytes);
    // Gives every block back and ends what the arena kept: the objects made in it must be gone.
    void clear();
    // Keeps every block for the objects made next, in this arena or any other, which take them
    // in their order; the arena keeps room for what they hold until releaseKept or clear. The
    // objects made in them must be gone.
    void recycle();
    // Ends what the arena kept: the kept blocks beyond what other arenas keep go back.
    void releaseKept();
    // The blocks that hold the arena's objects, and the bytes it keeps room for.
    size_t blockCount() const { return blocks.size(); }
    size_t keptBytes() const { return roomKept; }
    // The blocks kept for any arena, with no object in them.
    static size_t keptBlockCount();

    static constexpr size_t firstBlockBytes = size_t{64} << 10;

private:
    struct block {
        char* memory;
        size_t bytes;
    };
    // Every block holds objects, the last up to used.
    std::vector<block> blocks;
    size_t used = 0;
    size_t roomKept = 0;
    // A kept block of that size, else one from the system.
    static block newBlock(size_t bytes);
    static void giveBack(const block& b);
    struct keptBlocks;
    static keptBlocks& kept();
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
