/*
 * Tests the encoders that write a script value as text for a device field. createValueEncoder
 * picks one by keyword token, setAttribute configures it up to kwEND, and encode writes into a
 * gstr. An encoder takes only the kind of value that suits it and converts nothing: a text "3" is
 * refused by a counting field, and a number by a text field. A refusal answers 0 and leaves the
 * output as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "definition/sclValue.h"
#include "stationobjects/gvalueEncoder.h"
#include "support/scriptValues.h"

namespace {

using line = std::pair<int32_t, const char*>;

// Builds a finished encoder for one row: each line has to be accepted and kwEND has to answer
// complete. Returns null, with the failure recorded, when the factory knows no such kind.
std::unique_ptr<gvalueEncoder> made(int32_t kind, const std::vector<line>& lines)
{
    std::unique_ptr<gvalueEncoder> e(createValueEncoder(kind));
    EXPECT_NE(nullptr, e);
    if (!e)
        return e;
    for (const line& l : lines)
        EXPECT_EQ(setter::accepted, e->setAttribute(l.first, gstr(l.second))) << l.second;
    EXPECT_EQ(setter::complete, e->setAttribute(kwEND, gstr("")));
    return e;
}

TEST(valueEncoders, EachKindWritesOnlyItsValues)
{
    // The second symbol is the minus sign and DECIMALS asks for one digit behind a point, so
    // -12.34 is written as -12.3.
    const std::vector<line> analog = {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "NONE, -, NONE"}, {kwDECIMALS, "1, ."}};
    const std::vector<line> bistate = {{kwON_STRING, "MARCHE"}, {kwOFF_STRING, "ARRET"}};
    // ON_STRING alone is enough for kwEND. False then succeeds with an empty text, which differs
    // from a refusal that would leave "avant".
    const std::vector<line> onlyOn = {{kwON_STRING, "MARCHE"}};
    // A number is rounded to a whole one before it is written: 2.5 becomes 3 and, filled to three
    // places with 0, "003". 4294967295.5 would round to 4294967296, one more than 32 bits hold,
    // and is refused.
    const std::vector<line> digital = {{kwTYPE, "DECIMAL"}, {kwWIDTH, "3, RIGHT, 0"}};
    // The lookup also uses the rounded number, so 2.5 finds the text of 3. 4 has no text of its
    // own and takes DEFAULT_STRING.
    const std::vector<line> strings = {{kwVALUE_STRING, "3, trois"}, {kwDEFAULT_STRING, "autre"}};
    // The side decides both where the fill goes and which end survives a cut: RIGHT makes "**ab"
    // and keeps "cdef" of "abcdef", while LEFT fills behind the text and keeps its first
    // characters.
    const std::vector<line> right = {{kwWIDTH, "4, RIGHT, *"}};
    // REPLACEMENT takes the place of control characters, so the tab and the byte 01 become "?".
    // Without that line, as in the row with no width, a tab passes unchanged.
    const std::vector<line> left = {{kwWIDTH, "4, LEFT, _"}, {kwREPLACEMENT, "?"}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct row {
        const char* name;
        int32_t kind;
        std::vector<line> lines;
        sclValue value;
        int result;
        std::string out; // "avant" when left as it was
    } rows[] = {
        {"a number", kwANALOG_NUMBER, analog, number(-12.34), 1, "-12.3"},
        {"a text given to a number field", kwANALOG_NUMBER, analog, text("1"), 0, "avant"},
        {"not a number", kwANALOG_NUMBER, analog, number(nan), 0, "avant"},
        {"an infinity", kwANALOG_NUMBER, analog, number(-infinity), 0, "avant"},
        {"true", kwBISTATE, bistate, truth(1), 1, "MARCHE"},
        {"any true value", kwBISTATE, bistate, truth(-7), 1, "MARCHE"},
        {"false", kwBISTATE, bistate, truth(0), 1, "ARRET"},
        {"false without an OFF text", kwBISTATE, onlyOn, truth(0), 1, ""},
        {"a number given to a two-state field", kwBISTATE, bistate, number(1), 0, "avant"},
        {"half up", kwDIGITAL_NUMBER, digital, number(2.5), 1, "003"},
        {"below a half", kwDIGITAL_NUMBER, digital, number(41.49), 1, "041"},
        {"a negative number", kwDIGITAL_NUMBER, digital, number(-3), 0, "avant"},
        {"beyond 32 bits", kwDIGITAL_NUMBER, digital, number(4294967295.5), 0, "avant"},
        {"not a number, counted", kwDIGITAL_NUMBER, digital, number(nan), 0, "avant"},
        {"a text given to a counting field", kwDIGITAL_NUMBER, digital, text("3"), 0, "avant"},
        {"the text of 2.5", kwDIGITAL_STRINGS, strings, number(2.5), 1, "trois"},
        {"a number without a text", kwDIGITAL_STRINGS, strings, number(4), 1, "autre"},
        {"a truth value given to value texts", kwDIGITAL_STRINGS, strings, truth(1), 0, "avant"},
        {"filled before", kwSTRING, right, text("ab"), 1, "**ab"},
        {"cut to its last characters", kwSTRING, right, text("abcdef"), 1, "cdef"},
        {"filled after", kwSTRING, left, text("ab"), 1, "ab__"},
        {"cut to its first characters, replaced", kwSTRING, left, text("a\tb\x01z"), 1, "a?b?"},
        {"no width", kwSTRING, {}, text("a\tb"), 1, "a\tb"},
        {"a number given to a text field", kwSTRING, right, number(12), 0, "avant"},
        {"a truth value given to a text field", kwSTRING, right, truth(1), 0, "avant"},
    };
    for (const row& r : rows) {
        std::unique_ptr<gvalueEncoder> e = made(r.kind, r.lines);
        ASSERT_NE(nullptr, e) << r.name;
        gstr out("avant");
        EXPECT_EQ(r.result, e->encode(r.value, out)) << r.name;
        // Building the string from pointer and length compares the whole output, even if a zero
        // byte stood in it.
        EXPECT_EQ(r.out, std::string(out.c_str(), static_cast<size_t>(out.length))) << r.name;
    }
}

TEST(valueEncoders, KindsAndTheirLines)
{
    // kwVALUE_STRING is a line inside an encoder and not a kind of encoder, so the factory gives
    // null for it.
    for (int32_t kind : {kwPATTERN, kwVALUE_STRING, kwFONT})
        EXPECT_EQ(nullptr, createValueEncoder(kind));
    struct row {
        const char* name;
        int32_t kind;
        // These lines only prepare the encoder and must be accepted; the answer under test is the
        // one to last.
        std::vector<line> before;
        // REPLACEMENT wants exactly one character that is not a control character. A blank
        // qualifies, while a tab or "ab" does not.
        line last;
        int result;
    } rows[] = {
        {"a control character", kwSTRING, {}, {kwREPLACEMENT, "\"\t\""}, setter::badValue},
        {"two characters", kwSTRING, {}, {kwREPLACEMENT, "ab"}, setter::badValue},
        {"REPLACEMENT twice", kwSTRING, {{kwREPLACEMENT, "?"}}, {kwREPLACEMENT, "!"}, setter::givenTwice},
        {"a blank", kwSTRING, {}, {kwREPLACEMENT, "\" \""}, setter::accepted},
        {"an empty ON text", kwBISTATE, {}, {kwON_STRING, "\"\""}, setter::badValue},
        {"OFF_STRING twice", kwBISTATE, {{kwOFF_STRING, "A"}}, {kwOFF_STRING, "B"}, setter::givenTwice},
        {"a signed type", kwDIGITAL_NUMBER, {}, {kwTYPE, "SIGNED BYTE"}, setter::badValue},
        {"no VALUE_STRING", kwDIGITAL_STRINGS, {}, {kwEND, ""}, setter::incomplete},
        {"no TYPE", kwDIGITAL_NUMBER, {}, {kwEND, ""}, setter::incomplete},
        {"a text field needs nothing", kwSTRING, {}, {kwEND, ""}, setter::complete},
        {"a keyword of no part", kwSTRING, {}, {kwON_STRING, "A"}, setter::unknown},
    };
    for (const row& r : rows) {
        std::unique_ptr<gvalueEncoder> e(createValueEncoder(r.kind));
        ASSERT_NE(nullptr, e) << r.name;
        for (const line& l : r.before)
            ASSERT_EQ(setter::accepted, e->setAttribute(l.first, gstr(l.second))) << r.name;
        EXPECT_EQ(r.result, e->setAttribute(r.last.first, gstr(r.last.second))) << r.name;
    }
}

}
