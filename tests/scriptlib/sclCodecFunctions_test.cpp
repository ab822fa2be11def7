/*
 * Runs a program's own decoders and encoders through DECODE and ENCODE$, and checks what happens
 * when an entry is missing, is of the wrong kind or is defined twice. The tests feed the same
 * definition lines to a fresh testProgram before using it; a testTask then runs the program, and
 * its variables or its error are read back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "script/sclVariable.h"
#include "script/testTask.h"
#include "scriptlib/programLines.h"

namespace {

using line = programLine;

// An entry opens with its number and kind, takes the lines that follow and closes at kwEND, so the
// order of the rows matters.
const std::vector<line> codecs = {
    {kwDECODER, "1, DIGITAL STRINGS"},
    {kwVALUE_STRING, "4, \"HAUT\""},
    {kwVALUE_STRING, "9, \"BAS\""},
    {kwEND, ""},
    {kwENCODER, "2, STRING"},
    {kwWIDTH, "5, RIGHT, ."},
    {kwEND, ""},
    {kwDECODER, "3, STRING"},
    {kwPATTERN, "#*"},
    {kwEND, ""},
};

TEST(sclCodecFunctions, TheProgramsDecodersAndEncodersRunInExpressions)
{
    // BAS gives 9 and HAUT 4, hence 13. Encoder 2 fills "ab" on the left with points up to width
    // 5, and decoder 3 takes the leading digits "12" of "12x".
    testProgram program("A = DECODE(\"BAS\", 1) + DECODE(\"HAUT\", 1)\n"
                        "B = DECODE(\"RIEN\", 1)\n"
                        "T$ = ENCODE$(2, \"ab\") + DECODE$(\"12x\", 3)");
    defineProgramLines(program, codecs);
    testTask task(program);
    task.run();
    EXPECT_EQ(-1, task.error());
    sclValue v;
    // The second argument is the length of the name, so "T$" needs 2.
    task.findVariable("A", 1)->getValueDirect(v);
    EXPECT_EQ(13, v.number);
    task.findVariable("B", 1)->getValueDirect(v);
    EXPECT_EQ(0, v.number) << "a text that no value string begins gives the empty value";
    task.findVariable("T$", 2)->getValueDirect(v);
    EXPECT_STREQ("...ab12", v.text.c_str());
}

TEST(sclCodecFunctions, MissingEntriesAndWrongKinds)
{
    // Offsets count characters from 0. An unknown number is reported at that number (16 is the 7
    // in the first row), a decoder of the wrong kind at the function's name (4 or 5).
    struct row {
        const char* text;
        int32_t error;
        long offset;
    } rows[] = {
        {"A = DECODE(\"1\", 7)", sclError::unknownDecoder, 16},
        {"A = DECODE(\"1\", 3)", sclError::numericalDecoderExpected, 4},
        {"A$ = DECODE$(\"BAS\", 1)", sclError::stringDecoderExpected, 5},
        {"A% = DECODE%(\"BAS\", 1)", sclError::booleanDecoderExpected, 5},
        {"A$ = ENCODE$(5, \"x\")", sclError::unknownEncoder, 13},
        {"A$ = ENCODE$(2, 12)", sclError::typeMismatch, 16},
    };
    for (const row& r : rows) {
        testProgram program(r.text);
        defineProgramLines(program, codecs);
        testTask task(program);
        task.run();
        EXPECT_EQ(r.error, task.error()) << r.text;
        EXPECT_EQ(r.offset, task.errorOffset()) << r.text;
    }
}

TEST(sclCodecFunctions, ANumberUsedTwice)
{
    testProgram program("");
    defineProgramLines(program, codecs);
    // The number decides, not the kind: decoder 1 exists as DIGITAL, and a STRING decoder 1 is
    // still refused.
    EXPECT_EQ(setter::givenTwice, program.setAttribute(kwDECODER, gstr("1, STRING")));
    EXPECT_EQ(setter::givenTwice, program.setAttribute(kwENCODER, gstr("2, BISTATE")));
    EXPECT_EQ(setter::badValue, program.setAttribute(kwENCODER, gstr("STRING, NAME")));
}

}
