/*
 * Runs programs that build and parse text, ask about the signed-on user or use station parameters,
 * and checks the variables left behind. Most tests go through outcomeOf, which turns a whole run
 * into one string, either the error or the variables' values. Each program gets the same decoder
 * and encoder lines. The signed-on user and the open station are state outside the task, so the
 * tests that set them also clear or close them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "definition/gsignOnState.h"
#include "registers/gstationParameter.h"
#include "registers/gstationParameterTable.h"
#include "script/sclVariable.h"
#include "script/testTask.h"
#include "scriptlib/programLines.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"

namespace {

using line = programLine;

// Decoder 1 turns "HAUT" into 4 and "BAS" into 9. Encoder 2 sets a text to the right in five
// places filled with dots, so "ab" becomes "...ab". The tests for an unknown encoder or decoder
// rely on 7 and 5 staying undefined here.
const std::vector<line> codecs = {
    {kwDECODER, "1, DIGITAL STRINGS"},
    {kwVALUE_STRING, "4, \"HAUT\""},
    {kwVALUE_STRING, "9, \"BAS\""},
    {kwEND, ""},
    {kwENCODER, "2, STRING"},
    {kwWIDTH, "5, RIGHT, ."},
    {kwEND, ""},
};

// Runs the program and answers "error N at O" or the values of the variables named, "A=1 B$=x".
std::string outcomeOf(const char* text, std::vector<const char*> names)
{
    testProgram program(text);
    defineProgramLines(program, codecs);
    testTask task(program);
    task.run();
    // An error hides the variables, so a row that expects values also proves that the run raised
    // none.
    if (task.error() >= 0)
        return "error " + std::to_string(task.error()) + " at " + std::to_string(task.errorOffset());
    std::string out;
    for (const char* name : names) {
        sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::strlen(name)));
        sclValue value;
        if (v)
            v->getValueDirect(value);
        // A missing variable shows as "none". Text is copied by its length, so a zero byte does
        // not cut it short. Numbers lose their fraction: 12.5 shows as 12.
        std::string shown = !v ? "none"
                            : value.kindOf() == sclValue::stringKind
                                ? std::string(value.text.c_str(), static_cast<size_t>(value.text.length))
                            : value.kindOf() == sclValue::booleanKind ? std::to_string(value.truth)
                                                                      : std::to_string(static_cast<long long>(value.number));
        out += (out.empty() ? "" : " ") + std::string(name) + "=" + shown;
    }
    return out;
}

TEST(sclTextBuilding, Programs)
{
    // Positions count from 1, and a successful read leaves the position just after what it used:
    // "HAUT" from 1 gives 5, then "BAS" gives 8. In "T=12;T=34;" the first match takes five
    // characters with its suffix and gives 6; from 6, without a suffix, four characters give 10.
    // When a pattern finds nothing the position becomes 0, and PARSEREGEX also empties its text
    // variable.
    struct {
        const char* name;
        const char* text;
        std::vector<const char*> names;
        const char* expected;
    } cases[] = {
        {"APPENDSTR on an unset variable", "APPENDSTR X$, \"A\", \"B\"", {"X$"}, "X$=AB"},
        {"APPENDSTR goes on from the text", "X$ = \"a\"\nAPPENDSTR X$, \"b\"", {"X$"}, "X$=ab"},
        {"APPENDHEX reads a hex dump", "X$ = \"<\"\nAPPENDHEX X$, \"41 42\", \"\", \"43\"", {"X$"}, "X$=<ABC"},
        {"APPENDCSTR reads escapes", "APPENDCSTR X$, \"a\\x41\"", {"X$"}, "X$=aA"},
        {"APPENDENC encodes with the program's encoder", "APPENDENC X$, 2, \"ab\", \"c\"", {"X$"}, "X$=...ab....c"},
        {"PARSEDEC moves past the field it read", "P = 1\nPARSEDEC \"HAUTBAS\", 1, V, P", {"V", "P"}, "V=4 P=5"},
        {"SKIPDEC from 0 reads from the start", "P = 0\nSKIPDEC \"HAUTBAS\", 1, P\nSKIPDEC \"HAUTBAS\", 1, P", {"P"}, "P=8"},
        {"PARSEREGEX keeps the value between prefix and suffix",
         "P = 1\nPARSEREGEX \"T=12;T=34;\", \"T=\", \"[0-9]+\", \";\", V$, P",
         {"V$", "P"},
         "V$=12 P=6"},
        {"PARSEREGEX from a later position",
         "P = 6\nPARSEREGEX \"T=12;T=34;\", \"T=\", \"[0-9][0-9]\", \"\", V$, P",
         {"V$", "P"},
         "V$=34 P=10"},
        {"PARSEREGEX beyond the end finds nothing",
         "V$ = \"x\" : P = 40\nPARSEREGEX \"abc\", \"\", \"b\", \"\", V$, P",
         {"V$", "P"},
         "V$= P=0"},
        {"SKIPREGEX moves after the match", "P = 1\nSKIPREGEX \"xxab\", \"ab\", P", {"P"}, "P=5"},
        {"SKIPREGEX without a match", "P = 1\nSKIPREGEX \"xx\", \"ab\", P", {"P"}, "P=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, outcomeOf(c.text, c.names)) << c.name;
}

TEST(sclTextBuilding, BadInputLeavesTheTextAsItWas)
{
    // Offsets count from the start of the whole program. In the first row the bad dump is at 29,
    // and the good "41" before it must not have been appended either: X$ is still "k".
    struct {
        const char* name;
        const char* text;
        int32_t error;
        long offset;
    } cases[] = {
        {"a hex dump with a hyphen", "X$ = \"k\"\nAPPENDHEX X$, \"41\", \"41-42\"", sclError::illegalHexadecimalString, 29},
        {"a bad escape", "APPENDCSTR X$, \"\\xZ1\"", sclError::illegalEscapeSequence, 15},
        {"no such encoder", "APPENDENC X$, 7, 1", sclError::unknownEncoder, 14},
        {"the encoder refuses the value", "APPENDENC X$, 2, 1", sclError::typeMismatch, 17},
        {"no such decoder", "P = 1\nSKIPDEC \"a\", 5, P", sclError::unknownDecoder, 19},
        {"a position that is no number variable", "SKIPDEC \"a\", 1, P$", sclError::numericalVariableExpected, -1},
        {"a fractional position", "P = 1.5\nSKIPDEC \"a\", 1, P", sclError::illegalValue, 24},
        {"a negative position", "P = -1\nSKIPREGEX \"a\", \"a\", P", sclError::illegalValue, 27},
        {"a decoded number into a text", "P = 1\nPARSEDEC \"BAS\", 1, V$, P", sclError::typeMismatch, 25},
        {"a pattern that does not compile", "P = 1\nSKIPREGEX \"a\", \"(a\", P", sclError::badRegularExpression, 21},
        {"a target that is no text", "P = 1\nPARSEREGEX \"a\", \"\", \"a\", \"\", V, P", sclError::stringVariableExpected, -1},
    };
    for (const auto& c : cases) {
        testProgram program(c.text);
        defineProgramLines(program, codecs);
        testTask task(program);
        task.run();
        EXPECT_EQ(c.error, task.error()) << c.name;
        // An offset of -1 in a row means that the place of the error is not checked.
        if (c.offset >= 0) {
            EXPECT_EQ(c.offset, task.errorOffset()) << c.name;
        }
        // Rows that do not set X$ may still create it, and then it has to be unset. Testing isNull
        // first lets such a variable pass without a comparison.
        if (sclVariable* x = task.findVariable("X$", 2)) {
            sclValue v;
            x->getValueDirect(v);
            EXPECT_TRUE(v.text.isNull() || std::string(v.text.c_str()) == "k") << c.name << ": " << v.text.c_str();
        }
    }
}

TEST(sclTaskContext, TheSignedOnUser)
{
    // This record is shared by the process, so what is written here is what the programs below
    // read.
    gsignOnState& record = localSecurityLevels();
    {
        gmutexLock hold(record.signOnLock);
        record.userName = "Dupont";
        record.signedOnLevel = userLevelSupervisor;
    }
    record.userLevel = userLevelSupervisor;
    std::string signedOn = outcomeOf("U$ = USR$ : L = USRLVL : A% = USRPRV%(1) : N% = USRPRV%(9)", {"U$", "L", "A%", "N%"});
    // The record is cleared before the results are compared, so the next program runs with nobody
    // signed on and later tests do not inherit the user.
    record.clear();
    EXPECT_EQ("U$=Dupont L=2 A%=1 N%=0", signedOn);
    EXPECT_EQ("U$= L=0 P%=0", outcomeOf("U$ = USR$ : L = USRLVL : P% = USRPRV%(1)", {"U$", "L", "P%"}));
    // The second 13 is the offset of the argument in the text; that it equals the argument is
    // chance. The calls above show 1 and 9 accepted.
    EXPECT_EQ("error 29 at 13", outcomeOf("P% = USRPRV%(13)", {"P%"}));
}

}

namespace {

// Gives each test an open station with three parameters whose defaults are a switch word, a number
// followed by a unit and a word that merely begins like "ON".
class stationParameters : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = env.dir().write("Usine.stn", R"(PARAMETER Mode
    DEFAULT "on"
END
PARAMETER Seuil
    DEFAULT "12.5 bar"
END
PARAMETER Nom
    DEFAULT "ONE"
END
)");
        // A fatal failure here keeps the test's body from running, and the message carries the
        // reader's own line and reason.
        ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str())))
            << "line " << lastStationReadFault().line << ", " << lastStationReadFault().text.c_str();
    }
    // The fixture's members are destroyed after this, so the station is closed while env still
    // exists.
    void TearDown() override { closeStation(); }

    static std::string textOf(const char* name)
    {
        // The name has to be one that the station file defines, because the element found is used
        // at once.
        gstr text;
        parameterTable.findElement(gstr(name))->getValue(text);
        return text.c_str();
    }

    isolatedEnvironment env;
};

TEST_F(stationParameters, ProgramsReadAndSetThem)
{
    // "on" reads as true whatever its case, but "ONE" does not. The unit after 12.5 is passed
    // over; outcomeOf drops the fraction, so S=12 does not tell 12.5 from 12.
    EXPECT_EQ("M%=1 N%=0 S=12 T$=ONE", outcomeOf("M% = PARAM%(\"Mode\") : N% = PARAM%(\"Nom\") : S = PARAM(\"Seuil\") * 1\n"
                                                 "T$ = PARAM$(\"Nom\")",
                                                 {"M%", "N%", "S", "T$"}));
    EXPECT_EQ("error 90 at 10", outcomeOf("X = PARAM(\"Absent\")", {"X"}));
    // X is there to give outcomeOf something to show, which proves that no error came. The stored
    // texts are then read past the program: truth values become ON or OFF, and 0.25 stays as
    // written.
    EXPECT_EQ("X=0", outcomeOf("SETPARAM \"Mode\", FALSE%\nSETPARAM \"Nom\", TRUE%\nSETPARAM \"Seuil\", 0.25\nX = 0", {"X"}));
    EXPECT_EQ("OFF", textOf("Mode"));
    EXPECT_EQ("ON", textOf("Nom"));
    EXPECT_EQ("0.25", textOf("Seuil"));
    EXPECT_EQ("error 90 at 9", outcomeOf("SETPARAM \"Absent\", 1", {}));
}

}
