#include <gtest/gtest.h>

#include <string>

#include "script/testTask.h"
#include "script/sclVariable.h"

namespace {

TEST(sclStringFunctions, CutAndSearch)
{
    struct {
        const char* expression;
        const char* text;   // for a text result
        double number;      // for a number result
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
    };
    for (const auto& c : cases) {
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

}
