/*
 * Exercises a search made of a PATTERN with an optional PREFIX and SUFFIX. extract gets a cursor
 * and the count of bytes available, and it matches at the cursor only. On success it hands out the
 * part between prefix and suffix and moves the cursor past the suffix as well. On failure it
 * answers 0 and leaves the cursor and the output as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gpatternSearch.h"

namespace {

TEST(gpatternSearch, ExtractsBetweenPrefixAndSuffix)
{
    gpatternSearch s;
    EXPECT_EQ(setter::accepted, s.setAttribute(kwPREFIX, gstr("<")));
    EXPECT_EQ(setter::accepted, s.setAttribute(kwPATTERN, gstr("#+")));
    EXPECT_EQ(setter::accepted, s.setAttribute(kwSUFFIX, gstr(">")));

    const char* bytes = "<123>rest";
    const char* position = bytes;
    gstr out;
    EXPECT_EQ(1, s.extract(position, 9, out));
    EXPECT_EQ(0, out.compare(gstr("123")));
    // Five bytes are consumed, "<", three digits and ">", though only the digits are handed out.
    EXPECT_EQ(bytes + 5, position);

    // Anchored: one position later nothing matches, and nothing moves.
    const char* later = " <123>";
    position = later;
    out = "kept";
    EXPECT_EQ(0, s.extract(position, 6, out));
    EXPECT_EQ(later, position);
    EXPECT_EQ(0, out.compare(gstr("kept")));
}

TEST(gpatternSearch, WithoutSuffixTheLastRepeatTakesAll)
{
    gpatternSearch s;
    EXPECT_EQ(setter::accepted, s.setAttribute(kwPATTERN, gstr("#+")));
    const char* bytes = "12345x";
    const char* position = bytes;
    gstr out;
    EXPECT_EQ(1, s.extract(position, 6, out));
    // No suffix stops the pattern, so the repeat runs on to the first byte that is not a digit.
    EXPECT_EQ(0, out.compare(gstr("12345")));
    EXPECT_EQ('x', *position);
}

TEST(gpatternSearch, TheAvailableCountBoundsTheSearch)
{
    gpatternSearch s;
    s.setAttribute(kwPATTERN, gstr("#+"));
    s.setAttribute(kwSUFFIX, gstr(";"));
    const char* bytes = "12;";
    const char* position = bytes;
    gstr out;
    EXPECT_EQ(0, s.extract(position, 2, out)); // the ";" lies beyond what is available
    // A negative or zero count is answered as no match. The cursor is still at the start after
    // these tries, so the call with all three bytes can succeed.
    EXPECT_EQ(0, s.extract(position, -1, out));
    EXPECT_EQ(0, s.extract(position, 0, out));
    EXPECT_EQ(bytes, position);
    EXPECT_EQ(1, s.extract(position, 3, out));
    EXPECT_EQ(0, out.compare(gstr("12")));
}

TEST(gpatternSearch, KeywordsOnceAndOneItemEach)
{
    gpatternSearch s;
    // Neither refused line counts as given, so the third PATTERN line is the first one accepted.
    EXPECT_EQ(setter::badValue, s.setAttribute(kwPATTERN, gstr("a, b")));
    EXPECT_EQ(setter::badValue, s.setAttribute(kwPATTERN, gstr("(a")));
    EXPECT_EQ(setter::accepted, s.setAttribute(kwPATTERN, gstr("a")));
    EXPECT_EQ(setter::givenTwice, s.setAttribute(kwPATTERN, gstr("b")));
    EXPECT_EQ(setter::unknown, s.setAttribute(kwTITLE, gstr("x")));
    gpatternSearch none;
    const char* position = "a";
    gstr out;
    EXPECT_EQ(0, none.extract(position, 1, out)); // no PATTERN given
}

}
