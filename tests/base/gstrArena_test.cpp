#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/gbyteStream.h"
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

// A linked station's texts are read from its image straight into its arena: they must read as
// gstr::readFrom reads them, null and empty apart, whether an arena is in use or not, and a
// string that takes one over shows the arena's bytes without a copy.
TEST(gstrArena, TextsReadIntoTheArenaReadAsTheirStreamForm)
{
    const gstr texts[] = {gstr(), gstr(""), gstr("Pompe de relevage"), gstr(std::string(gstr::maxStreamLength, 'x').c_str())};
    gmemoryStream stream;
    for (const gstr& t : texts)
        t.writeTo(stream);
    stream.flush();
    gstrArena arena;
    for (bool inArena : {false, true}) {
        SCOPED_TRACE(inArena);
        gmemoryStream in;
        in.setBytes(stream.bytes(), stream.size());
        std::unique_ptr<gstrArenaInUse> use = inArena ? std::make_unique<gstrArenaInUse>(arena) : nullptr;
        for (const gstr& t : texts) {
            gstr read;
            ASSERT_TRUE(readIntoArenaInUse(read, in, gbadData::throws));
            EXPECT_EQ(t.isNull(), read.isNull());
            EXPECT_EQ(0, read.compare(t));
            gstr kept;
            const char* bytes = read.data;
            kept.takeOver(read);
            EXPECT_TRUE(read.isNull());
            EXPECT_EQ(bytes, kept.data) << "taken over, not copied";
        }
        EXPECT_EQ(inArena ? 1u : 0u, arena.blockCount()) << "the texts lie in the arena";
    }
    gmemoryStream bad;
    bad.writeUInt32(0x12345678);
    bad.flush();
    gmemoryStream in;
    in.setBytes(bad.bytes(), bad.size());
    const gstrArenaInUse use(arena);
    gstr read("avant");
    EXPECT_THROW(readIntoArenaInUse(read, in, gbadData::throws), fsocketError);
}

}
