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
