#include "base/gblockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// Each object's room filled with its own byte: room shared by two objects shows as a byte of
// the other.
void fill(void* p, size_t n, int tag) { std::memset(p, tag & 0xFF, n); }
bool holds(const void* p, size_t n, int tag)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != static_cast<unsigned char>(tag & 0xFF))
            return false;
    return true;
}

}

// Objects over several blocks are apart and aligned on cache lines; once all are given back only
// one block stays, and the next objects are made in it.
TEST(gblockPoolTest, ObjectsOverSeveralBlocksAreApartAndEmptyBlocksGoBack)
{
    gblockPool pool(900);
    EXPECT_EQ(0u, pool.objectSize() % 64);
    EXPECT_GE(pool.objectSize(), 900u);
    const size_t n = pool.objectsPerBlock() * 3 + 7;
    std::vector<void*> objects;
    for (size_t i = 0; i < n; ++i) {
        objects.push_back(pool.take());
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(objects.back()) % 64);
        fill(objects.back(), 900, static_cast<int>(i));
    }
    EXPECT_EQ(4u, pool.blockCount());
    EXPECT_EQ(n, std::set<void*>(objects.begin(), objects.end()).size());
    for (size_t i = 0; i < n; ++i)
        ASSERT_TRUE(holds(objects[i], 900, static_cast<int>(i))) << i;

    for (void* p : objects)
        pool.give(p);
    EXPECT_EQ(1u, pool.blockCount());
    std::vector<void*> again;
    for (size_t i = 0; i < pool.objectsPerBlock(); ++i)
        again.push_back(pool.take());
    EXPECT_EQ(1u, pool.blockCount());
    for (void* p : again)
        pool.give(p);
    pool.give(nullptr);
}

// Room given back in a full block is used again before any new block is asked for, and an object
// made there does not overlap its neighbours.
TEST(gblockPoolTest, RoomGivenBackInAFullBlockIsUsedFirst)
{
    gblockPool pool(sizeof(void*));
    std::vector<void*> objects;
    for (size_t i = 0; i < pool.objectsPerBlock(); ++i) {
        objects.push_back(pool.take());
        fill(objects.back(), pool.objectSize(), static_cast<int>(i));
    }
    ASSERT_EQ(1u, pool.blockCount());
    void* middle = objects[objects.size() / 2];
    pool.give(middle);
    void* taken = pool.take();
    EXPECT_EQ(middle, taken);
    EXPECT_EQ(1u, pool.blockCount());
    fill(taken, pool.objectSize(), 0xEE);
    EXPECT_TRUE(holds(objects[objects.size() / 2 - 1], pool.objectSize(), static_cast<int>(objects.size() / 2 - 1)));
    EXPECT_TRUE(holds(objects[objects.size() / 2 + 1], pool.objectSize(), static_cast<int>(objects.size() / 2 + 1)));
    for (void* p : objects)
        pool.give(p);
}

// Rooms taken and given back a run at a time are those of single takes: apart, across blocks,
// and gone back with their blocks (a null among them skipped).
TEST(gblockPoolTest, RoomsTakenAndGivenByTheRunAreApartAndGoBack)
{
    gblockPool pool(300);
    std::vector<void*> rooms(pool.objectsPerBlock() + 5);
    pool.take(rooms.data(), rooms.size());
    EXPECT_EQ(2u, pool.blockCount());
    EXPECT_EQ(rooms.size(), std::set<void*>(rooms.begin(), rooms.end()).size());
    for (size_t i = 0; i < rooms.size(); ++i)
        fill(rooms[i], 300, static_cast<int>(i));
    for (size_t i = 0; i < rooms.size(); ++i)
        ASSERT_TRUE(holds(rooms[i], 300, static_cast<int>(i))) << i;
    void* single = pool.take();
    EXPECT_EQ(0u, std::count(rooms.begin(), rooms.end(), single));
    rooms.insert(rooms.begin() + 3, nullptr);
    pool.give(rooms.data(), rooms.size());
    pool.give(&single, 1);
    EXPECT_EQ(1u, pool.blockCount());
}

// Threads making and dropping objects at once each keep what they made.
TEST(gblockPoolTest, ThreadsTakeAndGiveAtOnce)
{
    gblockPool pool(200);
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                std::vector<void*> mine;
                for (int i = 0; i < 3000; ++i) {
                    mine.push_back(pool.take());
                    fill(mine.back(), 200, t * 7 + i);
                }
                for (int i = 0; i < 3000; ++i)
                    if (!holds(mine[size_t(i)], 200, t * 7 + i))
                        ++failures[size_t(t)];
                for (void* p : mine)
                    pool.give(p);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(0, f);
    EXPECT_EQ(1u, pool.blockCount());
}

// A followed station dropped to be loaded again: while a holder keeps room, the blocks that
// empty stay and the next objects are made in them (no new block, nothing of one object in
// another); once the holders give their room back, the empty blocks beyond the one always kept
// go back at once, and the holders' room adds up.
TEST(gblockPoolTest, RoomKeptForObjectsMadeAgainIsUsedAgainAndGivenBack)
{
    gblockPool pool(900);
    const size_t n = pool.objectsPerBlock() * 3 + 7;
    auto makeAll = [&](int tag) {
        std::vector<void*> objects;
        for (size_t i = 0; i < n; ++i) {
            objects.push_back(pool.take());
            fill(objects.back(), 900, tag + static_cast<int>(i));
        }
        for (size_t i = 0; i < n; ++i)
            EXPECT_TRUE(holds(objects[i], 900, tag + static_cast<int>(i))) << i;
        return objects;
    };
    std::vector<void*> objects = makeAll(0);
    ASSERT_EQ(4u, pool.blockCount());
    pool.keepRoomFor(n / 2);
    pool.keepRoomFor(n - n / 2);
    for (void* p : objects)
        pool.give(p);
    EXPECT_EQ(4u, pool.blockCount()) << "every block kept: room for n objects beside the one always kept";
    EXPECT_EQ(4u, pool.emptyBlockCount());

    objects = makeAll(3);
    EXPECT_EQ(4u, pool.blockCount()) << "made again in the kept blocks";
    EXPECT_EQ(0u, pool.emptyBlockCount());
    for (void* p : objects)
        pool.give(p);
    pool.releaseRoomFor(n - n / 2);
    EXPECT_EQ(3u, pool.blockCount()) << "room for n / 2 objects still kept by the other holder";
    pool.releaseRoomFor(n / 2);
    EXPECT_EQ(1u, pool.blockCount());
    EXPECT_EQ(1u, pool.emptyBlockCount());

    objects = makeAll(5);
    pool.releaseRoomFor(n);
    EXPECT_EQ(4u, pool.blockCount()) << "room given back that nobody kept changes nothing";
    for (void* p : objects)
        pool.give(p);
    EXPECT_EQ(1u, pool.blockCount());
}
