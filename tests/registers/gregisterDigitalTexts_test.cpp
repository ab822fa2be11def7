/*
 * Feeds keywords to the data items that show a digital register as text, and compares the text
 * they produce. A register is set up by writing its fields directly, an item is made by the
 * factory or as a local object, takes its keywords up to END, and is then asked for its text. The
 * text follows the register's present value, error and masks, so one item gives different texts as
 * the test changes those fields. Refused keywords are checked in a table of cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gqlbusRequest.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterTable.h"
#include "stationobjects/dataItemTest.h"
#include "registers/gdataItemFactory.h"
#include "registers/gregisterNumberText.h"
#include "registers/gregisterStringsText.h"

namespace {
using line = dataItemLine;

// Adds a way to give a register a value without a definition block, as the items need only a
// register of that name and its value.
class gregisterDigitalTexts : public dataItemTest {
protected:
    // A register holding the value, valid, as a source would leave it.
    static gregisterDigitalSupplement& digital(const char* name, uint32_t value)
    {
        // The register is entered under its name at the first call and found again later, so a
        // loop can give R a new value in each turn.
        gregister* reg = gregisterTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        gregisterDigitalSupplement& d = *reg->getDigitalSupplement();
        // The fields are stored directly and not through setValue, so no alarm, journal line or
        // program comes into play.
        d.value = value;
        reg->error = 0;
        return d;
    }
};
} // namespace

TEST_F(gregisterDigitalTexts, NumbersInABase)
{
    // The format is the base, then optionally the least number of digits. 5 in base 2 is 101 and
    // gets a zero in front to fill four places; 0xABC needs three digits and is not cut to one.
    // 4294967295 is the highest 32-bit value and would come out negative if it were taken as
    // signed.
    struct row {
        const char* what;
        const char* format;
        uint32_t value;
        const char* expected;
    } rows[] = {
        {"binary on four digits", "2, 4", 5, "0101"},           {"decimal as long as needed", "10", 7, "7"},
        {"more digits than the count", "16, 1", 0xABC, "ABC"},  {"octal", "8, 3", 8, "010"},
        {"the largest value", "10", 4294967295u, "4294967295"},
    };
    for (const row& r : rows) {
        digital("R", r.value);
        // Each row needs a fresh item, because a second FORMAT on the same one is answered with
        // givenTwice.
        std::unique_ptr<gdataItem> item = createDataItem(kwDIGITAL_NUMBER);
        ASSERT_NE(nullptr, item);
        ASSERT_EQ(setter::complete, feed(*item, {{kwREGISTER, "R"}, {kwFORMAT, r.format}, {kwEND, ""}})) << r.what;
        EXPECT_EQ(r.expected, text(*item)) << r.what;
    }
}

TEST_F(gregisterDigitalTexts, StringsOfTheValues)
{
    gregisterDigitalSupplement& d = digital("R", 1);
    std::unique_ptr<gdataItem> item = createDataItem(kwDIGITAL_STRINGS);
    ASSERT_NE(nullptr, item);
    ASSERT_EQ(setter::complete, feed(*item, {{kwREGISTER, "R"},
                                             {kwVALUE_STRING, "1, ON"},
                                             {kwDEFAULT_STRING, "?"},
                                             {kwERROR_STRING, "ERR"},
                                             {kwMASKED_STRING, "\"---\""},
                                             {kwEND, ""}}));
    EXPECT_EQ("ON", text(*item));
    // The item is not fed again: it looks at the register whenever its text is asked for.
    d.value = 2;
    EXPECT_EQ("?", text(*item)) << "a value without its own text";
    // The value goes back to 1, which has a text, to show that the error string comes before it.
    d.value = 1;
    d.owner.error = 1;
    EXPECT_EQ("ERR", text(*item));
    d.owner.interruptMasked = 1;
    EXPECT_EQ("---", text(*item)) << "masked comes before the error, and before the value's text";

    // REGISTER and one VALUE_STRING are enough for this item; the other strings may be left out.
    gregisterStringsText plain;
    ASSERT_EQ(setter::complete, feed(plain, {{kwREGISTER, "R"}, {kwVALUE_STRING, "1, ON"}, {kwEND, ""}}));
    // The mask and the error are still set from the checks above and would hide the case of a
    // value without a text.
    d.owner.interruptMasked = 0;
    d.owner.error = 0;
    d.value = 3;
    EXPECT_EQ("", text(plain)) << "no DEFAULT_STRING writes nothing";

    gregisterNumberText number;
    ASSERT_EQ(setter::complete, feed(number, {{kwREGISTER, "R"}, {kwFORMAT, "10"}, {kwEND, ""}}));
    // The value is still 3, so a number item that ignored the error would show "3" here.
    d.owner.error = 1;
    EXPECT_EQ("", text(number)) << "ERROR_STRING not given is empty";
}

TEST_F(gregisterDigitalTexts, Keywords)
{
    digital("R", 0);
    // Asking for the analog supplement makes A an analog register, which the two cases naming A
    // need in order to be refused.
    gregisterTable.crossReferenceElement(gstr("A"), undefinedReferenceCount)->getAnalogSupplement();
    // The last keyword of each case is the one that brings the answer. A missing keyword is
    // noticed only at END, so those cases carry one.
    const keywordCase rows[] = {
        {"base 12", kwDIGITAL_NUMBER, {{kwFORMAT, "12"}}, setter::badValue},
        {"a digit count of 0", kwDIGITAL_NUMBER, {{kwFORMAT, "16, 0"}}, setter::badValue},
        {"more after the count", kwDIGITAL_NUMBER, {{kwFORMAT, "16, 2, 1"}}, setter::badValue},
        {"FORMAT twice", kwDIGITAL_NUMBER, {{kwFORMAT, "2"}, {kwFORMAT, "2"}}, setter::givenTwice},
        {"no FORMAT", kwDIGITAL_NUMBER, {{kwREGISTER, "R"}, {kwEND, ""}}, setter::incomplete},
        {"no REGISTER", kwDIGITAL_NUMBER, {{kwFORMAT, "2"}, {kwEND, ""}}, setter::incomplete},
        {"an analog register", kwDIGITAL_NUMBER, {{kwREGISTER, "A"}}, setter::badValue},
        {"an analog register, strings", kwDIGITAL_STRINGS, {{kwREGISTER, "A"}}, setter::badValue},
        {"an empty name", kwDIGITAL_STRINGS, {{kwREGISTER, "\"\""}}, setter::badValue},
        {"REGISTER twice", kwDIGITAL_STRINGS, {{kwREGISTER, "R"}, {kwREGISTER, "R"}}, setter::givenTwice},
        {"a value's text twice", kwDIGITAL_STRINGS, {{kwVALUE_STRING, "1, a"}, {kwVALUE_STRING, "1, b"}}, setter::givenTwice},
        {"an empty value text", kwDIGITAL_STRINGS, {{kwVALUE_STRING, "1, \"\""}}, setter::badValue},
        {"a value text of a control byte", kwDIGITAL_STRINGS, {{kwVALUE_STRING, "1, \"a\x01\""}}, setter::badValue},
        {"a value text without a value", kwDIGITAL_STRINGS, {{kwVALUE_STRING, "ON"}}, setter::badValue},
        {"an empty default", kwDIGITAL_STRINGS, {{kwDEFAULT_STRING, "\"\""}}, setter::badValue},
        {"the default twice", kwDIGITAL_STRINGS, {{kwDEFAULT_STRING, "a"}, {kwDEFAULT_STRING, "b"}}, setter::givenTwice},
        {"no VALUE_STRING", kwDIGITAL_STRINGS, {{kwREGISTER, "R"}, {kwDEFAULT_STRING, "a"}, {kwEND, ""}}, setter::incomplete},
    };
    expectAnswers(rows);
    EXPECT_EQ(nullptr, createDataItem(kwDIGITAL));
    gregisterNumberText later;
    // Unlike A, whose kind is settled, NOT_YET is not in the table. The keyword enters it as a
    // digital register, so an item can come before the register it shows.
    EXPECT_EQ(setter::accepted, later.parseAttribute(kwREGISTER, gstr("NOT_YET")));
    EXPECT_NE(nullptr, gregisterTable.findElement(gstr("NOT_YET"))->getDigitalSupplement())
        << "a register named before its block is entered";
}
