/*
 * Parses condition texts such as "V, >, 10" and evaluates them against the named values of a
 * g2serialTransaction. A condition and a value meet by name at evaluation, so a test may parse
 * first or set the value first. The fixture's element list records the form, number or text, under
 * which a name was first used, and the conditions of a test share it. The last tests exercise the
 * transaction's rule on duplicate names and the parser of byte patterns directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/gbytePattern.h"
#include "stationobjects/gcondition.h"
#include "definition/gdatabaseTableType.h"
#include "stationobjects/gmessageElementList.h"
#include "drivers/g2serialTransaction.h"

namespace {

class condition : public ::testing::Test {
protected:
    gmessageElementList list{nullptr, 0};
    g2serialTransaction run;

    void SetUp() override { undefinedReferenceCount = 0; }

    // A transaction takes a name once, and setting it again throws, so a test that needs another
    // value for the same name uses another transaction.
    void number(const char* name, uint32_t v)
    {
        auto* value = new g2transactionValue;
        value->name = name;
        value->form = fieldForm::number;
        value->integer = v;
        run.setValue(value);
    }
    void text(const char* name, const char* t)
    {
        auto* value = new g2transactionValue;
        value->name = name;
        value->form = fieldForm::text;
        value->text = t;
        run.setValue(value);
    }
    // Held by pointer so that references returned by parsed() stay valid when the vector grows.
    // Being declared after the list, the conditions are also destroyed before it.
    std::vector<std::unique_ptr<gcondition>> kept;

    gcondition& parsed(const char* text)
    {
        kept.push_back(std::make_unique<gcondition>());
        const char* next = nullptr;
        // The answer 1 means that the text was read to its end. EXPECT is used because ASSERT
        // cannot return from a function that has a result, so a refused condition is reported and
        // still handed back.
        EXPECT_EQ(1, kept.back()->parse(text, next, list)) << text;
        return *kept.back();
    }
};

TEST_F(condition, NumbersCompareUnsigned)
{
    gcondition& greater = parsed("V, >, 10");
    gcondition& less = parsed("V, <, 10");
    number("V", 11);
    EXPECT_EQ(1, greater.evaluate(run));
    EXPECT_EQ(0, less.evaluate(run));

    g2serialTransaction other;
    auto* largest = new g2transactionValue;
    largest->name = "V";
    largest->form = fieldForm::number;
    largest->integer = 0xFFFFFFFF;
    other.setValue(largest);
    EXPECT_EQ(1, greater.evaluate(other));
    // Read as signed, 0xFFFFFFFF would be -1 and the less-than condition would hold.
    EXPECT_EQ(0, less.evaluate(other)); // not below 10: the comparison is unsigned
}

TEST_F(condition, EveryNumericOperator)
{
    number("V", 10);
    struct row {
        const char* text;
        int result;
    } rows[] = {
        {"V, =, 10", 1},  {"V, <>, 10", 0}, {"V, <, 10", 0}, {"V, >, 10", 0},  {"V, <=, 10", 1},
        {"V, >=, 10", 1}, {"V, =, 9", 0},   {"V, <>, 9", 1}, {"V, >=, 11", 0}, {"V, <=, 9", 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.result, parsed(r.text).evaluate(run)) << r.text;
}

// CONTAINS looks for the pattern at any place, while IS needs it to cover the whole text: "a" is
// found inside "xay" but is not all of it. The dot in "x.y" stands for the "a", and the operator
// word may be in lower case.
TEST_F(condition, PatternsSearchTheWholeTextOrAnywhere)
{
    text("T", "xay");
    text("A", "a");
    EXPECT_EQ(1, parsed("T, CONTAINS, a").evaluate(run));
    EXPECT_EQ(0, parsed("T, DOES_NOT_CONTAIN, a").evaluate(run));
    EXPECT_EQ(0, parsed("T, IS, a").evaluate(run));
    EXPECT_EQ(1, parsed("T, IS_NOT, a").evaluate(run));
    EXPECT_EQ(1, parsed("A, IS, a").evaluate(run));
    EXPECT_EQ(1, parsed("T, is, \"x.y\"").evaluate(run));
    EXPECT_EQ(0, parsed("T, CONTAINS, b").evaluate(run));
}

// Neither N nor S is set in the transaction. The negative operators give 0 too, so with an absent
// value IS_NOT is not the opposite of IS. Two names are needed because one name cannot serve
// numeric and text operators alike.
TEST_F(condition, AnAbsentValueIsFalseForEveryOperator)
{
    for (const char* t : {"N, =, 1", "N, <>, 1", "N, >=, 0", "S, IS_NOT, a", "S, DOES_NOT_CONTAIN, a"})
        EXPECT_EQ(0, parsed(t).evaluate(run)) << t;
}

TEST_F(condition, AValueNameHasOneType)
{
    parsed("V, =, 1");
    EXPECT_EQ(1, undefinedReferenceCount); // named before an element defines it
    gcondition second;
    const char* next = nullptr;
    // V became a number with the first condition, so a text operator is refused. The refused
    // condition keeps no entry, and the form in the list stays as it was.
    EXPECT_EQ(0, second.parse("V, IS, a", next, list));
    EXPECT_EQ(nullptr, second.valueEntry);
    EXPECT_EQ(fieldForm::number, list.namedValues.findElement(gstr("V"))->form);
    parsed("V, >, 2");
    EXPECT_EQ(1, undefinedReferenceCount);
}

TEST_F(condition, BadConditionsLeaveNoEntry)
{
    for (const char* t : {"V", "V, =", "V, =, x", "V, =, 4294967296", "V, =, -1", "V, LIKE, 1", "V, TITLE, 1", "V, IS, \"a",
                          "V, IS, a*", "V, IS, (a", ", , 1", ", =, 1", "\"\", IS, a", ""}) {
        gcondition c;
        const char* next = nullptr;
        EXPECT_EQ(0, c.parse(t, next, list)) << t;
    }
    // A refused text must leave no trace: an entry or a counted reference would make the name look
    // used.
    EXPECT_EQ(0, list.namedValues.countEntries());
    EXPECT_EQ(0, undefinedReferenceCount);

    gcondition c;
    const char* next = nullptr;
    // The answer 2 means that more text follows the comma, and next points to it past the blank.
    // 4294967295 is the largest constant taken; one more is refused above.
    EXPECT_EQ(2, c.parse("V, =, 4294967295, more", next, list));
    EXPECT_STREQ("more", next);
    EXPECT_EQ(0xFFFFFFFFu, c.constant);
}

TEST(g2serialTransaction, ADuplicateValueNameIsABrokenDefinition)
{
    g2serialTransaction run;
    auto* a = new g2transactionValue;
    a->name = "V";
    run.setValue(a);
    auto* b = new g2transactionValue;
    b->name = "V";
    try {
        run.setValue(b);
        // Reached only when setValue() did not throw.
        FAIL();
    } catch (const gtextException& e) {
        EXPECT_STREQ("duplicate value name in g2serialTransaction::setValue()", e.what());
    }
    EXPECT_EQ(a, run.findValue(gstr("V")));
}

// The parser answers 0 for a refused item, 1 when the item ends the text and 2 when another
// follows. Blanks around an unquoted item are dropped, and a comma inside quotes belongs to the
// item.
TEST(gbytePatternList, ParseItem)
{
    struct row {
        const char* text;
        int result;
        const char* rest;
    } rows[] = {
        {"abc", 1, ""},           {"  ab  , cd", 2, "cd"}, {"\"a\\\"b\" ", 1, ""}, // an escaped quote inside a quoted item
        {"\"a,b\", x", 2, "x"},   {"\"", 0, nullptr},                              // an opening quote at the very end
        {"\"ab", 0, nullptr},                                                      // no closing quote
        {"\"ab\" x", 0, nullptr}, {"   ", 0, nullptr},     {"", 0, nullptr},
        {"a)", 0, nullptr},       {"a*", 0, nullptr}, // could match nothing
    };
    for (const row& r : rows) {
        gbytePatternList list;
        const char* next = nullptr;
        EXPECT_EQ(r.result, list.parseItem(r.text, next, false)) << r.text;
        if (r.rest) {
            EXPECT_STREQ(r.rest, next) << r.text;
            EXPECT_TRUE(list.isGiven()) << r.text;
        } else {
            EXPECT_FALSE(list.isGiven()) << r.text; // a refused item leaves the list not given
        }
    }

    gbytePatternList quoted;
    const char* next = nullptr;
    ASSERT_EQ(1, quoted.parseItem("\"a\\\"b\"", next, false));
    gbytePatternList* parts[1] = {&quoted};
    gpatternMatch match;
    // The backslash only protects the quote and is not part of the pattern, so the three bytes a"b
    // match.
    EXPECT_EQ(1, match.find(parts, 1, gbyteSpan{"a\"b", 3}, 1, 1));

    gbytePatternList braces;
    // With true as the last argument the braces are plain characters, and the pattern matches the
    // five bytes AB{2} as written.
    ASSERT_EQ(1, braces.parseItem("AB{2}", next, true));
    parts[0] = &braces;
    EXPECT_EQ(1, match.find(parts, 1, gbyteSpan{"AB{2}", 5}, 1, 1));
}

}
