/*
 * Checks how a request parameter is built from its keyword lines and how it then reads a message.
 * Most tests take a finished parameter from parameter() and hand it to expectReads(), which runs
 * each message against a task of its own and compares the result, the byte position, the running
 * number and the variable. A parameter must have answered complete to its END before it reads. The
 * last test goes the other way: it feeds lines that end in a refusal and looks at the answer to
 * the last one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "drivers/grequestParameter.h"
#include "script/sclVariable.h"
#include "script/testTask.h"
#include "support/keywordLines.h"

namespace {

// A parameter of that type word, fed its lines and its END.
std::unique_ptr<grequestParameter> parameter(int32_t word, const keywordLines& lines)
{
    std::unique_ptr<grequestParameter> made = createRequestParameter(word);
    EXPECT_NE(nullptr, made);
    // EXPECT_NE records the failure but does not leave the function, so a null pointer has to
    // return here, before the loop calls through it.
    if (!made)
        return made;
    for (const auto& l : lines)
        EXPECT_EQ(setter::accepted, made->parseAttribute(l.first, gstr(l.second.c_str()))) << l.second;
    // The END must be answered with complete, which shows that the lines named all the type needs;
    // lines that lack something get incomplete in KeywordLines.
    EXPECT_EQ(setter::complete, made->parseAttribute(kwEND, gstr("")));
    return made;
}

// The variable's value as text: a number as %g, a truth as 0 or 1, a text as it is; "-" when
// the task has no such variable.
std::string valueOf(testTask& task, const char* name)
{
    sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::strlen(name)));
    if (!v)
        return "-";
    sclValue value;
    v->getValueDirect(value);
    char buffer[32];
    switch (value.kindOf()) {
    case sclValue::booleanKind: return value.truth ? "1" : "0";
    // The length goes along with the pointer, so a text holding a zero byte is compared whole
    // instead of ending at that byte.
    case sclValue::stringKind: return std::string(value.text.c_str(), static_cast<size_t>(value.text.length));
    // %g keeps six significant digits and drops trailing zeros, so 42 times 0.1 compares as "4.2"
    // and a tiny binary rounding error does not show.
    default: std::snprintf(buffer, sizeof buffer, "%g", value.number); return buffer;
    }
}

struct readRow {
    const char* name;
    const char* message;
    int result;
    const char* value; // of the variable read, "-" when it is not set
    uint32_t position; // after the read (it starts at 0)
};

// Each row starts at byte 0 with the number at 3. A read that succeeds must move the position and
// raise the number to 4; one that fails must leave both as they were and set no variable.
void expectReads(grequestParameter& p, const char* variable, std::initializer_list<readRow> rows)
{
    for (const readRow& r : rows) {
        // A new program and task for each row: with a shared one, the value of an earlier row
        // would still be there where a failed read expects "-".
        testProgram program("");
        testTask task(program);
        uint32_t position = 0;
        int32_t number = 3;
        const auto length = static_cast<uint32_t>(std::strlen(r.message));
        EXPECT_EQ(r.result, p.read(task, r.message, length, position, number)) << r.name;
        EXPECT_EQ(r.position, position) << r.name;
        EXPECT_EQ(r.result ? 4 : 3, number) << r.name;
        // valueOf returns a std::string, so the texts are compared, not the pointers.
        EXPECT_EQ(r.value, valueOf(task, variable)) << r.name;
    }
}

} // namespace

TEST(grequestParameter, BitFieldsSetTheirNamedBits)
{
    // The line gives the bit's number first, then the truth variable that receives it.
    auto bits = parameter(kwBIT_FIELD, {{kwVARIABLE, "0, B0%"}, {kwVARIABLE, "5, B5%"}});
    const char* both[] = {"B0%", "B5%"};
    // 0x21: bits 0 and 5; 0x40: neither (bit 6 is not read).
    for (const auto& [message, expected] : std::vector<std::pair<const char*, const char*>>{{"!", "11"}, {"@x", "00"}}) {
        testProgram program("");
        testTask task(program);
        uint32_t position = 0;
        int32_t number = 1;
        ASSERT_EQ(1, bits->read(task, message, static_cast<uint32_t>(std::strlen(message)), position, number));
        // The field takes one byte whatever follows: the x after @ stays unread.
        EXPECT_EQ(1u, position) << message;
        // The two values are joined, so "00" also proves that a clear bit is written as 0; a
        // variable left unset would add "-" instead.
        EXPECT_EQ(expected, valueOf(task, both[0]) + valueOf(task, both[1])) << message;
    }
    expectReads(*bits, "B0%", {{"no byte left", "", 0, "-", 0}});
}

TEST(grequestParameter, BooleansReadTheirTexts)
{
    // The text has to stand at the position itself. XON contains ON, but one byte later, so it is
    // not found.
    auto flag = parameter(kwBOOLEAN, {{kwVARIABLE, "F%"}, {kwTRUE, "ON"}, {kwFALSE, "OFF"}});
    expectReads(*flag, "F%",
                {
                    {"the true text, a byte left", "ONX", 1, "1", 2},
                    {"the false text", "OFF", 1, "0", 3},
                    {"neither at the position", "XON", 0, "-", 0},
                });
}

TEST(grequestParameter, NumbersInTheirFormat)
{
    // The format gives base, sign, decimal point and width. "-12.5" fills the five bytes and is
    // multiplied by 0.1, giving -1.25. In "  42 X" the field is "  42 ", so blanks on both sides
    // are allowed and the X is left for what comes next.
    auto field = parameter(kwNUMBER, {{kwVARIABLE, "N"}, {kwFORMAT, "10, SIGNED, YES, 5"}, {kwFACTOR, "0.1"}});
    expectReads(*field, "N",
                {
                    {"a signed decimal field", "-12.5", 1, "-1.25", 5},
                    {"text after the number in its field", "12 AB", 0, "-", 0},
                    {"blanks before the number count as read", "  42 X", 1, "4.2", 5},
                    {"a field of blanks", "     ", 0, "-", 0},
                    {"fewer bytes than the width", "12", 0, "-", 0},
                });
    // With no width the number itself decides where the field ends, so letters after it are no
    // error here, unlike in the field of five bytes.
    auto open = parameter(kwNUMBER, {{kwVARIABLE, "N"}, {kwFORMAT, "10, UNSIGNED, NO"}});
    expectReads(*open, "N",
                {
                    {"without a width it stops where the number does", "12AB", 1, "12", 2},
                    {"no decimal point: the point ends it", "12.5", 1, "12", 2},
                    {"no sign allowed", "-3", 0, "-", 0},
                    {"no digit", "AB", 0, "-", 0},
                    {"nothing at all", "", 0, "-", 0},
                });
    // The offset is added to the number read: 1F is 31, and 31 + 1 gives 32.
    auto hexadecimal = parameter(kwNUMBER, {{kwVARIABLE, "N"}, {kwFORMAT, "16"}, {kwOFFSET, "1"}});
    expectReads(*hexadecimal, "N", {{"base 16", "1F", 1, "32", 2}});
}

TEST(grequestParameter, PatternsAndListedTexts)
{
    // The match has to begin at the position: in "1ABC;" the 1 fits neither the letters nor the
    // semicolon, and the reader does not search further on.
    auto pattern = parameter(kwSTRING, {{kwVARIABLE, "T$"}, {kwPATTERN, "\"[A-Z]*;\""}});
    expectReads(*pattern, "T$",
                {
                    {"the matched bytes", "ABC;12", 1, "ABC;", 4},
                    {"anchored at the position", "1ABC;", 0, "-", 0},
                });
    auto unnamed = parameter(kwSTRING, {{kwPATTERN, "X"}});
    expectReads(*unnamed, "T$", {{"no variable: the bytes are only read", "XY", 1, "-", 1}});

    // The variable receives the number before the text, not the text: MAN stores 2 and uses three
    // bytes, leaving UAL unread.
    auto listed = parameter(kwSTRINGS, {{kwVARIABLE, "MODE"}, {kwSTRING, "2, MAN"}, {kwSTRING, "1, AUTO"}});
    expectReads(*listed, "MODE",
                {
                    {"the text's number", "MANUAL", 1, "2", 3},
                    {"another one", "AUTO", 1, "1", 4},
                    {"none stands there", "MA", 0, "-", 0},
                });
    // The texts are tried in the order of their numbers, not of their lines.
    auto ordered = parameter(kwSTRINGS, {{kwVARIABLE, "MODE"}, {kwSTRING, "9, AB"}, {kwSTRING, "4, A"}});
    // AB begins with both texts. A has the lower number, 4, so it wins and one byte is used,
    // although AB would match more.
    expectReads(*ordered, "MODE", {{"the lower number first", "AB", 1, "4", 1}});
}

TEST(grequestParameter, KeywordLines)
{
    // In the rows of two lines the first one prepares the case. "1, B%" followed by "1, C%" is
    // givenTwice because the bit number repeats, although the variables differ.
    struct row {
        const char* name;
        int32_t word;
        keywordLines lines;
        int answer; // to the last line
    } rows[] = {
        {"bit 6", kwBIT_FIELD, {{kwVARIABLE, "6, B%"}}, setter::badValue},
        {"a bit to a number", kwBIT_FIELD, {{kwVARIABLE, "1, B"}}, setter::badValue},
        {"a bit twice", kwBIT_FIELD, {{kwVARIABLE, "1, B%"}, {kwVARIABLE, "1, C%"}}, setter::givenTwice},
        {"no bit named", kwBIT_FIELD, {{kwEND, ""}}, setter::incomplete},
        {"base 10 alone", kwNUMBER, {{kwFORMAT, "10"}}, setter::badValue},
        {"base 10 without the point word", kwNUMBER, {{kwFORMAT, "10, SIGNED"}}, setter::badValue},
        {"base 12", kwNUMBER, {{kwFORMAT, "12"}}, setter::badValue},
        {"a width of 0", kwNUMBER, {{kwFORMAT, "16, 0"}}, setter::badValue},
        {"a format twice", kwNUMBER, {{kwFORMAT, "16"}, {kwFORMAT, "8"}}, setter::givenTwice},
        {"a number to a text", kwNUMBER, {{kwVARIABLE, "N$"}}, setter::badValue},
        {"a number without format", kwNUMBER, {{kwVARIABLE, "N"}, {kwEND, ""}}, setter::incomplete},
        {"a factor twice", kwNUMBER, {{kwFACTOR, "2"}, {kwFACTOR, "2"}}, setter::givenTwice},
        {"a pattern to a number", kwSTRING, {{kwVARIABLE, "N"}}, setter::badValue},
        {"a pattern twice", kwSTRING, {{kwPATTERN, "A"}, {kwPATTERN, "B"}}, setter::givenTwice},
        {"a variable without a pattern", kwSTRING, {{kwVARIABLE, "T$"}, {kwEND, ""}}, setter::incomplete},
        {"a text without its number", kwSTRINGS, {{kwSTRING, "MAN"}}, setter::badValue},
        {"an empty text", kwSTRINGS, {{kwSTRING, "1, \"\""}}, setter::badValue},
        {"a number twice", kwSTRINGS, {{kwSTRING, "1, A"}, {kwSTRING, "1, B"}}, setter::givenTwice},
        {"texts without a variable", kwSTRINGS, {{kwSTRING, "1, A"}, {kwEND, ""}}, setter::incomplete},
    };
    for (const row& r : rows) {
        std::unique_ptr<grequestParameter> made = createRequestParameter(r.word);
        ASSERT_NE(nullptr, made) << r.name;
        int last = setter::accepted;
        // Just the last answer is kept, so a row checks the line it is about and not the ones
        // leading up to it.
        for (const auto& l : r.lines)
            last = made->parseAttribute(l.first, gstr(l.second.c_str()));
        EXPECT_EQ(r.answer, last) << r.name;
    }
    // A keyword that is no parameter type gives a null pointer, which a caller has to test for.
    EXPECT_EQ(nullptr, createRequestParameter(kwQUERY));
}
