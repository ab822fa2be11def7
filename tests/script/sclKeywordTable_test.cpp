#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>

#include "script/sclHandlers.h"
#include "script/sclKeywordTable.h"
#include "support/recordingJournal.h"
#include "testTask.h"

namespace {

const sclKeywordTable& table() { return sclKeywordTable::instance(); }

TEST(sclKeywordTable, HoldsEveryKeywordOnceByFamily)
{
    int families[sclKeywordFamilyCount] = {};
    std::set<std::string> words;
    for (const sclKeywordDescription& description : sclKeywordDescriptions) {
        ASSERT_GE(description.family, 0);
        ASSERT_LT(description.family, sclKeywordFamilyCount);
        ++families[description.family];
        EXPECT_TRUE(words.insert(description.word).second) << description.word;
        EXPECT_NE(nullptr, table().find(description.word, static_cast<int32_t>(std::strlen(description.word)))) << description.word;
    }
    EXPECT_EQ(325u, words.size());
    const int expected[sclKeywordFamilyCount] = {15, 15, 19, 22, 14, 13, 18, 21, 2, 7,
                                                 38, 8, 18, 26, 14, 14, 14, 6, 16, 25};
    for (int f = 0; f < sclKeywordFamilyCount; ++f)
        EXPECT_EQ(expected[f], families[f]) << sclKeywordFamilies[f];
}

TEST(sclKeywordTable, LettersCaseIsIgnoredButSuffixesCount)
{
    sclKeyword* time = table().find(gstr("TIME"));
    ASSERT_NE(nullptr, time);
    EXPECT_EQ(time, table().find(gstr("time")));
    EXPECT_EQ(time, table().find(gstr("Time")));
    EXPECT_NE(time, table().find(gstr("TIME$")));
    EXPECT_EQ(table().find(gstr("LEFT$")), table().find(gstr("left$")));
    EXPECT_EQ(nullptr, table().find(gstr("LEFT")));
    EXPECT_EQ(nullptr, table().find(gstr("TIMEX")));
}

TEST(sclKeywordTable, HandlerKindsAndArgumentTypes)
{
    EXPECT_EQ(3, table().find(gstr("DO"))->getKeywordKind());
    EXPECT_EQ(1, table().find(gstr("TO"))->getKeywordKind());
    EXPECT_EQ(2, table().find(gstr("STEP"))->getKeywordKind());
    EXPECT_EQ(4, table().find(gstr("THEN"))->getKeywordKind());
    EXPECT_EQ(5, table().find(gstr("GOTO"))->getKeywordKind());
    EXPECT_EQ(6, table().find(gstr("GOSUB"))->getKeywordKind());
    auto* left = dynamic_cast<sclFunction*>(table().find(gstr("LEFT$")));
    ASSERT_NE(nullptr, left);
    EXPECT_EQ(2, left->description.argumentCount);
    EXPECT_EQ(1, left->description.types[0]);
    EXPECT_EQ(16, left->description.types[1]);
    auto* crc = dynamic_cast<sclFunction*>(table().find(gstr("CRC16")));
    ASSERT_NE(nullptr, crc);
    EXPECT_EQ(1, crc->description.acceptsMore);
    auto* elseKeyword = dynamic_cast<sclBlockCommand*>(table().find(gstr("ELSE")));
    ASSERT_NE(nullptr, elseKeyword);
    EXPECT_EQ(2, elseKeyword->blockKind);
    EXPECT_EQ(sclError::misplacedElse, elseKeyword->misplacedError);
    auto* setpvar = dynamic_cast<sclCommand*>(table().find(gstr("SETPVAR")));
    ASSERT_NE(nullptr, setpvar);
    EXPECT_EQ(1, setpvar->category);
}

TEST(sclKeywordTable, Constants)
{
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
    struct {
        const char* text;
        int32_t error;
        long offset;
    } cases[] = {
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
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        EXPECT_EQ(0, task.run()) << c.text;
        EXPECT_EQ(c.error, task.error()) << c.text;
        EXPECT_EQ(c.offset, task.errorOffset()) << c.text;
    }
}

TEST(sclKeywordTable, RemarkSkipsItsLine)
{
    testProgram program("REM X = 1 / 0 : Y = 1\nZ = 2 : REM \"unclosed");
    testTask task(program);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(-1, task.error());
    EXPECT_EQ(nullptr, task.findVariable("Y", 1));
    ASSERT_NE(nullptr, task.findVariable("Z", 1));
}

TEST(sclKeywordTable, CategoriesAreCheckedBeforeTheHandler)
{
    testProgram program("SETPVAR \"A\", 1");
    testTask task(program);
    task.refused = 1;
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::inappropriateCommand, task.error());

