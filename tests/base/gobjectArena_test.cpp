#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gobjectArena.h"
#include "platform/memory.h"

namespace {

// A linked station's objects are carved in order from blocks that grow up to the system's large
// blocks: each room aligned for any object, none overlapping another, one too large for a block
// refused (its object then takes a heap block), and every block gone with clear.
TEST(gobjectArena, RoomsAreAlignedApartInGrowingBlocksAndGoTogether)
{
    gobjectArena arena;
    const size_t sizes[] = {1, 16, 24, 100, 960, 4000, 70000};
    std::vector<std::pair<uintptr_t, size_t>> rooms;
    size_t total = 0;
    for (int round = 0; round < 400; ++round)
        for (size_t n : sizes) {
            void* room = arena.take(n);
            ASSERT_NE(nullptr, room);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(room) % alignof(std::max_align_t));
            std::memset(room, 0x5A, n);
            rooms.emplace_back(reinterpret_cast<uintptr_t>(room), n);
            total += n;
        }
    std::sort(rooms.begin(), rooms.end());
    for (size_t i = 1; i < rooms.size(); ++i)
        EXPECT_GE(rooms[i].first, rooms[i - 1].first + rooms[i - 1].second) << "rooms overlap";
    // 64 KB, 128 KB ... 1 MB, then blocks of 2 MB: far fewer blocks than a block a room.
    EXPECT_GE(arena.blockCount(), total / largeBlockBytes);
    EXPECT_LE(arena.blockCount(), total / largeBlockBytes + 6);
    EXPECT_EQ(nullptr, arena.take(largeBlockBytes + 1));
    arena.clear();
    EXPECT_EQ(0u, arena.blockCount());
}

// A room larger than the block that would come next takes a block large enough for it.
TEST(gobjectArena, ARoomLargerThanTheNextBlockGetsABlockOfItsSize)
{
    gobjectArena arena;
    for (size_t n : {size_t{70000}, size_t{300000}, largeBlockBytes}) {
        auto* room = static_cast<char*>(arena.take(n));
        ASSERT_NE(nullptr, room);
        std::memset(room, 0x5A, n);
    }
    EXPECT_EQ(3u, arena.blockCount());
}

// Rooms of 1,000 bytes, each written, in the order the arena gave them.
std::vector<void*> fill(gobjectArena& arena, size_t rooms)
{
    std::vector<void*> made;
    for (size_t i = 0; i < rooms; ++i) {
        made.push_back(arena.take(1000));
        std::memset(made.back(), static_cast<int>(i & 0xFF), 1000);
    }
    return made;
}

// An arena filled again (a followed station loaded anew) takes its kept blocks in their order,
// the same rooms for the same objects, before any new one; the blocks the new objects did not
// take go back with releaseKept, the others stay until clear.
TEST(gobjectArena, RecycledBlocksServeTheNextObjectsAndTheRestGoBack)
{
    gobjectArena arena;
    const std::vector<void*> first = fill(arena, 5000);
    const size_t blocks = arena.blockCount();
    ASSERT_GE(blocks, 4u);
    arena.recycle();
    EXPECT_EQ(blocks, gobjectArena::keptBlockCount());
    EXPECT_EQ(first, fill(arena, 5000)) << "the same rooms, in the same order";
    EXPECT_EQ(blocks, arena.blockCount());
    EXPECT_EQ(0u, gobjectArena::keptBlockCount());

    arena.recycle();
    const std::vector<void*> fewer = fill(arena, 50);
    EXPECT_EQ(std::vector<void*>(first.begin(), first.begin() + 50), fewer);
    arena.releaseKept();
    EXPECT_EQ(1u, arena.blockCount());
    EXPECT_EQ(0u, gobjectArena::keptBlockCount()) << "the blocks no object took went back";
    fill(arena, 5000);
    EXPECT_EQ(blocks, arena.blockCount());
    arena.clear();
    EXPECT_EQ(0u, arena.blockCount());
}

// What a dropped station keeps serves the next load of any station (the blocks belonged to the
// dropped station's arena alone, and another station's first load took fresh memory that the
// system had to fault in and zero). What arenas keep adds up: one that ends its keep gives back
// only what the others do not keep, and taken blocks stay with their new arena.
TEST(gobjectArena, KeptBlocksServeAnotherArenaAndWhatArenasKeepAddsUp)
{
    gobjectArena dropped, next, third;
    const std::vector<void*> first = fill(dropped, 5000);
    const size_t blocks = dropped.blockCount();
    dropped.recycle();
    EXPECT_EQ(0u, dropped.blockCount());
    EXPECT_EQ(first, fill(next, 5000)) << "the dropped arena's rooms, in their order";
    EXPECT_EQ(0u, gobjectArena::keptBlockCount());
    next.releaseKept();
    dropped.releaseKept();
    EXPECT_EQ(blocks, next.blockCount()) << "taken blocks stay with the arena that took them";

    next.recycle();
    fill(third, 200);
    third.recycle();
    const size_t both = gobjectArena::keptBlockCount();
    EXPECT_EQ(blocks, both) << "the one that third took came back";
    next.releaseKept();
    EXPECT_GE(gobjectArena::keptBlockCount(), 1u) << "third's keep stays";
    EXPECT_LT(gobjectArena::keptBlockCount(), both);
    third.releaseKept();
    EXPECT_EQ(0u, gobjectArena::keptBlockCount());
    EXPECT_EQ(0u, next.blockCount() + third.blockCount() + dropped.blockCount());
}

struct madeByTheThousand {
    static void* operator new(std::size_t size) { return takeObjectMemory(size); }
    static void operator delete(void* object) noexcept { giveObjectMemory(object); }
    explicit madeByTheThousand(int64_t n) : words{n, -n, n * 3} {}
    virtual ~madeByTheThousand() = default;
    int64_t words[3];
};

// Objects made while an arena is in use lie in it and those made without one in the heap; each
// keeps its own bytes, and they may be deleted in any order, the arena's before it is cleared
// and the heap's at any time (the sanitizers see every object as a heap block).
TEST(gobjectArena, ObjectsMadeInAnArenaOrTheHeapAreDeletedInAnyOrder)
{
    gobjectArena arena;
    std::vector<std::unique_ptr<madeByTheThousand>> made;
    for (int64_t n = 0; n < 3000; ++n) {
        std::unique_ptr<gobjectArenaInUse> use = n % 3 != 0 ? std::make_unique<gobjectArenaInUse>(arena) : nullptr;
        made.push_back(std::make_unique<madeByTheThousand>(n));
    }
    {
        const gobjectArenaInUse use(arena);
        gobjectArena inner;
        {
            const gobjectArenaInUse nested(inner);
            made.push_back(std::make_unique<madeByTheThousand>(3000));
        }
        made.push_back(std::make_unique<madeByTheThousand>(3001));
        made.front().reset();
        made.erase(made.begin());
        made.pop_back();
        made.pop_back();
    }
    for (size_t i = 0; i < made.size(); ++i) {
        const int64_t n = static_cast<int64_t>(i) + 1;
        ASSERT_EQ(n, made[i]->words[0]);
        ASSERT_EQ(-n, made[i]->words[1]);
        ASSERT_EQ(n * 3, made[i]->words[2]);
    }
    for (size_t i = 0; i < made.size(); i += 2)
        made[i].reset();
    made.clear();
    arena.clear();
}

}
