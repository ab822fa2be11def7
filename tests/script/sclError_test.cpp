/*
 * Checks what a user reads about a script error: the complete French message built around a
 * program's name, and the English text that belongs to each error number.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/sclError.h"

TEST(sclError, ReportNamesTheProgramAndTheErrorText)
{
    // The escapes are the Latin-1 bytes of the guillemets and no-break spaces. The name can
    // directly follow \xa0 because T is no hexadecimal digit; a name beginning with A to F would
    // be swallowed by the escape.
    EXPECT_EQ(std::string("Il y a eu l'erreur suivante dans le programme SCL \xab\xa0TEST\xa0\xbb\xa0:\n\n\tDivision by zero"),
              scriptErrorMessage(gstr("TEST"), sclError::divisionByZero).c_str());
}

TEST(sclError, EveryNumberHasItsText)
{
    // The last two rows lie just outside the valid numbers, on either side, and expect an empty
    // text instead of a failure.
    struct {
        int32_t number;
        const char* text;
    } cases[] = {
        {sclError::arraySubscriptExpected, "Array subscript expected"},
        {sclError::unexpectedEndOfLine, "Unexpected end of line"},
        {sclError::misplacedLineContinuation, "Misplaced line continuation character (\"\\\")"},
        {sclError::inputNeedsLengthForNetworkConnection, "\"INPUT#\" needs length for network connection "},
        {sclError::dialogMenuHasNoItemWithThatNumber, "Dialog menu has no item with that number"},
        {sclError::illegalEscapeSequence, "Illegal escape sequence"},
        {sclError::illegalHexadecimalString, "Illegal hexadecimal string"},
        {sclError::badRegularExpression, "Bad regular expression"},
        {sclError::booleanDecoderExpected, "Boolean decoder expected"},
        {sclError::nestingTooDeep, "Nesting too deep"},
        {sclError::outOfMemory, "Out of memory"},
        {sclError::count, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.text), scriptErrorText(c.number).c_str()) << c.number;
    // Covers the numbers that the table leaves out, so that a number added below count without a
    // text fails here.
    for (int32_t n = 0; n < sclError::count; ++n)
        EXPECT_FALSE(scriptErrorText(n).isEmpty()) << n;
}
