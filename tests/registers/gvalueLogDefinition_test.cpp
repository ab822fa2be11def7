/*
 * Feeds the lines of a value log block to its parser one at a time, then formats numbers with the
 * resulting definition. The log belongs to the analog supplement of a register made for each test,
 * and formatting also draws on that register's title, units and decimals and on the user's locale.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "platform/locale.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gvalueLogDefinition.h"

namespace {
using line = std::pair<int32_t, const char*>;

class valueLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        reg = dynamic_cast<gregister*>(analogRegisterType.createObject(gstr("R")));
        // A fatal failure in SetUp makes googletest skip the test body, which would otherwise use
        // a null pointer.
        ASSERT_NE(nullptr, reg);
        supplement = reg->getAnalogSupplement();
    }
    void TearDown() override
    {
        emptyStationTables();
        undefinedReferenceCount = 0;
        // Drops the locale a test may have installed by address, since that object was local to
        // the test body and is already gone.
        setUserLocale(nullptr);
    }

    // The lines, then END: the answer to END or to the first line refused.
    int define(std::initializer_list<line> lines)
    {
        gvalueLogDefinition& log = supplement->valueLog;
        for (const line& l : lines) {
            const int result = log.parseAttribute(l.first, gstr(l.second));
            if (result != setter::accepted)
                return result;
        }
        return log.parseAttribute(kwEND, gstr(""));
    }

    std::string format(double v, int32_t status = 0, bool alarm = false)
    {
        gstr out;
        supplement->valueLog.formatValue(*supplement, v, status, alarm, out);
        // A null result means the value is not to be logged, which is kept apart from an empty
        // text.
        return out.isNull() ? "(none)" : std::string(out.c_str(), static_cast<size_t>(out.length));
    }

    gregister* reg = nullptr;
    gregisterAnalogSupplement* supplement = nullptr;
};
}

TEST_F(valueLog, WhatTheBlockTakes)
{
    // A precision makes no sense with NONE nor a range with ALL, while INSIDE needs a range; for
    // STRICTLY OUTSIDE one edge is enough. MIN_CHANGE and MIN_CHANGE_DB exclude each other, so the
    // second counts as given twice.
    struct row {
        const char* what;
        std::initializer_list<line> lines;
        int answer;
    } rows[] = {
        {"nothing at all", {}, setter::complete},
        {"NONE with a precision", {{kwVALUES, "NONE"}, {kwPRECISION, "2"}}, setter::incomplete},
        {"ALL with a range", {{kwVALUES, "ALL"}, {kwMINIMUM, "0"}}, setter::incomplete},
        {"INSIDE without a range", {{kwVALUES, "INSIDE"}}, setter::incomplete},
        {"STRICTLY OUTSIDE with one edge", {{kwVALUES, "STRICTLY OUTSIDE"}, {kwMAXIMUM, "10"}}, setter::complete},
        {"a minimum change of 0", {{kwMIN_CHANGE, "0"}}, setter::badValue},
        {"a minimum change after decibels", {{kwMIN_CHANGE_DB, "3"}, {kwMIN_CHANGE, "1"}}, setter::givenTwice},
        {"a negative precision", {{kwPRECISION, "-1"}}, setter::badValue},
        {"an empty exponent text", {{kwEXPONENT, "\"\""}}, setter::badValue},
        {"a factor that is no number", {{kwFACTOR, "x"}}, setter::badValue},
        {"values of two words", {{kwVALUES, "ALL, NONE"}}, setter::badValue},
    };
    for (const row& r : rows) {
        // Each row needs a fresh log, or keywords kept from the row before would be refused as
        // given twice. SetUp then points reg and supplement at the new register.
        emptyStationTables();
        SetUp();
        EXPECT_EQ(r.answer, define(r.lines)) << r.what;
    }
}

TEST_F(valueLog, NumbersWithSignPrecisionAndTheLocaleSeparator)
{
    ASSERT_EQ(
        setter::complete,
        define({{kwVALUES, "ALL"}, {kwPRECISION, "1"}, {kwPLUS_SIGN, "YES"}, {kwPREFIX, "\"Temp %: \""}, {kwSUFFIX2, "\" !\""}}));
    // Set after the block is parsed: the % in the prefix is replaced by the title when a value is
    // formatted.
    reg->title = "T1";
    EXPECT_EQ("Temp T1: +12,3 !", format(12.34));
    // Zero takes no plus sign, even with PLUS_SIGN.
    EXPECT_EQ("Temp T1: 0,0 !", format(0));
    // Status 1 puts ">" and -1 puts "<" in front of the sign.
    EXPECT_EQ("Temp T1: >-2,0 !", format(-2, 1));
    EXPECT_EQ("Temp T1: <+1,0 !", format(1, -1));
    localeConventions point;
    point.decimalSeparator = ".";
    setUserLocale(&point);
    EXPECT_EQ("Temp T1: +12.3 !", format(12.34));
}

TEST_F(valueLog, ExponentForm)
{
    // The END among the lines closes only the exponent part, so FACTOR belongs to the log itself:
    // 1234.5 x 10 = 12345, written 1,23E+04.
    ASSERT_EQ(setter::complete,
              define({{kwVALUES, "ALL"}, {kwPRECISION, "2"}, {kwEXPONENT, "E"}, {kwWIDTH, "2"}, {kwEND, ""}, {kwFACTOR, "10"}}));
    EXPECT_EQ("1,23E+04", format(1234.5));
    EXPECT_EQ("0,00E+00", format(0));
    EXPECT_EQ("-5,00E-03", format(-0.0005));
}

TEST_F(valueLog, UnitsOnlyForRegistersThatKeepSettings)
{
    ASSERT_EQ(setter::complete, define({{kwVALUES, "ALL"}, {kwSUFFIX, "\" \""}, {kwSUFFIX2, "."}}));
    supplement->units = "bar";
    supplement->decimals = 2;
    // Without keepSettings the units, the decimals and the SUFFIX before the units are all left
    // out; SUFFIX2 stays.
    EXPECT_EQ("3.", format(3));
    reg->keepSettings = gyesNo::yes;
    EXPECT_EQ("3,00 bar.", format(3)) << "the register's decimals and units";
}

TEST_F(valueLog, RangesChooseTheValues)
{
    ASSERT_EQ(setter::complete, define({{kwVALUES, "STRICTLY OUTSIDE"}, {kwMINIMUM, "0"}, {kwMAXIMUM, "10"}}));
    // The edges 0 and 10 count as inside, so only values beyond them are logged.
    for (double v : {0.0, 10.0, 5.0})
        EXPECT_EQ("(none)", format(v)) << v;
    EXPECT_EQ("-1", format(-1));
    EXPECT_EQ("11", format(11));
}
