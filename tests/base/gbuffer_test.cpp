/*
 * Checks a byte buffer of fixed capacity that drops its oldest bytes when more arrive than fit.
 * The content is read back as one contiguous run after appending, after replacing it, and after
 * handing it from one buffer to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gbuffer.h"

namespace {
std::string content(const gbuffer& b) { return std::string(b.data(), static_cast<size_t>(b.length())); }

void append(gbuffer& b, const std::string& bytes) { b.append(bytes.data(), static_cast<int32_t>(bytes.size())); }
}

TEST(gbuffer, KeepsTheNewestBytes)
{
    struct row {
        const char* name;
        std::vector<std::string> appends;
        std::string expected;
    } rows[] = {
        {"the oldest bytes make room", {"AB", "CDE"}, "BCDE"},
        {"more than fit at once", {"XY", "ABCDEF"}, "CDEF"},
        {"exactly full", {"AB", "CD"}, "ABCD"},
        {"nothing added", {"AB", ""}, "AB"},
        {"one at a time", {"A", "B", "C", "D", "E", "F"}, "CDEF"},
    };
    // With room for 4, AB and CDE make five bytes, so A goes and BCDE stays.
    for (const row& r : rows) {
        gbuffer b(4);
        for (const std::string& a : r.appends)
            append(b, a);
        EXPECT_EQ(r.expected, content(b)) << r.name;
        EXPECT_EQ(4, b.capacity()) << r.name;
    }

    gbuffer b(4);
    append(b, "AB");
    const char* block = b.data();
    append(b, "CD");
    EXPECT_EQ(block, b.data()) << "bytes that fit stay in the same block";

    gbuffer none(0);
    append(none, "AB");
    EXPECT_EQ(0, none.length());
}

TEST(gbuffer, AssignTailAndTakeFrom)
{
    gbuffer b(4);
    append(b, "AB");
    // The old AB is replaced, not pushed along, and of the six new bytes the last four stay.
    b.assignTail("123456", 6);
    EXPECT_EQ("3456", content(b));
    b.assignTail("xy", 2);
    EXPECT_EQ("xy", content(b));
    b.assignTail(nullptr, 0);
    EXPECT_EQ(0, b.length());

    gbuffer collector(3);
    append(collector, "abc");
    gbuffer handed(8);
    // handed exchanges its capacity of 8 for the collector's 3, while the collector ends empty and
    // keeps its capacity.
    handed.takeFrom(collector);
    EXPECT_EQ("abc", content(handed));
    EXPECT_EQ(3, handed.capacity());
    EXPECT_EQ(0, collector.length());
    EXPECT_EQ(3, collector.capacity());
    append(collector, "XYZ");
    EXPECT_EQ("abc", content(handed)) << "the other collects into a block of its own";
    EXPECT_EQ("XYZ", content(collector));
}
