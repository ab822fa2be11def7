/*
 * Feeds short texts to the parsers and setters of colours, bit masks, fill characters, value texts
 * and rotate parameters, then checks the result code and the fields left behind, for refused text
 * as well. A parse returns 0 for refused text, 1 when the text ends with the value and 2 when a
 * comma and more text follow, with next then at that rest. The rotateParam tests share a fixture:
 * its parameter list collects the names that parsing meets, its value table supplies their
 * numbers, and the global undefinedReferenceCount has to be zeroed before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/gbitField.h"
#include "definition/gcolor.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gfillCharacter.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "stationobjects/grotateParam.h"
#include "definition/gvalueStrings.h"
#include "base/gbyteStream.h"
#include "definition/gtypedValue.h"

namespace {

TEST(gcolor, ParsesThreeHexadecimalPairs)
{
    struct row {
        const char* text;
        int result;
        std::string rest;
    } rows[] = {
        {"ff-00-7f", 1, ""},
        {"Ab-cD-09   ", 1, ""},
        {"10-20-30 , next", 2, "next"},
        {"10-20-30x", 0, ""},
        {"ff00ff", 0, ""},
        {"GG-00-00", 0, ""},
        {"12-34", 0, ""},
        {"12-34-5", 0, ""},
        {"12_34-56", 0, ""},
        {"12-34_56", 0, ""},
        {"", 0, ""},
    };
    for (const row& r : rows) {
        gcolor c;
        const char* next = nullptr;
        EXPECT_EQ(r.result, c.parse(r.text, next)) << r.text;
        // A colour that fails to parse does not count as given.
        EXPECT_EQ(r.result ? 1 : 0, c.given) << r.text;
        // A refused text may leave next null, and a std::string must not be built from null.
        if (r.result) {
            EXPECT_EQ(r.rest, std::string(next)) << r.text;
        }
    }
    gcolor c;
    const char* next = nullptr;
    c.parse("Ab-cD-09", next);
    EXPECT_EQ(0xAB, c.red);
    EXPECT_EQ(0xCD, c.green);
    EXPECT_EQ(0x09, c.blue);
}

TEST(gcolor, ShortTextIsNeverReadPastItsEnd)
{
    // Exactly sized buffers: the sanitizer reports any read beyond them.
    for (const char* text : {"1", "12", "12-", "12-3", "12-34-", "12-34-5"}) {
        std::string s(text);
        // The extra byte holds the terminating zero, which the parser may read; the byte after it
        // is outside the buffer.
        char* exact = new char[s.size() + 1];
        std::memcpy(exact, s.c_str(), s.size() + 1);
        gcolor c;
        const char* next = nullptr;
        EXPECT_EQ(0, c.parse(exact, next)) << text;
        delete[] exact;
    }
}

TEST(gcolor, StreamFormCarriesTheBytesOnlyWhenGiven)
{
    gmemoryStream stream;
    gcolor given;
    const char* next = nullptr;
    given.parse("01-02-03", next);
    gcolor absent;
    given.writeTo(stream);
    absent.writeTo(stream);
    stream.flush();
    // The given colour takes three bytes more than the absent one, so 5 in all means a one-byte
    // flag each: (1 + 3) + 1.
    EXPECT_EQ(5u, stream.size());

    gcolor a, b;
    b.red = 9;
    a.readFrom(stream);
    b.readFrom(stream);
    EXPECT_EQ(1, a.given);
    EXPECT_EQ(3, a.blue);
    EXPECT_EQ(0, b.given);
    EXPECT_EQ(9, b.red); // untouched when not given
}

TEST(gbitField, MaskAndInvert)
{
    gbitField f;
    // Refused are a zero mask, a comma with nothing after it, a third number and 4294967296, which
    // is 2^32 and one too many for 32 bits. A refused line does not count as given, so the good
    // one below is accepted and not reported as givenTwice.
    EXPECT_EQ(setter::badValue, f.setAttribute(kwMASK, gstr("0")));
    EXPECT_EQ(setter::badValue, f.setAttribute(kwMASK, gstr("12,")));
    EXPECT_EQ(setter::badValue, f.setAttribute(kwMASK, gstr("12, 4, 1")));
    EXPECT_EQ(setter::badValue, f.setAttribute(kwMASK, gstr("4294967296")));
    EXPECT_EQ(0u, f.mask);
    EXPECT_EQ(setter::accepted, f.setAttribute(kwMASK, gstr("12, 4")));
    EXPECT_EQ(12u, f.mask);
    EXPECT_EQ(4u, f.compare);
    EXPECT_EQ(setter::givenTwice, f.setAttribute(kwMASK, gstr("4")));

    gbitField g;
    EXPECT_EQ(setter::accepted, g.setAttribute(kwMASK, gstr("4294967295")));
    EXPECT_EQ(0xFFFFFFFFu, g.mask);
    EXPECT_EQ(0u, g.compare);

    EXPECT_EQ(setter::badValue, f.setAttribute(kwINVERT, gstr("MAYBE")));
    EXPECT_EQ(setter::accepted, f.setAttribute(kwINVERT, gstr("NO")));
    EXPECT_EQ(gyesNo::no, f.invert);
    EXPECT_EQ(setter::givenTwice, f.setAttribute(kwINVERT, gstr("YES")));
    EXPECT_EQ(setter::unknown, f.setAttribute(kwTITLE, gstr("x")));
}

TEST(gfillCharacter, OneByteOrNone)
{
    // The state tells a zero character from no character: a quoted \x00 gives state 1 and
    // character 0, while none gives state 255 and character 0. State 0 means that nothing was
    // accepted. Quotes also let a comma be the character, as in the second row, where the comma
    // after the quotes is the separator.
    struct row {
        const char* text;
        bool noneAllowed;
        int result;
        uint8_t state;
        uint8_t character;
    } rows[] = {
        {"*", false, 1, 1, '*'},  {" \",\" , 5", false, 2, 1, ','}, {"\"\\x00\"", false, 1, 1, 0}, {"none", true, 1, 255, 0},
        {"NONE", false, 0, 0, 0}, {"ab", false, 0, 0, 0},           {"ab", true, 0, 0, 0},         {"\"", false, 0, 0, 0},
    };
    for (const row& r : rows) {
        gfillCharacter f;
        const char* next = nullptr;
        EXPECT_EQ(r.result, f.parse(r.text, next, r.noneAllowed)) << r.text;
        EXPECT_EQ(r.state, f.state) << r.text;
        EXPECT_EQ(r.character, f.character) << r.text;
    }
}

TEST(gvalueStrings, ValueAndDefaultTexts)
{
    gvalueStrings v;
    EXPECT_EQ(0, v.isComplete());
    EXPECT_EQ(setter::accepted, v.setAttribute(kwVALUE_STRING, gstr("3, \"trois, 3\"")));
    EXPECT_EQ(setter::accepted, v.setAttribute(kwVALUE_STRING, gstr("0, \"\"")));
    EXPECT_EQ(setter::givenTwice, v.setAttribute(kwVALUE_STRING, gstr("3, encore")));
    // A line needs exactly one text after its number. A text with a comma in it has to be quoted,
    // as for 3 above, or it counts as two.
    EXPECT_EQ(setter::badValue, v.setAttribute(kwVALUE_STRING, gstr("4")));
    EXPECT_EQ(setter::badValue, v.setAttribute(kwVALUE_STRING, gstr("4, a, b")));
    EXPECT_EQ(nullptr, v.valueTexts.find(4)); // a refused line leaves nothing behind
    EXPECT_EQ(setter::badValue, v.setAttribute(kwDEFAULT_STRING, gstr("\"\"")));
    EXPECT_EQ(setter::unknown, v.setAttribute(kwTITLE, gstr("x")));
    EXPECT_EQ(1, v.isComplete());

    gstr out;
    v.getString(out, 3);
    EXPECT_EQ(0, out.compare(gstr("trois, 3")));
    // An empty text given for a value is still a text: the result has length 0 but is not null.
    v.getString(out, 0);
    EXPECT_FALSE(out.isNull());
    EXPECT_EQ(0, out.length);
    v.setDefaults();
    v.getString(out, 7);
    EXPECT_FALSE(out.isNull());
    EXPECT_EQ(0, out.length);

    gvalueStrings w;
    EXPECT_EQ(setter::accepted, w.setAttribute(kwDEFAULT_STRING, gstr("inconnu")));
    EXPECT_EQ(setter::givenTwice, w.setAttribute(kwDEFAULT_STRING, gstr("autre")));
    w.getString(out, 1);
    EXPECT_EQ(0, out.compare(gstr("inconnu")));
    gstr* added = w.addString(1);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(nullptr, w.addString(1));
}

class rotateParam : public ::testing::Test {
protected:
    gparameterDeclarationList list;
    gtypedValueTable values;
    void SetUp() override { undefinedReferenceCount = 0; }
    void setP(uint32_t p, valueKind kind = valueKind::digital)
    {
        int32_t count = 0;
        // Finds P's entry or creates it, so a later call within a test replaces the earlier value.
        gtypedValue* v = values.crossReferenceElement(gstr("P"), count);
        v->kind = kind;
        v->integer = p;
    }
    int32_t evaluate(const char* text, int expectedResult = 1)
    {
        grotateParam r;
        const char* next = nullptr;
        EXPECT_EQ(expectedResult, r.parse(list, text, next)) << text;
        return r.value(values);
    }
};

TEST_F(rotateParam, OffsetFactorBaseAndRange)
{
    setP(5);
    // The result is (value + offset) * factor + base: (5 + 1) * 2 = 12, and 15 with base 3. The
    // last two numbers are an inclusive range for the value: 5 lies outside 10 to 20 and gives 0,
    // but inside 5 to 5.
    EXPECT_EQ(12, evaluate("P, 1, 2"));
    EXPECT_EQ(15, evaluate("P, 1, 2, 3"));
    EXPECT_EQ(0, evaluate("P, 0, 1, 0, 10, 20"));
    EXPECT_EQ(5, evaluate("P, 0, 1, 0, 5, 5"));
    EXPECT_EQ(7, evaluate("P, -6, -7"));
    EXPECT_EQ(-8, evaluate("P, -6, 8"));
    // Six lines have named P by now, yet they share one declaration and count as one undefined
    // reference.
    gparameterDeclaration* d = list.findElement(gstr("P"));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(valueKind::digital, d->type);
    EXPECT_EQ(gparameterDeclaration::templateParameter, d->kind);
    EXPECT_EQ(1, undefinedReferenceCount); // named, to be declared by the template
}

TEST_F(rotateParam, WrapsAroundAs32BitTwosComplement)
{
    setP(0xFFFFFFFF); // a "negative" value is inside the default range
    EXPECT_EQ(0, evaluate("P, 1, 1"));
    // The expected numbers are the low 32 bits of the exact result, read as signed: 0x7FFFFFFF * 2
    // is 0xFFFFFFFE, or -2, and 2 * 2^30 is 2^31, or INT32_MIN.
    setP(0x7FFFFFFF);
    EXPECT_EQ(INT32_MIN, evaluate("P, 1, 1"));
    EXPECT_EQ(-2, evaluate("P, 0, 2"));
    setP(2);
    EXPECT_EQ(INT32_MIN, evaluate("P, 0, 1073741824"));
}

TEST_F(rotateParam, AbsentOrNonDigitalValueCountsAsZero)
{
    // P has no value yet, so the result is (0 + 1) * 2 + 1 = 3; the bistate 9 below gives the
    // same.
    EXPECT_EQ(3, evaluate("P, 1, 2, 1"));
    setP(9, valueKind::bistate);
    EXPECT_EQ(3, evaluate("P, 1, 2, 1"));
}

TEST_F(rotateParam, BadLines)
{
    // In order: range upside down, upper limit missing, factor missing, offset missing too, no
    // name, offset not a number, negative limit, factor above INT32_MAX, limit above 32 bits.
    for (const char* text : {"P, 0, 1, 0, 20, 10", "P, 0, 1, 0, 10", "P, 0", "P", ", 0, 1", "P, x, 1", "P, 0, 1, 0, -1, 5",
                             "P, 0, 2147483648", "P, 0, 1, 0, 1, 4294967296"}) {
        grotateParam r;
        const char* next = nullptr;
        EXPECT_EQ(0, r.parse(list, text, next)) << text;
        EXPECT_EQ(nullptr, r.parameter) << text;
    }
    // P is well formed in most of these lines, but a name is declared only if its whole line is
    // accepted.
    EXPECT_EQ(0, list.countEntries());
    grotateParam r;
    const char* next = nullptr;
    EXPECT_EQ(2, r.parse(list, "P, 1, 2, 3, 4, 5, rest", next));
    EXPECT_STREQ("rest", next);
}

TEST_F(rotateParam, AParameterOfAnotherTypeIsRefused)
{
    EXPECT_EQ(setter::accepted, list.parseNewEntry(gstr("S, STRING"), 1, 0));
    grotateParam r;
    const char* next = nullptr;
    EXPECT_EQ(0, r.parse(list, "S, 1, 2", next));
}

}
