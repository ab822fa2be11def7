/*
 * Checks the texts that an item shows in place of a register's value while the register is masked
 * or in error. The tests feed keywords to stateItem, a minimal item, then close the block with END
 * and let appendTo() write the answer. There appendRegisterState() goes first, and the item adds
 * its value only if that returns false.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gstrBytes.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gqlbusRequest.h"
#include "registers/gregisterTextFormat.h"
#include "registers/gregister.h"

namespace {
// A register item that writes the register's state as its value.
class stateItem : public gregisterTextFormat {
public:
    explicit stateItem(gregister& reg) : reg(reg) {}
    void appendTo(gqlbusRequest&, gstr& answer) override
    {
        if (!appendRegisterState(reg, answer))
            answer.append(reg.state ? "1" : "0");
    }
    gregister& reg;
};

}

TEST(gregisterTextFormat, TextsGivenOnceEachAsOnePrintableItem)
{
    gregister reg;
    struct row {
        const char* what;
        int32_t token;
        const char* value;
        int answer;
    } rows[] = {
        {"an error text", kwERROR_STRING, "\"hors service\"", setter::accepted},
        {"again", kwERROR_STRING, "x", setter::givenTwice},
        {"two items", kwMASKED_STRING, "a, b", setter::badValue},
        {"a control byte", kwMASKED_STRING, "\"a\\x01\"", setter::badValue},
        {"a masked text", kwMASKED_STRING, "---", setter::accepted},
        {"another keyword", kwFORMAT, "10", setter::unknown},
    };
    // One item takes all the rows, so their order matters: the second error text is refused
    // because the first was kept, while the two refused masked texts leave room for "---".
    stateItem item(reg);
    for (const row& r : rows)
        EXPECT_EQ(r.answer, item.setAttribute(r.token, gstr(r.value))) << r.what;

    // An empty text is a text: given, and kept empty rather than as not given.
    stateItem empty(reg);
    EXPECT_EQ(setter::accepted, empty.setAttribute(kwERROR_STRING, gstr("\"\"")));
    EXPECT_EQ(setter::accepted, empty.setAttribute(kwMASKED_STRING, gstr("\"\"")));
    EXPECT_TRUE(empty.errorText.isEmpty() && !empty.errorText.isNull());
    EXPECT_EQ(setter::givenTwice, empty.setAttribute(kwMASKED_STRING, gstr("x")));
}

TEST(gregisterTextFormat, MaskedThenErrorStandForTheValue)
{
    gregister reg;
    gqlbusRequest request;
    stateItem item(reg);
    ASSERT_EQ(setter::accepted, item.setAttribute(kwERROR_STRING, gstr("E")));
    ASSERT_EQ(setter::complete, item.parseAttribute(kwEND, gstr("")));
    EXPECT_TRUE(item.maskedText.isEmpty() && !item.maskedText.isNull()) << "a text not given is empty";

    // The answer is never cleared, so it grows with each call: "E" while in error, then "E1", then
    // still "E1" because the empty masked text adds nothing.
    gstr answer;
    item.appendTo(request, answer);
    EXPECT_EQ("E", bytesOf(answer)) << "a register starts in error";
    reg.error = 0;
    reg.state = 1;
    item.appendTo(request, answer);
    reg.interruptMasked = 1;
    item.appendTo(request, answer);
    EXPECT_EQ("E1", bytesOf(answer)) << "masked: the empty masked text and no value";
}
