/*
 * Tests the script language's keyword table from two sides. Some tests look words up and inspect
 * the descriptions and handler objects they get back. The others build a testProgram from a short
 * text, run it in a testTask and then read the error code, the error offset, the messages shown or
 * the variables left behind. A task refers to its program, so the program is declared first, and
 * results are read after run(). Error offsets count from the start of the whole program text,
 * across line breaks.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/sclHandlers.h"
#include "script/sclKeywordTable.h"
#include "support/recordingJournal.h"
#include "scriptErrors.h"
#include "testTask.h"

using enum sclCategory;

namespace {

// Lookups go through one shared instance, so two lookups of the same keyword can be compared by
// pointer, as the letter case test does.
const sclKeywordTable& table() { return sclKeywordTable::instance(); }

TEST(sclKeywordTable, HoldsEveryKeywordOnce)
{
    std::set<std::string> words;
    for (const sclKeywordDescription& description : sclKeywordDescriptions) {
        // The range is asserted, not just expected, because a family number also serves as an
        // index into sclKeywordFamilies further down.
        ASSERT_GE(description.family, 0);
        ASSERT_LT(description.family, sclKeywordFamilyCount);
        EXPECT_TRUE(words.insert(description.word).second) << description.word;
        EXPECT_NE(nullptr, table().find(description.word, static_cast<int32_t>(std::strlen(description.word))))
            << description.word;
    }
    // A duplicate word leaves the set smaller than the number of descriptions, so this size check
    // also ties the distinct words to sclKeywordCount.
    EXPECT_EQ(static_cast<size_t>(sclKeywordCount), words.size());
}

// Runs a program and answers what came of it: "unbuilt WORD" when a keyword not built yet
// stopped it, "error N at O", "shown K:TEXT" for the first message shown, else the value of
// the variable named.
std::string outcomeOf(const char* text, const char* variable)
{
    // The journal is declared before the task so that it exists for the whole run and outlives the
    // task.
    recordingJournal journal;
    testProgram program(text);
    testTask task(program);
    int result = task.run();
    // The journal is searched before the error code is looked at, so a run stopped by an unbuilt
    // keyword is reported by that keyword's name even if the task also holds an error.
    for (const auto& entry : journal.snapshot()) {
        // \xE9 is a single byte, the e acute of Latin-1; in a UTF-8 journal text this search would
        // find nothing.
        size_t at = entry.text.find("mot-cl\xE9 ");
        if (at != std::string::npos) {
            at += std::strlen("mot-cl\xE9 ");
            // The word runs up to the next comma. Without a comma, find answers npos, the count
            // stays larger than what is left, and substr takes the rest of the text.
            return "unbuilt " + entry.text.substr(at, entry.text.find(',', at) - at);
        }
    }
    // A task without an error answers -1, so code 0 would count as an error here.
    if (task.error() >= 0)
        return "error " + std::to_string(task.error()) + " at " + std::to_string(task.errorOffset());
    if (result != 1)
        return "stopped";
    // A message takes precedence over the variable, which is why the INFO row can leave its
    // variable name empty.
    if (!task.prints.empty())
        return "shown " + task.prints.front();
    sclVariable* found = task.findVariable(variable, static_cast<int32_t>(std::strlen(variable)));
    if (!found)
        return "no variable";
    sclValue v;
    found->getValueDirect(v);
    if (v.kindOf() == sclValue::stringKind)
        return std::string(v.text.c_str(), static_cast<size_t>(v.text.length));
    std::ostringstream number;
    // A stream writes 6.0 as "6" where std::to_string would write "6.000000", so the expected
    // values in the rows stay short. Booleans come out as "1" or "0".
    number << (v.kindOf() == sclValue::booleanKind ? static_cast<double>(v.truth) : v.number);
    return number.str();
}

// One keyword of every family, run as the family runs it: operators and constants combine,
// flow statements move the read position, functions answer values, dialogue shows messages,
// program calls look their program up; the families not built yet stop the run naming the
// keyword. The program's first keyword must belong to the row's family.
TEST(sclKeywordTable, EveryFamilyRunsAsItsFamily)
{
    // Each row holds the family, a keyword of it, the program, the variable to read and the
    // outcome as outcomeOf words it. The FOR row adds 1 + 2 + 3 and expects "6". In "R = FLEN(1)"
    // the error stands at 9, the argument, while "DISABLECMD 1" fails at 12, the end of the text.
    // The WKDAY date is a Sunday whichever of 1 and 7 is the month, so Sunday counts as 7.
    struct {
        sclKeywordFamily family;
        const char* keyword;
        const char* text;
        const char* variable;
        std::string expected;
    } cases[] = {
        {operatorFamily, "NOT", "R% = NOT FALSE% AND TRUE% : REM x", "R%", "1"},
        {flowControlFamily, "FOR", "R = 0\nFOR I = 1 TO 3 STEP 1\nR = R + I\nNEXT", "R", "6"},
        {textFamily, "LEFT$", "R$ = LEFT$(\"abc\", 2)", "R$", "ab"},
        {conversionFamily, "HEXVAL", "R = HEXVAL(\"ff\")", "R", "255"},
        {formattingFamily, "CHR$", "R$ = CHR$(65)", "R$", "A"},
        {mathematicsFamily, "ABS", "R = ABS(-2)", "R", "2"},
        {dateTimeFamily, "WKDAY", "R = WKDAY(MKTIME(1, 7, 2001, 0, 0, 0))", "R", "7"},
        {fileFamily, "CLOSE", "CLOSE 1", "", "error " + std::to_string(sclError::fileNotOpen) + " at 6"},
        {filePositionFamily, "FLEN", "R = FLEN(1)", "R", "error " + std::to_string(sclError::fileNotOpen) + " at 9"},
        {userDialogueFamily, "INFO", "INFO \"i\"", "", "shown 0:i"},
        {dialogStatementFamily, "ADDLITEM", "ADDLITEM 1", "",
         "error " + std::to_string(sclError::listItemOutsideDialogSubroutine) + " at 0"},
        {dialogItemFamily, "COUNTLITEMS", "N = 0\nR = COUNTLITEMS(N)", "R",
         "error " + std::to_string(sclError::listItemOutsideDialogSubroutine) + " at 10"},
        {registerFunctionFamily, "ANAMAX", "R = ANAMAX(\"A\")", "R",
         "error " + std::to_string(sclError::unknownRegister) + " at 11"},
        {registerStatementFamily, "CLRANAMAX", "CLRANAMAX \"A\"", "",
         "error " + std::to_string(sclError::unknownRegister) + " at 10"},
        {driverStatusFamily, "DRVDATA$", "R$ = DRVDATA$", "R$", ""},
        {driverStatementFamily, "DISABLECMD", "DISABLECMD 1", "", "error 76 at 12"},
        {driverObjectFamily, "DRVPRM", "R = DRVPRM(\"a\", \"b\", \"c\")", "R",
         "error " + std::to_string(sclError::unknownSerialPort) + " at 11"},
        {driverObjectStatementFamily, "MASKDRVOBJ", "MASKDRVOBJ 1", "",
         "error " + std::to_string(sclError::tooFewArguments) + " at 12"},
        {programFamily, "CALL", "CALL \"INCONNU\"", "", "error " + std::to_string(sclError::unknownSclProgram) + " at 5"},
        {taskContextFamily, "PRGNAME$", "R$ = PRGNAME$", "R$", "TEST"},
    };
    std::set<sclKeywordFamily> covered;
    for (const auto& c : cases) {
        const sclKeywordEntry* entry = table().findEntry(c.keyword, static_cast<int32_t>(std::strlen(c.keyword)));
        // A missing entry ends the test here, since the next line reads through the pointer.
        ASSERT_NE(nullptr, entry) << c.keyword;
        EXPECT_EQ(c.family, entry->description.family) << c.keyword;
        covered.insert(c.family);
        EXPECT_EQ(c.expected, outcomeOf(c.text, c.variable)) << sclKeywordFamilies[c.family] << ": " << c.text;
    }
    // The set ignores a second row for the same family, so its size reaches sclKeywordFamilyCount
    // only when each family has a row. A new family needs a new row above.
    EXPECT_EQ(static_cast<size_t>(sclKeywordFamilyCount), covered.size());
}

TEST(sclKeywordTable, LettersCaseIsIgnoredButSuffixesCount)
{
    sclKeyword* time = table().find(gstr("TIME"));
    ASSERT_NE(nullptr, time);
    EXPECT_EQ(time, table().find(gstr("time")));
    EXPECT_EQ(time, table().find(gstr("Time")));
    // The suffix is part of the word: TIME and TIME$ are two keywords with different handlers, and
    // LEFT without its $ is no keyword at all.
    EXPECT_NE(time, table().find(gstr("TIME$")));
    EXPECT_EQ(table().find(gstr("LEFT$")), table().find(gstr("left$")));
    EXPECT_EQ(nullptr, table().find(gstr("LEFT")));
    EXPECT_EQ(nullptr, table().find(gstr("TIMEX")));
}

TEST(sclKeywordTable, HandlerKindsAndArgumentTypes)
{
    EXPECT_EQ(sclKeywordKind::doWord, table().find(gstr("DO"))->getKeywordKind());
    EXPECT_EQ(sclKeywordKind::toWord, table().find(gstr("TO"))->getKeywordKind());
    EXPECT_EQ(sclKeywordKind::stepWord, table().find(gstr("STEP"))->getKeywordKind());
    EXPECT_EQ(sclKeywordKind::thenWord, table().find(gstr("THEN"))->getKeywordKind());
    EXPECT_EQ(sclKeywordKind::gotoWord, table().find(gstr("GOTO"))->getKeywordKind());
    EXPECT_EQ(sclKeywordKind::gosubWord, table().find(gstr("GOSUB"))->getKeywordKind());
    // The cast gives null when the handler is of another class, so the assertion below checks the
    // class before the description is read.
    auto* left = dynamic_cast<sclFunction*>(table().find(gstr("LEFT$")));
    ASSERT_NE(nullptr, left);
    EXPECT_EQ(2, left->description.argumentCount);
    EXPECT_EQ(sclArgumentType::text, left->description.types[0]);
    // This type is what makes a negative count fail: LEFT$("abc", -1) is refused with
    // unsignedIntegerExpected in KeywordsInTheWrongPlace.
    EXPECT_EQ(sclArgumentType::uint32, left->description.types[1]);
    auto* crc = dynamic_cast<sclFunction*>(table().find(gstr("CRC16")));
    ASSERT_NE(nullptr, crc);
    EXPECT_EQ(1, crc->description.acceptsMore);
    auto* elseKeyword = dynamic_cast<sclBlockCommand*>(table().find(gstr("ELSE")));
    ASSERT_NE(nullptr, elseKeyword);
    EXPECT_EQ(sclBlockEnd::elseBlock, elseKeyword->blockKind);
    EXPECT_EQ(sclError::misplacedElse, elseKeyword->misplacedError);
    auto* setpvar = dynamic_cast<sclCommand*>(table().find(gstr("SETPVAR")));
    ASSERT_NE(nullptr, setpvar);
    EXPECT_EQ(parentVariableCategory, setpvar->category);
}

TEST(sclKeywordTable, Constants)
{
    // The target's suffix follows the kind of the value: R for a number (2), R% for a truth value
    // (4), R$ for a text (1). The text is null in the rows that compare a number.
    struct {
        const char* expression;
        const char* target;
        int32_t kind;
        double number;
        const char* text;
    } cases[] = {
        {"PI", "R", 2, 3.1415927410125732421875, nullptr},
        {"TRUE%", "R%", 4, 1, nullptr},
        {"FALSE%", "R%", 4, 0, nullptr},
        {"RET$ + TAB$ + QUT$", "R$", 1, 0, "\r\t\""},
    };
    for (const auto& c : cases) {
        std::string text = std::string(c.target) + " = " + c.expression;
        testProgram program(text.c_str());
        testTask task(program);
        EXPECT_EQ(1, task.run()) << c.expression;
        sclValue v;
        task.findVariable(c.target, static_cast<int32_t>(std::strlen(c.target)))->getValueDirect(v);
        EXPECT_EQ(c.kind, v.kindOf()) << c.expression;
        if (c.kind == 2) {
            // Comparing bits demands the exact value. The PI expected is the single precision one
            // widened to double, so a PI computed in double precision, 3.14159265358979, would
            // fail.
            EXPECT_EQ(std::bit_cast<uint64_t>(c.number), std::bit_cast<uint64_t>(v.number));
        } else if (c.kind == 4) {
            EXPECT_EQ(c.number, v.truth);
        } else {
            EXPECT_EQ(gstr(c.text), v.text);
        }
    }
}

TEST(sclKeywordTable, KeywordsInTheWrongPlace)
{
    // Each row gives a program, its error and where the error stands. For LEFT$ in "X =
    // LEFT$(...", a missing argument is reported at the closing parenthesis (15), an extra one at
    // the comma before it (18), and an unclosed list at the opening parenthesis (9). In the
    // two-line COUNTLITEMS row the first line takes 9 characters with its line break, which puts
    // A$ at 25.
    const scriptErrorCase cases[] = {
        {"X = PI[1]", sclError::identifierIsNotAnArray, 4},
        {"X = PI(1)", sclError::identifierIsNotAFunction, 4},
        {"PI = 3", sclError::commandOrAssignmentExpected, 0},
        {"TRUE%", sclError::commandOrAssignmentExpected, 0},
        {"X% = TRUE%[", sclError::identifierIsNotAnArray, 5},
        {"X = LEN \"a\"", sclError::parameterListExpected, 8},
        {"X = TIME( )", sclError::binaryOperatorExpected, 8}, // TIME reads no list
        {"TO", sclError::toWithoutFor, 0},
        {"STEP", sclError::stepWithoutFor, 0},
        {"DO", sclError::doWithoutWhile, 0},
        {"THEN", sclError::thenWithoutIf, 0},
        {"X = 1 + PRINT", sclError::misplacedCommand, 8},
        {"X = 1 PRINT", sclError::misplacedCommand, 6},
        {"AND", sclError::commandOrAssignmentExpected, 0},
        {"NOT", sclError::commandOrAssignmentExpected, 0},
        {"X = 1 REM", sclError::misplacedRemark, 6},
        {"X = REM", sclError::misplacedRemark, 4},
        {"X = LEFT$(\"abc\")", sclError::tooFewParameters, 15},
        {"X = LEFT$(\"abc\", 1, 2)", sclError::tooManyParameters, 18},
        {"X = LEFT$(1, 2)", sclError::stringExpected, 10},
        {"X = LEFT$(\"abc\", -1)", sclError::unsignedIntegerExpected, 17},
        {"X = LEFT$(\"abc\", 1", sclError::unmatchedLeftParenthesis, 9},
        {"X = LEFT$[1]", sclError::identifierIsNotAnArray, 4},
        {"A$ = \"x\"\nX = COUNTLITEMS(A$)", sclError::numericalVariableExpected, 25},
        {"X = COUNTLITEMS(1)", sclError::variableNameExpected, 16},
    };
    expectScriptErrors(cases);
}

TEST(sclKeywordTable, RemarkSkipsItsLine)
{
    // The remark must swallow the colon, the division by zero and the assignment to Y, while the
    // next line still runs. The second remark shows that an unclosed quote inside one is no error.
    testProgram program("REM X = 1 / 0 : Y = 1\nZ = 2 : REM \"unclosed");
    testTask task(program);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(-1, task.error());
    // findVariable answers null for a name the run did not create, which proves that the text
    // after the colon was skipped.
    EXPECT_EQ(nullptr, task.findVariable("Y", 1));
    ASSERT_NE(nullptr, task.findVariable("Z", 1));
}

TEST(sclKeywordTable, CategoriesAreCheckedBeforeTheHandler)
{
    testProgram program("SETPVAR \"A\", 1");
    testTask task(program);
    // The refusal is set before run(). A refused statement and a refused function end with
    // different errors, so both are tried, each with a task of its own.
    task.refused = parentVariableCategory;
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::inappropriateCommand, task.error());

    testProgram function("X = PVAR(\"A\")");
    testTask refusing(function);
    refusing.refused = parentVariableCategory;
    EXPECT_EQ(0, refusing.run());
    EXPECT_EQ(sclError::inappropriateFunction, refusing.error());
    // Offset 4 is where PVAR begins: the refusal points at the function's name, not at its
    // argument.
    EXPECT_EQ(4, refusing.errorOffset());
}

// A child task whose parent's variables are its own table of another task.
class childTask : public testTask {
public:
    // The parent is held by reference and must outlive the child.
    childTask(sclSource& program, sclTask& parent) : testTask(program), parent(parent) {}
    sclVariable* getParentVariable(const gstr& name) override { return parent.getVariable(name); }
    sclTask& parent;
};

TEST(sclKeywordTable, ParentVariables)
{
    testProgram parentProgram("");
    testTask parent(parentProgram);
    // The value is stored as COUNT and read back as "count", so variable names ignore letter case
    // too: 41 + 1 gives the 42 expected below. F% is set nowhere, and reading it must not be an
    // error.
    parent.setNumericalVariable(gstr("COUNT"), 41);
    testProgram program("SETPVAR \"NAME$\", \"n\" : X = PVAR(\"count\") + 1 : Y% = PVAR%(\"F%\")");
    childTask child(program, parent);
    EXPECT_EQ(1, child.run());
    EXPECT_EQ(-1, child.error());
    double x = 0;
    child.findVariable("X", 1)->getNumber(x);
    EXPECT_EQ(42, x);
    gstr name;
    parent.findVariable("NAME$", 5)->getString(name);
    EXPECT_EQ(gstr("n"), name);

    // A name is refused if it is a keyword, starts with a digit, or has a suffix that does not fit
    // the function, as with PVAR$ and COUNT. A value of the wrong type is reported at the value
    // (14), not at the name (8).
    const scriptErrorCase cases[] = {
        {"SETPVAR \"PRINT\", 1", sclError::illegalValue, 8},  {"SETPVAR \"1A\", 1", sclError::illegalValue, 8},
        {"SETPVAR \"A$\", 1", sclError::typeMismatch, 14},    {"SETPVAR \"A\"", sclError::tooFewArguments, 11},
        {"X = PVAR$(\"COUNT\")", sclError::illegalValue, 10}, {"X = PVAR(1)", sclError::stringExpected, 9},
    };
    // The factory replaces the plain task so that each row runs with a parent. The rows share that
    // one parent and whatever variables it already holds.
    expectScriptErrors(cases, [&parent](testProgram& p) { return std::make_unique<childTask>(p, parent); });
}

// Every statement and function of the language has its handler.
TEST(sclKeywordTable, EveryKeywordIsBound)
{
    // The words are joined into one text so that a failure names all the missing ones at once, not
    // just their number.
    std::string list;
    for (const char* word : table().unboundKeywords())
        list += std::string(word) + " ";
    EXPECT_EQ("", list);
}

// The statements and functions that are not built yet. Each issue that builds one binds it and
// takes it off this list; when the script library is complete the list is empty.
TEST(sclKeywordTable, StillUnbound)
{
    std::string list;
    for (const char* word : table().unboundKeywords())
        list += std::string(word) + " ";
    // RecordProperty puts the list into the test report. The test itself fails only if one of the
    // four words below is still unbound.
    RecordProperty("unbound", list);
    std::cout << "unbound keywords (" << table().unboundKeywords().size() << "): " << list << "\n";
    for (const char* word : {"SETPVAR", "PVAR", "PVAR$", "PVAR%"})
        EXPECT_EQ(std::string::npos, (" " + list).find(std::string(" ") + word + " ")) << word;
}

}
