/*
 * Evaluates the functions that turn texts and byte strings into numbers and back, one expression
 * per row. The first two tests pin the decimal mark to a comma through separatorScope, so that
 * functions that follow the user's conventions can be told from those that use a point whatever
 * the locale. The last test lists input that is refused, with its error number.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/locale.h"
#include "support/separatorScope.h"
#include "scriptlib/scriptEvaluation.h"

namespace {

TEST(sclConversions, NumbersFromTexts)
{
    separatorScope locale(",");
    // Reading stops at the first character that does not fit: "1012" as binary gives 101, that is
    // 5, and "1,5.5" ends at the second mark. LEVAL reads the high byte first, as HILOVAL does (1
    // * 256 + 2 = 258), and BEVAL the low byte first, as LOHIVAL does. BCDVAL takes a half byte
    // above 9 at its value: 0x1A is 1 * 10 + 10 = 20.
    struct {
        std::string expression;
        double value;
    } cases[] = {
        {"IVAL(\"$1F\")", 31},
        {"IVAL(\"%101\")", 5},
        {"IVAL(\"&17\")", 15},
        {"IVAL(\"2.5\")", 2.5},
        {"IVAL(\"  -12abc\")", -12},
        {"VAL(\"2,5\")", 2.5},
        {"VAL(\"2.5\")", 2.5}, // either decimal mark
        {"VAL(\" 45.5 %\")", 45.5},
        {"VAL(\"1,5.5\")", 1.5},
        {"VAL(\"abc\")", 0},
        {"VAL(\"\")", 0},
        {"VAL(\"1,5e\")", 1.5},
        {"HEXVAL(\"ff\")", 255},
        {"BINVAL(\"1012\")", 5},
        {"OCTVAL(\"-17\")", -15},
        {"ASCII(\"\xFF\")", 255},
        {"SASCII(\"\xFF\")", -1},
        {"ASCII(\"\")", 0},
        {"HILOVAL(\"\x01\x02\")", 258},
        {"LEVAL(\"\x01\x02\")", 258},
        {"LOHIVAL(\"\x01\x02\")", 513},
        {"BEVAL(\"\x01\x02\")", 513},
        {"SHILOVAL(\"\xFF\xFE\")", -2},
        {"SLEVAL(\"\xFF\xFE\")", -2},
        {"SLOHIVAL(\"\xFE\xFF\")", -2},
        {"SBEVAL(\"\xFE\xFF\")", -2},
        {"HILOVAL(\"\")", 0},
        {"BCDVAL(\"\x12\x34\")", 1234},
        {"BCDVAL(\"\x1A\")", 20},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, false);
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(c.value, o.number) << c.expression;
    }
}

TEST(sclConversions, TextsAndByteStrings)
{
    separatorScope locale(",");
    // A number too wide for its field loses its high part: 65536 + 258 in two bytes leaves 1 and
    // 2, and FMT$ shortens 12345 to "345". Negative numbers fill the bytes in two's complement,
    // but the digit formats put a minus sign in front that does not count in the width. OCTFMT$
    // rounds first: 8.6 becomes 9, octal 11. The last row needs the std::string constructor with a
    // length, as its text holds a zero byte.
    struct {
        const char* expression;
        std::string value;
    } cases[] = {
        {"HILOFMT$(258, 2)", "\x01\x02"},
        {"LEFMT$(258, 2)", "\x01\x02"},
        {"LOHIFMT$(258, 2)", "\x02\x01"},
        {"BEFMT$(258, 2)", "\x02\x01"},
        {"HILOFMT$(-1, 2)", "\xFF\xFF"},
        {"LOHIFMT$(-258, 3)", "\xFE\xFE\xFF"},
        {"HILOFMT$(65536 + 258, 2)", "\x01\x02"},
        {"HILOFMT$(-1, 200)", std::string(200, '\xFF')},
        {"HEXFMT$(255, 4)", "00FF"},
        {"HEXFMT2$(255, 1)", "f"},
        {"BINFMT$(-5, 4)", "-0101"},
        {"OCTFMT$(8.6, 3)", "011"},
        {"BCDFMT$(1234, 2)", "\x12\x34"},
        {"BCDFMT$(12345, 2)", "\x23\x45"},
        {"FMT$(3.14159, 3, 2)", "003.14"},
        {"FMT$(-5, 2, 0)", "-05"},
        {"FMT$(12345, 3, 0)", "345"},
        {"FMT$(0.5, 0, 1)", ".5"},
        {"FMT$(1, 0, 0)", ""},
        {"STR$(1234567890)", "1,23456789e+9"},
        {"ISTR$(1234567890)", "1.23456789e+9"},
        {"STR$(-0.25)", "-0,25"},
        {"ISTR$(-0.25)", "-0.25"},
        {"STR$(0.000001)", "1e-6"},
        {"HCNV$(\"41 42\")", "AB"},
        {"HCNV$(\"\")", ""},
        {"CCNV$(\"A\\x41\\n\\q\")", "AA\nq"},
        {"CHR$(LEN(CHR$(0))) + CHR$(0)", std::string("\x01\x00", 2)},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, true);
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(c.value, o.text) << c.expression;
    }
}

TEST(sclConversions, BadInput)
{
    // HCNV$ wants a blank between byte pairs, so "4142" fails. A backslash does not escape the
    // closing quote in a script text, which leaves CCNV$ with a lone backslash at the end. 130
    // bytes of 0xFF come near 2^1040 and 160 bytes of 0x99 make 320 digits; both exceed the range
    // of a double.
    struct {
        std::string expression;
        int32_t error;
    } cases[] = {
        {"CHR$(256)", 7},
        {"CHR$(-1)", 7},
        {"FMT$(1, 101, 0)", 29},
        {"FMT$(1, 1, 101)", 29},
        {"BCDFMT$(-1, 2)", 29},
        {"HEXFMT$(1, 100000)", 29},
        {"HCNV$(\"4142\")", 140},
        {"HCNV$(\"41-42\")", 140},
        {"CCNV$(\"A\\\")", 139},
        {"CCNV$(\"\\x4\")", 139},
        {"HILOVAL(\"" + std::string(130, '\xFF') + "\")", 62},
        {"BCDVAL(\"" + std::string(160, '\x99') + "\")", 62},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error, evaluateScript(c.expression, false).error) << c.expression;
    }
}

}
