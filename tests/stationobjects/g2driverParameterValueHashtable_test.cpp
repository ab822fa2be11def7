/*
 * Checks the table that holds a command's parameter values by name: copying and comparing it,
 * building keys from its values, filling it from declarations and other tables, and writing it as
 * text. Tables are filled through put, which parses a kind and a value from text. The declaration
 * list then decides which names count, which kind they must have and in what order they are
 * written. Names that are not declared, or values of another kind, are passed over by the filling
 * methods.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "definition/gdatabaseTableType.h"
#include "definition/gparameterDeclaration.h"
#include "platform/textcodec.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

namespace {

// The text gives only kind and value, as in "DIGITAL 3", so the name is set separately after
// parsing. Putting a name that is already there replaces its value, which later tests use to
// change one entry.
void put(g2driverParameterValueHashtable& table, const char* name, const char* text)
{
    gtypedValue v;
    const char* next = nullptr;
    EXPECT_EQ(1, v.parse(text, next)) << text;
    v.name = name;
    table.setValue(v);
}

class parameterValues : public ::testing::Test {
protected:
    gparameterDeclarationList declarations{5};

    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { undefinedReferenceCount = 0; }
    // The flag is 0 for ordinary parameters; a test passes 1 for INNER, which addDefaults then
    // leaves out.
    void declare(const char* line, int32_t flag = 0)
    {
        ASSERT_EQ(0, declarations.parseNewEntry(gstr(line), gparameterDeclaration::commandParameter, flag)) << line;
    }
    // Starts from "cmd" to show that the list is appended and what stood before it is kept. When
    // there is nothing to list, the result must be "cmd" alone.
    static std::string text(const g2driverParameterValueHashtable& t, const gparameterDeclarationList& d)
    {
        gstr out("cmd");
        t.appendListText(out, d);
        return std::string(out.c_str(), static_cast<size_t>(out.length));
    }
};

TEST_F(parameterValues, CopiesCompareEqualUntilTheyDiffer)
{
    g2driverParameterValueHashtable t;
    put(t, "A", "DIGITAL 3");
    put(t, "B", "ANALOG 0.5");
    put(t, "C", "STRING x");
    g2driverParameterValueHashtable copy(t);
    EXPECT_EQ(5, copy.bucketCount());
    EXPECT_EQ(1, copy == t);

    // The copy has its own entries: adding D to it must leave t as it was. The comparison is made
    // in both directions, because checking only that each entry of one side is found in the other
    // would miss the extra D one way round.
    put(copy, "D", "BISTATE ON");
    EXPECT_EQ(0, copy == t) << "one more entry";
    EXPECT_EQ(0, t == copy);

    g2driverParameterValueHashtable other(t);
    put(other, "C", "STRING y");
    EXPECT_EQ(0, other == t);
    // The value is changed to another kind under the same name, so comparing names alone would not
    // notice it.
    put(other, "C", "DIGITAL 0");
    EXPECT_EQ(0, other == t) << "another kind";

    // An analog key that is not a number still finds itself.
    g2driverParameterValueHashtable nan;
    gtypedValue v(gtypedValue::analog);
    v.name = "N";
    v.real = std::nan("");
    nan.setValue(v);
    // By the floating-point rules a NaN is unequal to itself, so a plain == on the numbers would
    // make this table differ from its own copy.
    EXPECT_EQ(1, g2driverParameterValueHashtable(nan) == nan);
}

// Two keys must be equal exactly when sameValue calls the values the same. The loop demands only
// that both agree, so a change to one of them needs the same change in the other. The zeros are
// the delicate case: 0.0 and -0.0 compare equal although their bits differ, so a key made from the
// raw bits would tell them apart.
TEST_F(parameterValues, SelectionKeysAreEqualExactlyForSameValues)
{
    struct typed {
        valueKind kind;
        double real;
        uint32_t integer;
        const char* text;
    };
    auto key = [](const typed& s) {
        gtypedValue v(s.kind);
        v.real = s.real;
        v.integer = s.integer;
        v.text = s.text;
        std::string k;
        g2driverParameterValueHashtable::appendSelectionKey(k, v);
        return k;
    };
    auto same = [](const typed& a, const typed& b) {
        gtypedValue x(a.kind), y(b.kind);
        x.real = a.real, x.integer = a.integer, x.text = a.text;
        y.real = b.real, y.integer = b.integer, y.text = b.text;
        return g2driverParameterValueHashtable::sameValue(x, y);
    };
    const double nan = std::nan("");
    const struct {
        const char* name;
        typed a, b;
    } cases[] = {
        {"both zeros", {gtypedValue::analog, 0.0, 0, ""}, {gtypedValue::analog, -0.0, 0, ""}},
        {"a NaN and itself", {gtypedValue::analog, nan, 0, ""}, {gtypedValue::analog, nan, 0, ""}},
        {"one number", {gtypedValue::digital, 0, 12, ""}, {gtypedValue::digital, 0, 12, ""}},
        {"one text", {gtypedValue::string, 0, 0, "ab"}, {gtypedValue::string, 0, 0, "ab"}},
        {"two numbers", {gtypedValue::digital, 0, 1, ""}, {gtypedValue::digital, 0, 12, ""}},
        {"two kinds", {gtypedValue::digital, 0, 1, ""}, {gtypedValue::bistate, 0, 1, ""}},
        {"a NaN and a number", {gtypedValue::analog, nan, 0, ""}, {gtypedValue::analog, 1.0, 0, ""}},
        {"two texts", {gtypedValue::string, 0, 0, "a"}, {gtypedValue::string, 0, 0, "ab"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(same(c.a, c.b), key(c.a) == key(c.b)) << c.name;
    // Keys of values in a row stay apart where a text could run into the next value.
    EXPECT_NE(key({gtypedValue::string, 0, 0, "1"}) + key({gtypedValue::digital, 0, 2, ""}),
              key({gtypedValue::string, 0, 0, ""}) + key({gtypedValue::digital, 0, 12, ""}));
}

// Each parameter takes a different path. P1 is already given and kept; P2 is left out because the
// context has it in the right kind; P4 takes the declared default; P3 and P5 fall back to an empty
// text and 0. INNER was declared with flag 1 and gets nothing.
TEST_F(parameterValues, AddDefaultsFillsWhatNobodyGives)
{
    declare("P1, DIGITAL");
    declare("P2, ANALOG");
    declare("P3, STRING");
    declare("P4, BISTATE");
    declare("P5, DIGITAL");
    declare("INNER, DIGITAL", 1);
    g2driverParameterValueHashtable context;
    put(context, "P2", "ANALOG 7");
    // The name fits but the kind does not, so P5 has to be treated as if the context did not give
    // it.
    put(context, "P5", "STRING wrong kind");
    g2driverParameterValueHashtable declared;
    put(declared, "P4", "BISTATE ON");

    g2driverParameterValueHashtable t;
    put(t, "P1", "DIGITAL 9");
    t.addDefaults(declarations, context, &declared);
    EXPECT_EQ(9u, t.findValue(gstr("P1"))->integer) << "given: kept";
    EXPECT_EQ(nullptr, t.findValue(gstr("P2"))) << "the context gives it";
    ASSERT_NE(nullptr, t.findValue(gstr("P3")));
    EXPECT_EQ(gtypedValue::string, t.findValue(gstr("P3"))->kind);
    EXPECT_STREQ("", t.findValue(gstr("P3"))->text.c_str());
    EXPECT_EQ(1u, t.findValue(gstr("P4"))->integer) << "the declared default";
    ASSERT_NE(nullptr, t.findValue(gstr("P5"))) << "a context value of another kind gives nothing";
    EXPECT_EQ(0u, t.findValue(gstr("P5"))->integer);
    EXPECT_EQ(nullptr, t.findValue(gstr("INNER")));
}

// Of the source's four values only B arrives: A is already in the first table, C is declared as
// STRING but holds a number, and Z is not declared. The first table is only consulted, and its A
// is not copied to the target either.
TEST_F(parameterValues, AddFromCopiesWhatTheFirstTableLeavesOpen)
{
    declare("A, DIGITAL");
    declare("B, DIGITAL");
    declare("C, STRING");
    g2driverParameterValueHashtable first;
    put(first, "A", "DIGITAL 1");
    g2driverParameterValueHashtable source;
    put(source, "A", "DIGITAL 2");
    put(source, "B", "DIGITAL 3");
    put(source, "C", "DIGITAL 4");
    put(source, "Z", "DIGITAL 5");

    g2driverParameterValueHashtable target;
    target.addFrom(first, source, declarations);
    EXPECT_EQ(nullptr, target.findValue(gstr("A")));
    EXPECT_EQ(3u, target.findValue(gstr("B"))->integer);
    EXPECT_EQ(nullptr, target.findValue(gstr("C"))) << "another kind";
    EXPECT_EQ(nullptr, target.findValue(gstr("Z"))) << "not declared";
}

// The list follows the order of the declarations, not that in which values were put, and skips
// OTHER, which is not declared. Numbers are written with a decimal comma, and texts stand between
// guillemets with no-break spaces. The expected text is converted to Windows-1252, the encoding of
// the result.
TEST_F(parameterValues, ListText)
{
    declare("P1, DIGITAL");
    declare("P2, ANALOG");
    declare("P3, STRING");
    g2driverParameterValueHashtable t;
    put(t, "P3", "STRING ab");
    put(t, "P1", "DIGITAL 3");
    put(t, "P2", "ANALOG 0.5");
    put(t, "OTHER", "DIGITAL 1");
    EXPECT_EQ(utf8ToCp1252("cmd (P1 = 3, P2 = 0,5, P3 = «\u00a0ab\u00a0»)"), text(t, declarations));

    gparameterDeclarationList named{5};
    // The numbers and words after the type are pairs that name values: 2 is written as LOW, while
    // 3, which has no pair, is written as the number.
    ASSERT_EQ(0, named.parseNewEntry(gstr("MODE, DIGITAL, 1, HIGH, 2, LOW"), gparameterDeclaration::commandParameter, 0));
    ASSERT_EQ(0, named.parseNewEntry(gstr("ON, BISTATE"), gparameterDeclaration::commandParameter, 0));
    ASSERT_EQ(0, named.parseNewEntry(gstr("OFF, BISTATE"), gparameterDeclaration::commandParameter, 0));
    ASSERT_EQ(0, named.parseNewEntry(gstr("T, STRING"), gparameterDeclaration::commandParameter, 0));
    ASSERT_EQ(0, named.parseNewEntry(gstr("G, ANALOG"), gparameterDeclaration::commandParameter, 0));
    g2driverParameterValueHashtable v;
    put(v, "MODE", "DIGITAL 2");
    put(v, "ON", "BISTATE ON");
    put(v, "OFF", "BISTATE OFF");
    put(v, "T", "STRING \"a\\nb\"");
    put(v, "G", "ANALOG 1234.56789012");
    EXPECT_EQ(utf8ToCp1252("cmd (MODE = LOW, ON = mis, OFF = remis, T = «\u00a0a\\nb\u00a0», G = 1234,56789)"), text(v, named));
    put(v, "MODE", "DIGITAL 3");
    // Only the beginning of the text is compared, since the other parameters keep the values
    // checked above.
    EXPECT_EQ(0u, text(v, named).find("cmd (MODE = 3,")) << "a value without a name";

    EXPECT_EQ("cmd", text(g2driverParameterValueHashtable(), declarations)) << "no value: no text";
    // t is not empty, but none of its names is declared in named, so not even the brackets may
    // appear.
    EXPECT_EQ("cmd", text(t, named)) << "values of other parameters only";
}

}
