/*
 * Checks how a driver block is read, at two levels. Some tests write a station file, read it whole
 * and inspect the driver found in the global table; others feed single keyword lines to a driver
 * object and compare the answer. A driver passes lines on to the child block that is open, and
 * names used before their own block get an entry that the block later fills in. The global count
 * of undefined references ties these steps together, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"
#include "support/keywordLines.h"
#include "support/tempdir.h"

namespace {

using line = std::pair<int32_t, const char*>;

// The order of the blocks matters to the test. INIT_SEQUENCE names READ before the COMMAND block
// that defines it, so reading has to go through a forward reference. READ stands in the list
// twice, once with a value and once without. Bare has no lines at all and shows what a driver gets
// by default.
const char* const pumpStation = R"(G2DRIVER Automate
    TITLE "Automate de pompage"
    PARAMETER ADDRESS, DIGITAL
    ERROR_CODE FAULT, NUMERICAL VALUE
    ERROR_HANDLING FAULT, NUMERICAL VALUE
        RETRY_ERRORS VALUES, 5, 6
        REINIT_ERRORS VALUES, 9
        IGNORE_ERRORS DEFAULT
        RETRIES 3
        DELAY 0.5
    END
    INIT_SEQUENCE COMMON
        COMMAND READ
            PARAMETER REGISTER, DIGITAL 4
        END
        COMMAND READ
        END
    END
    CR_TEMPLATE READ_WORD
        COMMAND_ELEMENT FIXED STRING
            STRING "R"
        END
        RESPONSE_ELEMENT NUMERICAL VALUE
            NAME VALUE
            TYPE DECIMAL
        END
        ERROR_ELEMENT NUMERICAL ERROR CODE
            NAME FAULT
            TYPE HEX
            WIDTH 2
        END
        BUFFER_SIZE 32
        DELAY 1
    END
    COMMAND READ
        CR_TEMPLATE READ_WORD
        PARAMETER REGISTER, DIGITAL
    END
    CR_TEMPLATE READ_LEVELS
        COMMAND_ELEMENT FIXED STRING
            STRING "L"
        END
        RESPONSE_ELEMENT DATA
            NAME LEVELS
            PATTERN ~*
        END
        BUFFER_SIZE 64
        DELAY 1
    END
    COMMAND READ_LEVELS
        CR_TEMPLATE READ_LEVELS
    END
    OBJECT LEVEL, ANALOG
        ELEMENTS 2
        SOURCE ANALOG NUMBER
            DATA READ_LEVELS, LEVELS
            TYPE DECIMAL
            SYMBOLS +, -, NONE, .
            SEPARATOR ";"
            VALUE_FACTOR 0.5
        END
    END
    OBJECT RUNNING, BISTATE
        SOURCE MULTIPLE
            AUTO_MASK ALL
            SOURCE SEARCH STRING
                DATA READ_LEVELS, LEVELS
                SEARCH_STRING "M"
            END
            SOURCE LIMIT, ANALOG
                OBJECT LEVEL
                MIN_VALUE 1
                LIMIT_TYPE INSIDE
            END
        END
    END
    PROGRAM ON_FAULT
        INTERNAL YES
        CODE "10 END"
    END
    PROGRAM REPORT
    END
END
G2DRIVER Bare
END
)";

class driverBlocks : public ::testing::Test {
protected:
    gdriver driver;

    // Tests that leave names undefined would otherwise pass their count on to the next one, and
    // the exact counts checked below need a start at 0.
    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { undefinedReferenceCount = 0; }
};

TEST_F(driverBlocks, AStationReadsTheWholeBlockWithItsDefaults)
{
    tempDir dir;
    // The text goes through the same reader as a station on disk; if it is refused, the line of
    // the fault is printed, which points into the text above.
    ASSERT_EQ(stationResult::opened, readStationFile(gstr(dir.write("pump.stn", pumpStation).c_str())))
        << lastStationReadFault().line;
    gdriver* d = g2driverTable.findElement(gstr("Automate"));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1, d->defined);
    EXPECT_STREQ("Automate de pompage", d->title.c_str());
    EXPECT_EQ(valueKind::digital, d->parameters.findElement(gstr("ADDRESS"))->type);
    // The driver has no DELAY or RETRIES of its own, so it shows the defaults 0 and 1. The DELAY
    // 0.5 and RETRIES 3 in the text stand inside ERROR_HANDLING and must land there only.
    EXPECT_EQ(0u, d->delay.milliseconds);
    EXPECT_EQ(1, d->retries);

    const gerrorHandling& h = d->errorHandling;
    // The block points at the driver's own entry for FAULT, not at a copy, so both always agree on
    // the form of the code.
    ASSERT_EQ(d->errorCodes.findElement(gstr("FAULT")), h.errorCode);
    EXPECT_EQ(fieldForm::number, h.errorCode->form);
    EXPECT_EQ(3, h.retries);
    EXPECT_EQ(500u, h.delay.milliseconds);
    EXPECT_EQ(gerrorValueSelector::listed, h.retryErrors.kind);
    // The word VALUES is not counted: "VALUES, 5, 6" holds the two numbers 5 and 6.
    EXPECT_EQ(2, h.retryErrors.values.count);
    EXPECT_EQ(gerrorValueSelector::byDefault, h.ignoreErrors.kind);

    g2commandResponseTemplate* t = d->templates.findElement(gstr("READ_WORD"));
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(d, t->owner);
    g2serialObject* level = d->dataObjects.findElement(gstr("LEVEL"));
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(valueKind::analog, level->valueType);
    EXPECT_EQ(d, level->owner);
    EXPECT_EQ(2, level->elements);
    ASSERT_NE(nullptr, level->source);
    g2serialObject* running = d->dataObjects.findElement(gstr("RUNNING"));
    ASSERT_NE(nullptr, running);
    EXPECT_EQ(1, running->defined);
    ASSERT_NE(nullptr, running->source);

    g2command* read = d->commands.findElement(gstr("READ"));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, read->defined);
    // The command points at the very template that the driver holds under that name, so there is
    // one READ_WORD and not a second one made by the reference.
    EXPECT_EQ(t, read->commandTemplate);
    gdriverProgram* onFault = d->programs.findElement(gstr("ON_FAULT"));
    ASSERT_NE(nullptr, onFault);
    EXPECT_EQ(1, onFault->isInternal());
    EXPECT_STREQ("10 END", onFault->code.c_str());
    EXPECT_EQ(d, onFault->owner);
    gdriverProgram* report = d->programs.findElement(gstr("REPORT"));
    // REPORT has no INTERNAL line, and its END settles the answer as no.
    EXPECT_EQ(gyesNo::no, report->internal);
    // Asked of one program, the look-up reaches the others of the same driver. An unknown name
    // gives null here, whereas findTemplate hands back a new undefined entry.
    EXPECT_EQ(report, onFault->findLocalProgram(gstr("REPORT")));
    EXPECT_EQ(nullptr, onFault->findLocalProgram(gstr("OTHER")));

    // The default list holds the driver's own command by name, with its values.
    const gcommandList& common = d->initSequences[gdriver::commonList];
    EXPECT_EQ(gcommandList::driverMode, common.mode);
    // One entry for each COMMAND line, although both name READ; entries are not merged by name.
    ASSERT_EQ(2, common.driverEntries.count);
    const g2driverCommandEntry* entry = common.driverEntries.data[0];
    // The list was read before READ had its block. The entry made then is the one the block
    // defined, so the target needs no second look-up.
    EXPECT_EQ(read, entry->target);
    EXPECT_EQ(0, entry->keepWithNext);
    const gtypedValue* value = entry->parameters.findValue(gstr("REGISTER"));
    ASSERT_NE(nullptr, value);
    // The kind says which field of the value is filled: digital, so the 4 is read from integer.
    EXPECT_EQ(gtypedValue::digital, value->kind);
    EXPECT_EQ(4u, value->integer);
    // The text has no such list. Leaving one out is accepted, while a list that is opened and
    // closed without a command is incomplete, as LineAnswers shows.
    EXPECT_EQ(0, d->initSequences[gdriver::firstTimeList].driverEntries.count);

    gdriver* bare = g2driverTable.findElement(gstr("Bare"));
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(0u, bare->delay.milliseconds);
    EXPECT_EQ(1, bare->retries);
    // Without an ERROR_HANDLING block the selections still get definite values, ignore by default
    // and none for the other two, instead of staying at notGiven. With no error code bound, errors
    // are then ignored.
    EXPECT_EQ(gerrorValueSelector::byDefault, bare->errorHandling.ignoreErrors.kind);
    EXPECT_EQ(gerrorValueSelector::none, bare->errorHandling.reinitErrors.kind);
    EXPECT_EQ(gerrorValueSelector::none, bare->errorHandling.retryErrors.kind);
    EXPECT_EQ(nullptr, bare->errorHandling.errorCode);
    // The model goes last: the pointers taken above lead into it and must not be used after this
    // call.
    EXPECT_TRUE(destroyStationModel());
}

TEST_F(driverBlocks, StationFaultsInsideAnObjectBlock)
{
    struct row {
        const char* name;
        const char* text;
        int result;
        int32_t line;
    } rows[] = {
        {"VALUE_NAME is no keyword of an analog object", "G2DRIVER D\nOBJECT A, ANALOG\nVALUE_NAME 1, ON\nEND\nEND\n",
         stationResult::unknownKeyword, 3},
        {"an object without SOURCE", "G2DRIVER D\nOBJECT A, DIGITAL\nEND\nEND\n", stationResult::incomplete, 3},
        {"a SOURCE that cannot feed the object", "G2DRIVER D\nOBJECT A, DIGITAL\nSOURCE STRING\n", stationResult::badValue, 3},
        {"a SOURCE block without what it reads",
         "G2DRIVER D\nOBJECT A, DIGITAL\nSOURCE DIGITAL NUMBER\nTYPE BYTE\nWIDTH 1\nEND\n", stationResult::incomplete, 6},
        {"a data reference to a block the reply does not have",
         "G2DRIVER D\nCR_TEMPLATE T\nRESPONSE_ELEMENT REGEXP\nPATTERN \"x\"\nEND\nBUFFER_SIZE 8\nDELAY 1\nEND\n"
         "COMMAND C\nCR_TEMPLATE T\nEND\n"
         "OBJECT A, DIGITAL\nSOURCE DIGITAL NUMBER\nDATA C, NONE\nTYPE BYTE\nWIDTH 1\nEND\nEND\nEND\n",
         stationResult::undefinedReferences, 0},
    };
    // Rows reuse the names D and A, so the model is destroyed after each one, also after a failed
    // read; what was read before the fault must not meet the next row.
    for (const row& r : rows) {
        tempDir dir;
        EXPECT_EQ(r.result, readStationFile(gstr(dir.write("d.stn", r.text).c_str()))) << r.name;
        EXPECT_EQ(r.line, lastStationReadFault().line) << r.name;
        EXPECT_TRUE(destroyStationModel()) << r.name;
    }
}

// Earlier lines of a row only build the state that the last line is judged against. For "second
// command of one name", C must first be a finished command with its template, and only then does
// another COMMAND C count as given twice.
TEST_F(driverBlocks, LineAnswers)
{
    // Some rows mark a limit. RETRIES 1 is taken by the driver, while the ERROR_HANDLING block
    // refuses it. A parameter is a repeat by its name alone, even with another type. A value
    // without a type is refused on its own line, but one whose type differs from the command's
    // declaration is answered incomplete at the END of its entry.
    struct row {
        const char* name;
        std::initializer_list<line> lines; // the answer to the last one counts
        int result;
    } rows[] = {
        {"retries 0", {{kwRETRIES, "0"}}, setter::badValue},
        {"retries 1", {{kwRETRIES, "1"}}, setter::accepted},
        {"retries twice", {{kwRETRIES, "2"}, {kwRETRIES, "2"}}, setter::givenTwice},
        {"delay twice", {{kwDELAY, "1"}, {kwDELAY, "1"}}, setter::givenTwice},
        {"delay not a number", {{kwDELAY, "soon"}}, setter::badValue},
        {"parameter twice", {{kwPARAMETER, "A, DIGITAL"}, {kwPARAMETER, "A, ANALOG"}}, setter::givenTwice},
        {"error code", {{kwERROR_CODE, "F, STRING VALUE"}}, setter::accepted},
        {"error code with an empty name", {{kwERROR_CODE, "\"\", NUMERICAL VALUE"}}, setter::badValue},
        {"error code of another kind word", {{kwERROR_CODE, "F, DIGITAL"}}, setter::badValue},
        {"error code without its kind", {{kwERROR_CODE, "F"}}, setter::badValue},
        {"error code twice", {{kwERROR_CODE, "F, NUMERICAL VALUE"}, {kwERROR_CODE, "F, NUMERICAL VALUE"}}, setter::givenTwice},
        {"error handling of another kind than its code",
         {{kwERROR_CODE, "F, NUMERICAL VALUE"}, {kwERROR_HANDLING, "F, STRING VALUE"}},
         setter::badValue},
        {"error handling with more after its kind", {{kwERROR_HANDLING, "F, STRING VALUE, X"}}, setter::badValue},
        {"error handling twice",
         {{kwERROR_HANDLING, ""},
          {kwIGNORE_ERRORS, "DEFAULT"},
          {kwREINIT_ERRORS, "NONE"},
          {kwRETRY_ERRORS, "NONE"},
          {kwEND, ""},
          {kwERROR_HANDLING, ""}},
         setter::givenTwice},
        {"template with two names", {{kwCR_TEMPLATE, "A, B"}}, setter::badValue},
        {"second template of one name", {{kwCR_TEMPLATE, "T"}, {kwEND, ""}, {kwCR_TEMPLATE, "T"}}, setter::givenTwice},
        {"second command of one name",
         {{kwCOMMAND, "C"}, {kwCR_TEMPLATE, "T"}, {kwEND, ""}, {kwCOMMAND, "C"}},
         setter::givenTwice},
        {"object", {{kwOBJECT, "L, STRING"}}, setter::accepted},
        {"object of another kind word", {{kwOBJECT, "L, FLOAT"}}, setter::badValue},
        {"object without its kind", {{kwOBJECT, "L"}}, setter::badValue},
        {"object without SOURCE", {{kwOBJECT, "L, DIGITAL"}, {kwEND, ""}}, setter::incomplete},
        {"second object of one name",
         {{kwOBJECT, "L, DIGITAL"}, {kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}, {kwOBJECT, "L, DIGITAL"}},
         setter::givenTwice},
        {"object with more after its kind", {{kwOBJECT, "L, DIGITAL, X"}}, setter::badValue},
        {"second program of one name", {{kwPROGRAM, "P"}, {kwEND, ""}, {kwPROGRAM, "P"}}, setter::givenTwice},
        {"program internal twice", {{kwPROGRAM, "P"}, {kwINTERNAL, "NO"}, {kwINTERNAL, "YES"}}, setter::givenTwice},
        {"program internal other word", {{kwPROGRAM, "P"}, {kwINTERNAL, "MAYBE"}}, setter::badValue},
        {"init sequence of another word", {{kwINIT_SEQUENCE, "LAST"}}, setter::badValue},
        {"first time list twice",
         {{kwINIT_SEQUENCE, "FIRST TIME"}, {kwCOMMAND, "C"}, {kwEND, ""}, {kwEND, ""}, {kwINIT_SEQUENCE, "FIRST TIME"}},
         setter::givenTwice},
        {"an empty list", {{kwINIT_SEQUENCE, "REINIT"}, {kwEND, ""}}, setter::incomplete},
        {"a list takes no POLL", {{kwINIT_SEQUENCE, "REINIT"}, {kwPOLL, "PORT, X"}}, setter::unknown},
        {"a command by two names", {{kwINIT_SEQUENCE, "REINIT"}, {kwCOMMAND, "PUMP, C"}}, setter::badValue},
        {"a command by name takes no KEEP_WITH_NEXT",
         {{kwINIT_SEQUENCE, "REINIT"}, {kwCOMMAND, "C"}, {kwKEEP_WITH_NEXT, "1"}},
         setter::unknown},
        {"a command's value twice",
         {{kwINIT_SEQUENCE, "REINIT"}, {kwCOMMAND, "C"}, {kwPARAMETER, "X, DIGITAL 5"}, {kwPARAMETER, "X, ANALOG 1.5"}},
         setter::givenTwice},
        {"a command's value not typed", {{kwINIT_SEQUENCE, "REINIT"}, {kwCOMMAND, "C"}, {kwPARAMETER, "X, 5"}}, setter::badValue},
        {"a command's value of another type than declared",
         {{kwCOMMAND, "C"},
          {kwCR_TEMPLATE, "T"},
          {kwPARAMETER, "X, ANALOG"},
          {kwEND, ""},
          {kwINIT_SEQUENCE, "REINIT"},
          {kwCOMMAND, "C"},
          {kwPARAMETER, "X, DIGITAL 5"},
          {kwEND, ""}},
         setter::incomplete},
    };
    // A new driver for each row, since the answers for repeats depend on everything a driver has
    // read before.
    for (const row& r : rows) {
        gdriver d;
        EXPECT_EQ(r.result, feed(d, r.lines)) << r.name;
    }
}

// A refused line must not change the driver, because later answers such as givenTwice are worked
// out from what it holds.
TEST_F(driverBlocks, RefusedLinesLeaveNothingBehind)
{
    // The declaration is good up to its third item. The refusal must come before the code F is
    // entered or the block opened, or the lines that follow would go to a child that was never
    // accepted.
    EXPECT_EQ(setter::badValue, feed(driver, {{kwERROR_HANDLING, "F, NUMERICAL VALUE, X"}}));
    EXPECT_EQ(nullptr, driver.errorHandling.errorCode);
    EXPECT_EQ(nullptr, driver.errorCodes.findElement(gstr("F")));
    EXPECT_EQ(nullptr, driver.openChild);
    // The same driver can open the block now, which also shows that the refused attempt did not
    // count as a first one.
    EXPECT_EQ(setter::badValue, feed(driver, {{kwERROR_HANDLING, "F, NUMERICAL VALUE"}, {kwRETRY_ERRORS, "NONE, X"}}));
    // The selector itself reads NONE here and reports that more follows, as ParseAnswers shows, so
    // the block has to keep that half-read result out of its own selection.
    EXPECT_EQ(gerrorValueSelector::notGiven, driver.errorHandling.retryErrors.kind);

    // A second driver is needed, since the first still has its ERROR_HANDLING block open and would
    // pass these lines to it.
    gdriver other;
    EXPECT_EQ(setter::badValue, feed(other, {{kwINIT_SEQUENCE, "COMMON"}, {kwCOMMAND, "C"}, {kwPARAMETER, "X, DIGITAL x"}}));
    // The entry for C stays, as its COMMAND line was accepted; only the value X with the
    // unreadable number is missing.
    ASSERT_EQ(1, other.initSequences[gdriver::commonList].driverEntries.count);
    EXPECT_EQ(nullptr, other.initSequences[gdriver::commonList].driverEntries.data[0]->parameters.findValue(gstr("X")));
}

// Follows the undefined reference count through a whole driver. A look-up of an unknown name makes
// an entry and adds one; the block or line that defines the name fills that same entry and takes
// one off, so pointers handed out earlier remain good.
TEST_F(driverBlocks, NamesReferredToBeforeTheirBlocks)
{
    g2commandResponseTemplate* t = driver.findTemplate(gstr("POLL"));
    // Despite its name, findDataObject looks up commands; objects are found by findObject.
    g2command* c = driver.findDataObject(gstr("READ"));
    g2serialObject* o = driver.findObject(gstr("LEVEL"));
    EXPECT_EQ(3, undefinedReferenceCount);
    EXPECT_EQ(&driver, t->owner);
    EXPECT_EQ(&driver, c->owner);
    EXPECT_EQ(&driver, o->owner);
    EXPECT_EQ(0, t->defined);
    EXPECT_EQ(t, driver.findTemplate(gstr("POLL"))) << "a second look-up finds the same entry";
    EXPECT_EQ(3, undefinedReferenceCount);

    // Each block defines what was referred to.
    EXPECT_EQ(setter::accepted,
              feed(driver, {{kwCR_TEMPLATE, "POLL"}, {kwEND, ""}, {kwCOMMAND, "READ"}, {kwCR_TEMPLATE, "POLL"}, {kwEND, ""}}));
    // The block defined the entry that the look-up had made. Were it to make a new one, t would
    // stay undefined and the command would point at something else.
    EXPECT_EQ(t, driver.templates.findElement(gstr("POLL")));
    EXPECT_EQ(1, t->defined);
    EXPECT_EQ(t, c->commandTemplate);
    // POLL and READ have had their blocks, which takes 3 down to 1.
    EXPECT_EQ(1, undefinedReferenceCount) << "LEVEL";

    // A list names a command that comes later; an error element, a template's error code and the
    // error handling name codes that the driver's ERROR_CODE line defines.
    EXPECT_EQ(setter::accepted, feed(driver, {{kwINIT_SEQUENCE, "COMMON"},
                                              {kwCOMMAND, "WRITE"},
                                              {kwEND, ""},
                                              {kwEND, ""},
                                              {kwERROR_HANDLING, "FAULT, STRING VALUE"}}));
    // LEVEL is still open, and WRITE in the list and FAULT in the error handling are new: 1 + 2 =
    // 3.
    EXPECT_EQ(3, undefinedReferenceCount);
    EXPECT_EQ(setter::accepted, feed(driver, {{kwIGNORE_ERRORS, "DEFAULT"},
                                              {kwREINIT_ERRORS, "NONE"},
                                              {kwRETRY_ERRORS, "NONE"},
                                              {kwEND, ""},
                                              {kwERROR_CODE, "FAULT, STRING VALUE"},
                                              {kwCOMMAND, "WRITE"},
                                              {kwCR_TEMPLATE, "POLL"},
                                              {kwEND, ""}}));
    // The ERROR_CODE line defines FAULT and the COMMAND block defines WRITE, which leaves LEVEL
    // alone: 3 - 2 = 1.
    EXPECT_EQ(1, undefinedReferenceCount);

    // The OBJECT line types the object that was referred to and opens it.
    EXPECT_EQ(setter::accepted, feed(driver, {{kwOBJECT, "LEVEL, BISTATE"}}));
    // The OBJECT line already counts as the definition: the count falls to 0 here, before the
    // object has its SOURCE or its END.
    EXPECT_EQ(o, driver.openChild);
    EXPECT_EQ(valueKind::bistate, o->valueType);
    EXPECT_EQ(0, undefinedReferenceCount);
    // The first END closes SOURCE and the second the object. Both are answered accepted, since the
    // driver itself goes on; complete comes only with the driver's own END below.
    EXPECT_EQ(setter::accepted, feed(driver, {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}}));
    EXPECT_EQ(setter::complete, feed(driver, {{kwEND, ""}}));
}

}
