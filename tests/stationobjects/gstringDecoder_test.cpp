/*
 * Tests a decoder that cuts a text out of a longer one and stores it in an sclValue. Its attribute
 * lines come first and end with kwEND, which answers complete or incomplete. An optional position
 * chains the calls: decode begins at that offset and replaces it with the offset behind the match,
 * or with gdecoder::notFound. The value becomes a string in either case.
 */
#include <gtest/gtest.h>

#include <string>

#include "definition/gkeywordTokens.h"
#include "definition/sclValue.h"
#include "stationobjects/gstringDecoder.h"

namespace {

// Numbers, each between "=" and ";".
class stringDecoder : public ::testing::Test {
protected:
    gstringDecoder decoder;

    void SetUp() override
    {
        ASSERT_EQ(setter::accepted, decoder.setAttribute(kwPREFIX, gstr("=")));
        ASSERT_EQ(setter::accepted, decoder.setAttribute(kwPATTERN, gstr("#*")));
        ASSERT_EQ(setter::accepted, decoder.setAttribute(kwSUFFIX, gstr("\";\"")));
        ASSERT_EQ(setter::complete, decoder.setAttribute(kwEND, gstr("")));
    }

    // Starts from a number, so a decoder that left the value untouched would be noticed. The text
    // has to be non-null even when nothing was found.
    std::string decode(const std::string& text, uint32_t* position)
    {
        sclValue value;
        value.setNumber(42);
        decoder.decode(text.data(), static_cast<uint32_t>(text.size()), value, position);
        EXPECT_EQ(sclValue::stringKind, value.kind);
        EXPECT_FALSE(value.text.isNull());
        return std::string(value.text.c_str(), static_cast<size_t>(value.text.length));
    }
};

TEST_F(stringDecoder, PositionsAdvanceAcrossMatches)
{
    const std::string text = "=12;=345;=;x";
    uint32_t position = 0;
    EXPECT_EQ("12", decode(text, &position));
    // Offset 4 lies behind "=12;", where the next call begins. The following matches take five and
    // two bytes, giving 9 and 11.
    EXPECT_EQ(4u, position);
    EXPECT_EQ("345", decode(text, &position));
    EXPECT_EQ(9u, position);
    EXPECT_EQ("", decode(text, &position)) << "an empty number";
    EXPECT_EQ(11u, position);
    // An empty number and a failed search both give the empty text; the position alone tells them
    // apart.
    EXPECT_EQ("", decode(text, &position));
    EXPECT_EQ(gdecoder::notFound, position);

    EXPECT_EQ("12", decode(text, nullptr)) << "without a position the whole text, from its start";
}

TEST(gstringDecoder, PositionsAtAndBeyondTheEnd)
{
    // A pattern that also matches no byte at all.
    gstringDecoder digits;
    ASSERT_EQ(setter::accepted, digits.setAttribute(kwPATTERN, gstr("#*")));
    ASSERT_EQ(setter::complete, digits.setAttribute(kwEND, gstr("")));
    const std::string text = "12";
    struct row {
        uint32_t position;
        int found;
        uint32_t after;
    } rows[] = {
        {0, 1, 2},
        {2, 1, 2}, // the empty text at the end is searched, and matches
        {3, 0, gdecoder::notFound},
        {0xFFFFFFF0u, 0, gdecoder::notFound},
    };
    // The length itself is still a valid place to begin: for "12" position 2 succeeds and 3 fails.
    for (const row& r : rows) {
        sclValue value;
        uint32_t position = r.position;
        EXPECT_EQ(r.found, digits.decode(text.data(), 2, value, &position)) << r.position;
        EXPECT_EQ(r.after, position) << r.position;
        EXPECT_EQ(sclValue::stringKind, value.kind);
    }
}

TEST(gstringDecoder, Lines)
{
    gstringDecoder noPattern;
    EXPECT_EQ(setter::accepted, noPattern.setAttribute(kwPREFIX, gstr("<")));
    EXPECT_EQ(setter::givenTwice, noPattern.setAttribute(kwPREFIX, gstr("<")));
    EXPECT_EQ(setter::badValue, noPattern.setAttribute(kwSUFFIX, gstr(">, >")));
    EXPECT_EQ(setter::accepted, noPattern.setAttribute(kwSUFFIX, gstr(">")));
    EXPECT_EQ(setter::unknown, noPattern.setAttribute(kwTYPE, gstr("DECIMAL")));
    // PREFIX and SUFFIX are not enough, since a decoder without PATTERN has nothing to extract.
    EXPECT_EQ(setter::incomplete, noPattern.setAttribute(kwEND, gstr("")));
}

}