    testProgram function("X = PVAR(\"A\")");
    testTask refusing(function);
    refusing.refused = 1;
    EXPECT_EQ(0, refusing.run());
    EXPECT_EQ(sclError::inappropriateFunction, refusing.error());
    EXPECT_EQ(4, refusing.errorOffset());
}

// A child task whose parent's variables are its own table of another task.
class childTask : public testTask {
public:
    childTask(sclSource& program, sclTask& parent) : testTask(program), parent(parent) {}
    sclVariable* getParentVariable(const gstr& name) override { return parent.getVariable(name); }
    sclTask& parent;
};

TEST(sclKeywordTable, ParentVariables)
{
    testProgram parentProgram("");
    testTask parent(parentProgram);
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

    struct {
        const char* text;
        int32_t error;
        long offset;
    } cases[] = {
        {"SETPVAR \"PRINT\", 1", sclError::illegalValue, 8},
        {"SETPVAR \"1A\", 1", sclError::illegalValue, 8},
        {"SETPVAR \"A$\", 1", sclError::typeMismatch, 14},
        {"SETPVAR \"A\"", sclError::tooFewArguments, 11},
        {"X = PVAR$(\"COUNT\")", sclError::illegalValue, 10},
        {"X = PVAR(1)", sclError::stringExpected, 9},
    };
    for (const auto& c : cases) {
        testProgram p(c.text);
        childTask t(p, parent);
        EXPECT_EQ(0, t.run()) << c.text;
        EXPECT_EQ(c.error, t.error()) << c.text;
        EXPECT_EQ(c.offset, t.errorOffset()) << c.text;
    }
}

TEST(sclKeywordTable, UnboundKeywordFailsNamingIt)
{
    const char* statement = nullptr;
    const char* function = nullptr;
    for (const char* word : table().unboundKeywords()) {
        auto kind = table().findEntry(word, static_cast<int32_t>(std::strlen(word)))->description.kind;
        if (!statement && kind == sclKeywordDescription::statement)
            statement = word;
        auto& description = table().findEntry(word, static_cast<int32_t>(std::strlen(word)))->description;
        if (!function && kind == sclKeywordDescription::function && description.argumentCount == 0 && !description.acceptsMore)
            function = word;
    }
    ASSERT_NE(nullptr, statement);
    ASSERT_NE(nullptr, function);
    struct {
        std::string text;
        const char* word;
    } cases[] = {
        {std::string("X = 1 : ") + statement + " 1", statement},
        {std::string("X = ") + function, function},
    };
    for (const auto& c : cases) {
        recordingJournal journal;
        testProgram program(c.text.c_str());
        testTask task(program);
        EXPECT_EQ(0, task.run()) << c.text;
        EXPECT_EQ(-1, task.error()) << c.text;
        auto entries = journal.snapshot();
        ASSERT_EQ(1u, entries.size()) << c.text;
        EXPECT_NE(std::string::npos, entries[0].text.find(std::string("mot-cl\xE9 ") + c.word + ",")) << entries[0].text;
    }
}

// The statements and functions that are not built yet. Each issue that builds one binds it and
// takes it off this list; when the script library is complete the list is empty.
TEST(sclKeywordTable, StillUnbound)
{
    std::string list;
    for (const char* word : table().unboundKeywords())
        list += std::string(word) + " ";
    RecordProperty("unbound", list);
    std::cout << "unbound keywords (" << table().unboundKeywords().size() << "): " << list << "\n";
    for (const char* word : {"SETPVAR", "PVAR", "PVAR$", "PVAR%"})
        EXPECT_EQ(std::string::npos, (" " + list).find(std::string(" ") + word + " ")) << word;
}

}
