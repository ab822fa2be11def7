/*
 * Checks the caches that share pens, fonts and brushes: a key asked for twice must give the same
 * object, so the tests compare pointers rather than contents. The caches are reached through
 * static calls and outlive a single test, so a count is meaningful only against one taken earlier
 * in the same test.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "screens/gfontCache.h"
#include "screens/gpenCache.h"

TEST(gpenCache, OneKeyOnePenWithTheScaledDashes)
{
    const gpenObject* a = gpenCache::getPen(gpenCache::centerLine, 2, rgbColour(1, 2, 3));
    EXPECT_EQ(a, gpenCache::getPen(gpenCache::centerLine, 2, rgbColour(1, 2, 3)));
    EXPECT_NE(a, gpenCache::getPen(gpenCache::centerLine, 3, rgbColour(1, 2, 3)));
    EXPECT_EQ(gpenStyle::userStyle, a->style);
    EXPECT_EQ((std::vector<uint32_t>{13, 5, 1, 5}), a->dashes);
    EXPECT_TRUE(a->geometric);

    EXPECT_EQ((std::vector<uint32_t>{1, 7}), gpenCache::getPen(gpenCache::dotted, 3, 0)->dashes);
    EXPECT_EQ((std::vector<uint32_t>{5, 5}), gpenCache::getPen(gpenCache::dashed, 1, 0)->dashes);
    EXPECT_EQ(gpenStyle::solid, gpenCache::getPen(gpenCache::solid, 0, 0)->style);
    // A style index that no line style gives draws solid rather than reading past the table.
    EXPECT_EQ(gpenStyle::solid, gpenCache::getPen(7, 1, 0)->style);
}

TEST(gpenCache, BucketsFollowTheXorOfTheKeyWords)
{
    using cache = ggdiObjectCache<gpenCache::key, gpenObject>;
    // The key words are XORed into 0xAAAAAAAA and the remainder by 11 is the bucket: the zero key
    // lands in 2, the key below in 1. XOR ignores the order of the words, so different keys can
    // share a bucket.
    EXPECT_EQ(0xAAAAAAAAu % 11, cache::bucketOf({0, 0, 0}));
    EXPECT_EQ((0xAAAAAAAAu ^ 3u ^ 2u ^ 0x00FF00u) % 11, cache::bucketOf({3, 2, 0x00FF00}));
}

TEST(gfontCache, FamiliesAreToldApartByIdentity)
{
    // Only the addresses of these two matter. The face name is the same in each request, so the
    // family pointer alone separates the fonts.
    int familyA = 0, familyB = 0;
    const gfontObject* a = gfontCache::getFont(12, 700, 1, &familyA, "DejaVu Sans");
    EXPECT_EQ(a, gfontCache::getFont(12, 700, 1, &familyA, "DejaVu Sans"));
    EXPECT_NE(a, gfontCache::getFont(12, 700, 1, &familyB, "DejaVu Sans"));
    EXPECT_EQ(12, a->height);
    EXPECT_EQ(700, a->weight);
    EXPECT_TRUE(a->italic);
    EXPECT_EQ("DejaVu Sans", a->face);
    // A negative height (the character height) stays negative.
    EXPECT_EQ(-11, gfontCache::getFont(static_cast<uint32_t>(-11), 400, 0, &familyA, "x")->height);
}

TEST(gbrushCache, OneBrushPerColour)
{
    const gbrushObject* red = gbrushCache::getBrush(rgbColour(255, 0, 0));
    EXPECT_EQ(red, gbrushCache::getBrush(rgbColour(255, 0, 0)));
    EXPECT_NE(red, gbrushCache::getBrush(rgbColour(0, 255, 0)));
    EXPECT_EQ(gbrushKind::solid, red->kind);
}

TEST(gpenCache, ThreadsAskingAtOnceShareOnePenPerKey)
{
    // Earlier tests may have left pens in the cache, so only the growth is checked. Widths from
    // 1000 up keep these keys apart from the ones used above.
    size_t before = gpenCache::size();
    std::vector<std::thread> threads;
    // Each thread writes its own stretch of 200 slots, so the vector itself needs no lock.
    std::vector<const gpenObject*> seen(8 * 200);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &seen] {
            for (uint32_t k = 0; k < 200; ++k)
                seen[t * 200 + k] = gpenCache::getPen(gpenCache::dashed, 1000 + k, rgbColour(9, 9, 9));
        });
    for (auto& th : threads)
        th.join();
    // Eight threads asked for the same 200 keys; a pen made twice in a race would push the count
    // above this.
    EXPECT_EQ(before + 200, gpenCache::size());
    for (int t = 1; t < 8; ++t)
        for (uint32_t k = 0; k < 200; ++k)
            ASSERT_EQ(seen[k], seen[t * 200 + k]);
}
