#include <gtest/gtest.h>

#include <string>

#include "base/gstrArena.h"

namespace {

// Kept texts read as before and survive every change of their string; what does not fit a block
// keeps its own bytes; the blocks go with clear.
TEST(gstrArena, KeptTextsReadAsBeforeAndChangeIntoTheirOwnBytes)
{
    const std::string big(gstrArena::blockBytes, 'x');
    const struct {
        const char* name;
        gstr text;
        bool kept;
    } rows[] = {
        {"null", gstr(), false},
        {"empty", gstr(""), true},
        {"short", gstr("En marche"), true},
        {"with a NUL", gstr("a\0b", 3), true},
        {"a block less its NUL", gstr(big.data(), static_cast<int32_t>(big.size() - 1)), true},
        {"a whole block", gstr(big.data(), static_cast<int32_t>(big.size())), false},
    };
    gstrArena arena;
    for (const auto& row : rows) {
        gstr s = row.text;
        const char* ownBytes = s.data;
        arena.keep(s);
        EXPECT_EQ(row.text.isNull(), s.isNull()) << row.name;
        EXPECT_EQ(0, s.compare(row.text)) << row.name;
        EXPECT_EQ(row.kept, !s.isNull() && s.data != ownBytes) << row.name;
        if (!s.isNull()) {
            EXPECT_EQ(0, s.data[s.length]) << row.name;
        }
        gstr copy = s;
        s.append("!", 1);
        EXPECT_EQ(0, copy.compare(row.text)) << row.name;
        EXPECT_EQ(row.text.length + 1, s.length) << row.name;
    }
    // The first text opened a block; the one of a block less its NUL, a second.
    EXPECT_EQ(2u, arena.blockCount());
    arena.clear();
    EXPECT_EQ(0u, arena.blockCount());
}

TEST(gstrArena, OnlyTheArenaInUseOnThisThreadKeepsTexts)
{
    gstrArena outer, inner;
    gstr a("a"), b("b"), c("c");
    keepInArenaInUse(a);
    EXPECT_EQ(0u, outer.blockCount() + inner.blockCount());
    {
        const gstrArenaInUse first(outer);
        {
            const gstrArenaInUse second(inner);
            keepInArenaInUse(b);
        }
        keepInArenaInUse(c);
    }
    EXPECT_EQ(1u, outer.blockCount());
    EXPECT_EQ(1u, inner.blockCount());
    EXPECT_EQ(0, b.compare(gstr("b")));
    EXPECT_EQ(0, c.compare(gstr("c")));
}

}
