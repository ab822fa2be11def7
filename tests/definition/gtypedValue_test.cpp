/*
 * Checks how a typed value is read from text, compared, assigned and copied. The parsing tests run
 * tables of input lines through parse, which returns a result code, sets the kind and the given
 * flag in the value, and moves a caller's pointer to the text after a comma. The remaining tests
 * build values by hand to pin down equality and assignment, then look at the shared defaults and
 * at a hashtable of values, whose copy must own separate elements.
 */
#include <gtest/gtest.h>

#include <string>

#include "definition/gtypedValue.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

namespace {

TEST(gtypedValue, ParseReadsBothSeparatorsAfterTheKindWord)
{
    // In these rows, result 1 means that the value ended the text and 2 that a comma and more text
    // followed. "DIGITAL, 42,   more" gives 2 with next at "more", so the blanks after the comma
    // are skipped as well.
    struct {
        const char* text;
        int result;
        valueKind kind;
        const char* value; // the value read, as text
        const char* rest;  // where next points when a comma followed
    } cases[] = {
        {"BISTATE ON", 1, gtypedValue::bistate, "1", nullptr},
        {"BISTATE OFF", 1, gtypedValue::bistate, "0", nullptr},
        {"bistate, on", 1, gtypedValue::bistate, "1", nullptr},
        {"DIGITAL 42, more", 2, gtypedValue::digital, "42", "more"},
        {"DIGITAL, 42,   more", 2, gtypedValue::digital, "42", "more"},
        {"  DIGITAL   4294967295  ", 1, gtypedValue::digital, "4294967295", nullptr},
        {"ANALOG -1.5e3", 1, gtypedValue::analog, "-1500", nullptr},
        {"ANALOG, 0.25, x", 2, gtypedValue::analog, "0.25", "x"},
        {"STRING \"a, b\", c", 2, gtypedValue::string, "a, b", "c"},
        {"STRING plain words , c", 2, gtypedValue::string, "plain words", "c"},
        {"STRING, \"x\\ty\"", 1, gtypedValue::string, "x\ty", nullptr},
    };
    for (const auto& c : cases) {
        gtypedValue v;
        const char* next = nullptr;
        EXPECT_EQ(c.result, v.parse(c.text, next)) << c.text;
        EXPECT_EQ(c.kind, v.kind) << c.text;
        EXPECT_EQ(1, v.defined) << c.text;
        // The digital and bistate rows compare through integer, so ON must read as "1" and OFF as
        // "0". Analog rows go through real in the branch below, where "-1500" and the parsed
        // -1.5e3 meet as doubles.
        std::string value = v.kind == gtypedValue::string ? std::string(v.text.c_str()) : std::to_string(v.integer);
        if (v.kind == gtypedValue::analog) {
            EXPECT_DOUBLE_EQ(std::stod(c.value), v.real) << c.text;
        } else {
            EXPECT_EQ(c.value, value) << c.text;
        }
        // Rows without a rest make no demand on where next points.
        if (c.rest) {
            EXPECT_STREQ(c.rest, next) << c.text;
        }
    }
}

TEST(gtypedValue, ParseFailures)
{
    struct {
        const char* text;
        valueKind kindAfter; // the value starts as DIGITAL 7, not given
        int32_t givenAfter;
    } cases[] = {
        {"DIGITAL abc", gtypedValue::digital, 1}, // kind word read: kind and flag change
        {"DIGITAL -1", gtypedValue::digital, 1},
        {"DIGITAL 4294967296", gtypedValue::digital, 1},
        {"DIGITAL", gtypedValue::digital, 1},
        {"ANALOG x", gtypedValue::analog, 1},
        {"STRING \"open", gtypedValue::string, 1},
        {"BISTATE MAYBE", gtypedValue::bistate, 0}, // only a good ON or OFF gives it
        {"BISTATE", gtypedValue::bistate, 0},
        {"WIDTH 3", gtypedValue::digital, 0}, // a keyword, but no kind: nothing changes
        {"NOWORD 3", gtypedValue::digital, 0},
        {"DIGITAL42", gtypedValue::digital, 0},
        {"", gtypedValue::digital, 0},
    };
    for (const auto& c : cases) {
        // The value starts as digital, so for the DIGITAL rows the kind alone cannot show whether
        // the kind word was read. The flag tells: it is 1 after "DIGITAL abc" but stays 0 after
        // "DIGITAL42", where no separator ends the word.
        gtypedValue v(gtypedValue::digital);
        v.integer = 7;
        const char* next = nullptr;
        EXPECT_EQ(0, v.parse(c.text, next)) << c.text;
        EXPECT_EQ(c.kindAfter, v.kind) << c.text;
        EXPECT_EQ(c.givenAfter, v.defined) << c.text;
    }
}

TEST(gtypedValue, EqualityAndAssignment)
{
    gtypedValue a1(gtypedValue::analog), a2(gtypedValue::analog);
    a1.real = a2.real = 1.0;
    gtypedValue d(gtypedValue::digital), b(gtypedValue::bistate);
    d.integer = b.integer = 1;
    gtypedValue s1(gtypedValue::string), s2(gtypedValue::string);
    s1.text = "ab";
    // The explicit length takes in the zero byte, so s2 is three bytes long while s1 is two; a
    // comparison that stopped at the zero would call them equal.
    s2.text.assign("ab\0", 3);
    EXPECT_EQ(1, a1 == a2);
    EXPECT_EQ(0, d == b);
    // Two values of kind none are unequal even to each other, so equality cannot be used to test
    // for an unset value.
    EXPECT_EQ(0, gtypedValue() == gtypedValue());
    EXPECT_EQ(0, s1 == s2); // the same bytes over a different length
    s2.text = "ab";
    EXPECT_EQ(1, s1 == s2);

    gtypedValue nullText;
    nullText.kind = gtypedValue::string;
    nullText.name = "P";
    gtypedValue target(gtypedValue::string);
    // Set by hand so that an assignment which copied the flag from nullText would show.
    target.defined = 1;
    target = nullText;
    EXPECT_TRUE(target.text.isNull());
    EXPECT_EQ(std::string("P"), target.name.c_str());
    EXPECT_EQ(1, target.defined); // the given flag is never copied

    // A change of kind away from string keeps the text; the digital value comes along.
    target.text = "kept";
    // The source has no name, so the assignment also replaces the name "P" with a null one.
    target = d;
    EXPECT_EQ(gtypedValue::digital, target.kind);
    EXPECT_EQ(1u, target.integer);
    EXPECT_EQ(std::string("kept"), target.text.c_str());
    EXPECT_TRUE(target.name.isNull());
}

TEST(gtypedValue, DefaultsAndTables)
{
    // The defaults are indexed by the kind's number, so the table's order must follow the
    // enumeration: entry k has to carry kind k.
    for (int32_t kind = 0; kind <= 4; ++kind) {
        EXPECT_EQ(kind, static_cast<int32_t>(gtypedValueDefaults[kind].kind));
        EXPECT_TRUE(gtypedValueDefaults[kind].name.isNull());
    }
    EXPECT_EQ(0u, defaultTypedValue(gtypedValue::bistate).integer);
    EXPECT_EQ(0.0, defaultTypedValue(gtypedValue::analog).real);
    // The default string is empty but not null, and code that tests isNull sees the difference.
    EXPECT_FALSE(defaultTypedValue(gtypedValue::string).text.isNull());
    EXPECT_EQ(0, defaultTypedValue(gtypedValue::string).text.length);

    g2driverParameterValueHashtable table;
    int32_t undefined = 0;
    gtypedValue* fresh = table.crossReferenceElement(gstr("Level"), undefined);
    EXPECT_EQ(gtypedValue::none, fresh->kind);
    const char* next = nullptr;
    // Both elements must get a kind before the copy is compared, because values of kind none do
    // not compare equal.
    ASSERT_EQ(1, fresh->parse("ANALOG 2.5", next));
    gtypedValue* mode = table.crossReferenceElement(gstr("Mode"), undefined);
    ASSERT_EQ(1, mode->parse("STRING \"auto\"", next));
    EXPECT_EQ(nullptr, table.findValue(gstr("level"))); // names are exact

    g2driverParameterValueHashtable copy(table);
    ASSERT_NE(nullptr, copy.findValue(gstr("Level")));
    ASSERT_NE(nullptr, copy.findValue(gstr("Mode")));
    // A different address with an equal value shows that the copy made its own element.
    EXPECT_NE(fresh, copy.findValue(gstr("Level")));
    EXPECT_EQ(1, *fresh == *copy.findValue(gstr("Level")));
    EXPECT_EQ(1, *mode == *copy.findValue(gstr("Mode")));
    // Changing the original after copying must leave "auto" in the copy; shared text would show up
    // here.
    mode->text = "manual";
    EXPECT_EQ(std::string("auto"), copy.findValue(gstr("Mode"))->text.c_str());
}

}
