/*
 * Runs the decoders that turn raw text into a number through their common gdecoder interface.
 * createDecoder picks one by keyword token, setAttribute feeds it lines up to kwEND, and decode
 * then fills an sclValue and moves a position. One table covers written numbers, two-state texts,
 * raw bytes and value texts, so one rule for failure is checked for them all: the value becomes
 * the number 0 and the position gdecoder::notFound.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "definition/sclValue.h"
#include "stationobjects/gdecoder.h"

namespace {

using line = std::pair<int32_t, const char*>;

// Builds a finished decoder for one table row. The unique_ptr takes over what the factory returns;
// if that is null, the failure is recorded and null goes back, so the caller has to test the
// pointer before use.
std::unique_ptr<gdecoder> made(int32_t kind, const std::vector<line>& lines)
{
    std::unique_ptr<gdecoder> d(createDecoder(kind));
    EXPECT_NE(nullptr, d);
    if (!d)
        return d;
    for (const line& l : lines)
        EXPECT_EQ(setter::accepted, d->setAttribute(l.first, gstr(l.second))) << l.second;
    EXPECT_EQ(setter::complete, d->setAttribute(kwEND, gstr("")));
    return d;
}

TEST(valueDecoders, EachKindFillsAValueAndAPosition)
{
    const std::vector<line> decimal = {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}};
    const std::vector<line> bistate = {{kwON_STRING, "\"ON\""}, {kwOFF_STRING, "\"OFF\""}};
    const std::vector<line> strings = {{kwVALUE_STRING, "2, \"BAS\""}, {kwVALUE_STRING, "7, \"HAUT\""}};
    const std::vector<line> oneByte = {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}};
    const std::vector<line> fourBytes = {{kwTYPE, "MULTIBYTE_HI-LO"}, {kwWIDTH, "4"}};
    struct row {
        const char* name;
        int32_t kind;
        std::vector<line> lines;
        std::string text;
        // Both position and after count from the start of text. In "x-12.5;" the number begins at
        // 1 and has five characters, so after is 6.
        uint32_t position;
        // Held as a double so that large unsigned values survive: FF FF FF FE with the high byte
        // first is 4294967294, which a signed 32-bit integer would show as -2.
        double number;
        uint32_t after;
    } rows[] = {
        {"a written number", kwANALOG_NUMBER, decimal, "x-12.5;", 1, -12.5, 6},
        {"no number there", kwANALOG_NUMBER, decimal, "x;", 1, 0, gdecoder::notFound},
        {"the off text", kwBISTATE, bistate, "OFF", 0, 0, 3},
        {"the on text", kwBISTATE, bistate, ".ON.", 1, 1, 3},
        {"neither text", kwBISTATE, bistate, "NO", 0, 0, gdecoder::notFound},
        {"a byte of 255", kwDIGITAL_NUMBER, oneByte, "\xFF", 0, 255, 1},
        {"beyond the largest signed integer", kwDIGITAL_NUMBER, fourBytes, "\xFF\xFF\xFF\xFE", 0, 4294967294.0, 4},
        {"too few bytes left", kwDIGITAL_NUMBER, fourBytes, "\x01\x02", 0, 0, gdecoder::notFound},
        {"a value text", kwDIGITAL_STRINGS, strings, "=HAUT", 1, 7, 5},
        {"no value text", kwDIGITAL_STRINGS, strings, "=MILIEU", 1, 0, gdecoder::notFound},
        {"a position beyond the text", kwDIGITAL_STRINGS, strings, "BAS", 4, 0, gdecoder::notFound},
        {"a position at the end", kwDIGITAL_NUMBER, oneByte, "\x01", 1, 0, gdecoder::notFound},
    };
    for (const row& r : rows) {
        std::unique_ptr<gdecoder> d = made(r.kind, r.lines);
        ASSERT_NE(nullptr, d) << r.name;
        sclValue value;
        // Beginning with a string shows that decode sets the kind to number even when it finds
        // nothing.
        value.setString(gstr("avant"));
        uint32_t position = r.position;
        d->decode(r.text.data(), static_cast<uint32_t>(r.text.size()), value, &position);
        EXPECT_EQ(sclValue::numberKind, value.kindOf()) << r.name;
        EXPECT_EQ(r.number, value.number) << r.name;
        EXPECT_EQ(r.after, position) << r.name;
    }

    // Without a position the whole text is read from its start.
    std::unique_ptr<gdecoder> d = made(kwDIGITAL_STRINGS, strings);
    sclValue value;
    EXPECT_EQ(1, d->decode("BAS", 3, value, nullptr));
    EXPECT_EQ(2, value.number);
}

TEST(valueDecoders, KindsAndTheirLines)
{
    // A token that names no decoder gives null and not some default kind.
    EXPECT_EQ(nullptr, createDecoder(kwFONT));
    std::unique_ptr<gdecoder> onlyOn(createDecoder(kwBISTATE));
    EXPECT_EQ(setter::accepted, onlyOn->setAttribute(kwON_STRING, gstr("\"ON\"")));
    EXPECT_EQ(setter::incomplete, onlyOn->setAttribute(kwEND, gstr(""))) << "no OFF_STRING";
    std::unique_ptr<gdecoder> noStrings(createDecoder(kwDIGITAL_STRINGS));
    EXPECT_EQ(setter::incomplete, noStrings->setAttribute(kwEND, gstr("")));
    std::unique_ptr<gdecoder> signedNumber(createDecoder(kwDIGITAL_NUMBER));
    // A digital number is unsigned, so a signed type is refused as soon as its line is read.
    EXPECT_EQ(setter::badValue, signedNumber->setAttribute(kwTYPE, gstr("SIGNED BYTE")));
    EXPECT_EQ(setter::unknown, signedNumber->setAttribute(kwON_STRING, gstr("\"ON\"")));
    std::unique_ptr<gdecoder> text(createDecoder(kwDIGITAL_NUMBER));
    EXPECT_EQ(setter::accepted, text->setAttribute(kwTYPE, gstr("DECIMAL")));
    EXPECT_EQ(setter::complete, text->setAttribute(kwEND, gstr(""))) << "an unset width reads as many digits as stand";
    sclValue value;
    uint32_t position = 0;
    // The ten digits are the largest unsigned 32-bit value, and the position stops on the ";" at
    // offset 10.
    text->decode("4294967295;", 11, value, &position);
    EXPECT_EQ(4294967295.0, value.number);
    EXPECT_EQ(10u, position);
}

}
