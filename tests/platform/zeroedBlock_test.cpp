#include "platform/zeroedBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace {

constexpr size_t kib = 1024;

// Writes a pattern over the first bytes, and checks that the block keeps the pattern up to what
// it kept and holds zeros beyond, however it went between heap and pages.
TEST(zeroedBlock, KeepsItsBytesAndGrowsWithZeros)
{
    struct row {
        const char* name;
        std::vector<size_t> sizes; // resized in turn, the pattern written over each whole
    } rows[] = {
        {"on the heap", {16, 100, 3, 64 * kib}},
        {"from the heap into pages", {1000, zeroedBlock::mappedFrom + 5}},
        {"pages that double", {zeroedBlock::mappedFrom, 2 * zeroedBlock::mappedFrom, 4 * zeroedBlock::mappedFrom + 3}},
        {"pages that shrink within a page, then grow",
         {zeroedBlock::mappedFrom + 4000, zeroedBlock::mappedFrom + 10, zeroedBlock::mappedFrom + 8000}},
        {"pages that shrink by pages, then grow",
         {8 * zeroedBlock::mappedFrom, zeroedBlock::mappedFrom + 1, 9 * zeroedBlock::mappedFrom}},
        {"pages that shrink below the heap's size", {zeroedBlock::mappedFrom * 2, 100, 200}},
        {"emptied and grown again", {zeroedBlock::mappedFrom * 2, 0, 50}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zeroedBlock block;
        size_t written = 0; // the pattern's bytes that the block still holds
        for (size_t size : r.sizes) {
            ASSERT_TRUE(block.resize(size));
            ASSERT_EQ(size, block.size());
            const auto* bytes = static_cast<const unsigned char*>(block.data());
            written = std::min(written, size);
            for (size_t i = 0; i < size; ++i) {
                const unsigned char expected = i < written ? static_cast<unsigned char>(i * 7 + 1) : 0;
                ASSERT_EQ(expected, bytes[i]) << "at " << i << " of " << size;
            }
            auto* out = static_cast<unsigned char*>(block.data());
            for (size_t i = 0; i < size; ++i)
                out[i] = static_cast<unsigned char>(i * 7 + 1);
            written = size;
        }
    }
}

TEST(zeroedBlock, CostsWhatItTakesFromTheSystem)
{
    zeroedBlock block;
    EXPECT_EQ(0, block.cost());
    ASSERT_TRUE(block.resize(100));
    EXPECT_EQ(heapBlockCost(100), block.cost());
    // A heap block is copied into its pages: both at once.
    EXPECT_EQ(heapBlockCost(100) + int64_t{512 * 1024}, block.resizingCost(512 * kib - 10));
    ASSERT_TRUE(block.resize(512 * kib - 10));
    EXPECT_EQ(int64_t{512 * 1024}, block.cost()) << "whole pages";
    // Pages move: the larger of the two.
    EXPECT_EQ(int64_t{1024 * 1024}, block.resizingCost(1024 * kib));
    EXPECT_EQ(int64_t{512 * 1024}, block.resizingCost(300 * kib));
}

TEST(heapBlockCost, CountsTheAllocatorsRoundingAndPages)
{
    struct row {
        int64_t bytes;
        int64_t cost;
    } rows[] = {
        {0, 0},
        {1, 32},
        {24, 32},
        {25, 48},
        {1000, 1008},
        {128 * 1024 - 1, 128 * 1024 + 16},
        {128 * 1024, 132 * 1024},
        {1 << 20, (1 << 20) + 4096},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.cost, heapBlockCost(r.bytes)) << r.bytes;
}

}
