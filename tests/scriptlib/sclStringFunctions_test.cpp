/*
 * Evaluates string functions inside small programs and compares the text or number they give. Most
 * rows state an expression with its expected result, and the last table states errors with their
 * offsets. The first test builds its program by hand, while the pattern test goes through
 * evaluateScript. Positions count from 1, and a search that finds nothing gives -1.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/testTask.h"
#include "script/sclVariable.h"
#include "scriptlib/scriptEvaluation.h"

namespace {

TEST(sclStringFunctions, CutAndSearch)
{
    // Lengths beyond the text are cut down, not refused: MID$("0123456789", 5, 8) begins at the
    // fifth character, "4", and has six left to give, "456789". An empty text to search for is
    // found at 1.
    struct {
        const char* expression;
        const char* text; // for a text result
        double number;    // for a number result
    } cases[] = {
        {"LEFT$(\"abcdef\", 2)", "ab", 0},
        {"LEFT$(\"ab\", 5)", "ab", 0},
        {"LEFT$(\"ab\", 0)", "", 0},
        {"LEFT$(\"abcdef\", 2 ^ 3)", "abcdef", 0},
        {"RIGHT$(\"abcdef\", 2)", "ef", 0},
        {"RIGHT$(\"ab\", 9)", "ab", 0},
        {"MID$(\"abcdef\", 2, 3)", "bcd", 0},
        {"MID$(\"abcdef\", 5, 9)", "ef", 0},
        {"MID$(\"abc\", 9, 1)", "", 0},
        {"LEN(\"abc\" + TAB$)", nullptr, 4},
        {"POS(\"abcabc\", \"ca\")", nullptr, 3},
        {"POS(\"abc\", \"\")", nullptr, 1},
        {"POS(\"abc\", \"x\")", nullptr, -1},
        {"LEN(MID$(\"0123456789\", 5, 8))", nullptr, 6},
        {"MID$(\"0123456789\", 5, 8)", "456789", 0},
        {"MID$(\"0123456789\", 11, 1)", "", 0},
        {"MID$(\"0123456789\", 5, 0)", "", 0},
        {"POS(\"abc\", \"c\")", nullptr, 3},
        {"POS(\"\", \"\")", nullptr, 1},
        {"POS(\"ab\", \"abc\")", nullptr, -1},
    };
    for (const auto& c : cases) {
        // The variable's name has to fit the result's kind, R$ for text and R for a number. A null
        // text in the row chooses the number.
        std::string text = std::string(c.text ? "R$ = " : "R = ") + c.expression;
        testProgram program(text.c_str());
        testTask task(program);
        EXPECT_EQ(1, task.run()) << c.expression;
        EXPECT_EQ(-1, task.error()) << c.expression;
        sclValue v;
        task.findVariable(c.text ? "R$" : "R", c.text ? 2 : 1)->getValueDirect(v);
        if (c.text) {
            EXPECT_EQ(std::string(c.text), std::string(v.text.c_str())) << c.expression;
        } else {
            EXPECT_EQ(c.number, v.number) << c.expression;
        }
    }
}

TEST(sclStringFunctions, Patterns)
{
    // Here # matches a digit, and a match is the shortest that fits: #+ in "ab12cd" begins and
    // ends at 3. A suffix can stretch it, so "123;" gives "123" with ";" and "123" gives "1"
    // without one. A prefix has to stand at the very start. DECODEREGEX$ answers a missing prefix
    // or suffix with an empty text, not an error.
    struct {
        const char* expression;
        const char* text; // for a text result
        double number;    // for a number result
    } cases[] = {
        {"REGEXPOS(\"ab12cd\", \"#+\")", nullptr, 3},
        {"REGEXEND(\"ab12cd\", \"#+\")", nullptr, 3},
        {"REGEXEND(\"ab12cd\", \"#*\")", nullptr, 0},
        {"REGEXPOS(\"abc\", \"x|c\")", nullptr, 3},
        {"REGEXPOS(\"abc\", \"#\")", nullptr, -1},
        {"REGEXEND(\"abc\", \"#\")", nullptr, -1},
        {"REGEXPOS(\"abc\", \"\")", nullptr, 1},
        {"REGEXEND(\"\", \"\")", nullptr, 1},
        {"REGEXPOS(\"a,b\", \",\")", nullptr, 2},
        {"DECODEREGEX$(\"VAL=123;\", \"VAL=\", \"#+\", \";\")", "123", 0},
        {"DECODEREGEX$(\"123;\", \"\", \"#+\", \";\")", "123", 0},
        {"DECODEREGEX$(\"123\", \"\", \"#+\", \"\")", "1", 0},
        {"DECODEREGEX$(\"xVAL=1;\", \"VAL=\", \"#+\", \";\")", "", 0},
        {"DECODEREGEX$(\"VAL=1\", \"VAL=\", \"#+\", \";\")", "", 0},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, c.text != nullptr);
        EXPECT_EQ(-1, o.error) << c.expression;
        if (c.text)
            EXPECT_EQ(std::string(c.text), o.text) << c.expression;
        else
            EXPECT_EQ(c.number, o.number) << c.expression;
    }

    // Offsets are four greater than the place in the expression: the quote of "(a" is at 16 there
    // and is reported at 20. In DECODEREGEX$ the middle pattern may not be empty, though the
    // prefix and suffix may.
    struct {
        const char* expression;
        long offset; // of the pattern that is wrong
    } bad[] = {
        {"REGEXPOS(\"abc\", \"(a\")", 20},
        {"REGEXEND(\"abc\", \"a)\")", 20},
        {"DECODEREGEX$(\"abc\", \"a*\", \"b\", \"\")", 24},
        {"DECODEREGEX$(\"abc\", \"a\", \"\", \"\")", 29},
        {"DECODEREGEX$(\"abc\", \"a\", \"b\", \"[c\")", 34},
    };
    for (const auto& c : bad) {
        scriptOutcome o = evaluateScript(c.expression, false);
        EXPECT_EQ(141, o.error) << c.expression;
        EXPECT_EQ(c.offset, o.errorOffset) << c.expression;
    }
}

}
