/*
 * Checks the text written for the value of an analog register: which elements are chosen, how they
 * are scaled and laid out in a fixed field, and what replaces them when the register is masked, in
 * error or empty. The tests fill a register directly through analog(), configure an item with
 * keyword lines and compare the text it gives. The item finds its register by name in the shared
 * gregisterTable, so the register's kind and contents there decide the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gqlbusRequest.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterTable.h"
#include "stationobjects/dataItemTest.h"
#include "registers/ganalogNumberText.h"

namespace {
using line = dataItemLine;

class ganalogNumberText_ : public dataItemTest {
protected:
    // A register of the values given, valid, as a source would leave it.
    gregisterAnalogSupplement& analog(const char* name, const std::vector<double>& values)
    {
        // The count, both value vectors and the statuses are given the same length, and the error
        // is cleared last so that the values count as valid.
        gregister* reg = gregisterTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        gregisterAnalogSupplement& a = *reg->getAnalogSupplement();
        a.elementCount = static_cast<int32_t>(values.size());
        a.raw = a.calibrated = values;
        a.statuses.assign(values.size(), 0);
        reg->error = 0;
        return a;
    }

    // Stops at the first answer other than accepted. END answers complete, which also stops the
    // loop, so it has to be the last line given.
    static int feed(ganalogNumberText& item, std::initializer_list<line> lines)
    {
        int last = setter::accepted;
        for (const line& l : lines)
            if ((last = item.parseAttribute(l.token, gstr(l.value))) != setter::accepted)
                break;
        return last;
    }
};
} // namespace

// The width includes the point and is filled with zeros: 12.34 with one decimal in 5 places gives
// 012.3, and 12345.6, which does not fit, gives 999.9, the largest number that does. The factor
// comes before the offset: 3 * 2 + 1 = 7, where the other order would give 8.
TEST_F(ganalogNumberText_, FixedFieldsOfTheChosenValues)
{
    struct row {
        const char* what;
        std::vector<double> values;
        const char* registerLine;
        const char* format;
        const char* expected;
        const char* factor = nullptr;
        const char* offset = nullptr;
    } rows[] = {
        {"a width with one decimal", {12.34}, "R", "UNSIGNED, 1, 5", "012.3"},
        {"too large for the width", {12345.6}, "R", "UNSIGNED, 1, 5", "999.9"},
        {"signed, no decimal", {-3.4}, "R", "SIGNED, 0", "-3"},
        {"unsigned writes a negative value as 0", {-3.4}, "R", "UNSIGNED, 0", "0"},
        {"every element, nothing between", {1, 2}, "R, ALL", "UNSIGNED, 0, 2", "0102"},
        {"no word takes the last element", {1, 2, 3}, "R", "UNSIGNED, 0", "3"},
        {"the largest", {2, 9, 9}, "R, MAXIMUM", "UNSIGNED, 0", "9"},
        {"the smallest", {5, 1, 7}, "R, MINIMUM", "UNSIGNED, 0", "1"},
        {"factor and offset", {3}, "R, VALUE", "UNSIGNED, 0", "7", "2", "1"},
    };
    for (const row& r : rows) {
        analog("R", r.values);
        ganalogNumberText item;
        ASSERT_EQ(setter::accepted, feed(item, {{kwREGISTER, r.registerLine}, {kwFORMAT, r.format}})) << r.what;
        if (r.factor) {
            ASSERT_EQ(setter::accepted, feed(item, {{kwFACTOR, r.factor}, {kwOFFSET, r.offset}})) << r.what;
        }
        ASSERT_EQ(setter::complete, item.parseAttribute(kwEND, gstr())) << r.what;
        EXPECT_EQ(r.expected, text(item)) << r.what;
        // The rows share the name R, so the register is removed before the next row enters its own
        // values.
        gregisterTable.deleteAllEntries();
    }
}

TEST_F(ganalogNumberText_, MaskedErroneousOrEmptyRegistersWriteTheirTexts)
{
    gregisterAnalogSupplement& a = analog("R", {1, 2});
    ganalogNumberText item;
    ASSERT_EQ(setter::complete, feed(item, {{kwREGISTER, "R, ALL"},
                                            {kwFORMAT, "UNSIGNED, 0"},
                                            {kwERROR_STRING, "\"ERR\""},
                                            {kwMASKED_STRING, "\"---\""},
                                            {kwEND, ""}}));
    // The same item is asked again after each change below: it reads the register at the time of
    // the call and keeps no earlier text.
    EXPECT_EQ("12", text(item));
    a.owner.error = 1;
    EXPECT_EQ("ERR", text(item));
    a.owner.interruptMasked = 1;
    EXPECT_EQ("---", text(item)) << "masked comes before the error";
    a.owner.interruptMasked = 0;
    a.owner.error = 0;
    // The error flag is 0 again and elementCount still says 2, so the text ERR comes from the
    // emptied vectors alone.
    a.calibrated.clear();
    a.statuses.clear();
    EXPECT_EQ("ERR", text(item)) << "no element to choose from";
}

// Two decimals need at least four places, for a digit, the point and the decimals, which is why a
// width of 3 is refused.
TEST_F(ganalogNumberText_, Keywords)
{
    analog("R", {1});
    gregisterTable.crossReferenceElement(gstr("B"), undefinedReferenceCount)->getBistateSupplement();
    struct row {
        const char* what;
        std::vector<line> lines;
        int answer; // to the last line
    } rows[] = {
        {"a width with no room for two decimals", {{kwFORMAT, "SIGNED, 2, 3"}}, setter::badValue},
        {"a sign word alone", {{kwFORMAT, "SIGNED"}}, setter::badValue},
        {"negative decimals", {{kwFORMAT, "UNSIGNED, -1"}}, setter::badValue},
        {"another word", {{kwFORMAT, "LOUD, 1"}}, setter::badValue},
        {"FORMAT twice", {{kwFORMAT, "SIGNED, 0"}, {kwFORMAT, "SIGNED, 0"}}, setter::givenTwice},
        {"a register of another kind", {{kwREGISTER, "B"}}, setter::badValue},
        {"an unknown choice", {{kwREGISTER, "R, LAST"}}, setter::badValue},
        {"more after the choice", {{kwREGISTER, "R, ALL, VALUE"}}, setter::badValue},
        {"an empty name", {{kwREGISTER, "\"\""}}, setter::badValue},
        {"REGISTER twice", {{kwREGISTER, "R"}, {kwREGISTER, "R"}}, setter::givenTwice},
        {"a factor that is no number", {{kwFACTOR, "deux"}}, setter::badValue},
        {"no FORMAT", {{kwREGISTER, "R"}, {kwEND, ""}}, setter::incomplete},
        {"no REGISTER", {{kwFORMAT, "SIGNED, 0"}, {kwEND, ""}}, setter::incomplete},
    };
    // Unlike feed(), this loop goes on after a refusal and compares the last answer. The item is
    // new for each row because it remembers which keywords it was given.
    for (const row& r : rows) {
        ganalogNumberText item;
        int last = setter::accepted;
        for (const line& l : r.lines)
            last = item.parseAttribute(l.token, gstr(l.value));
        EXPECT_EQ(r.answer, last) << r.what;
    }
    ganalogNumberText later;
    // Naming an unknown register enters it at once as an analog one, so the item can refer to it
    // before its own block is read.
    EXPECT_EQ(setter::accepted, later.parseAttribute(kwREGISTER, gstr("NOT_YET")));
    EXPECT_EQ(1, gregisterTable.findElement(gstr("NOT_YET"))->getAnalogSupplement() != nullptr)
        << "a register named before its block is entered";
}
