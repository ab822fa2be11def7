// The register functions and statements on a station read from its file, with the request
// queue running: one register of each kind, a latching alarm, and programs run by a task on
// the test's thread (the statements wait for the queue's thread as they would on their own).
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <string>
#include <thread>
#include <vector>

#include "base/grequest.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"
#include "script/sclError.h"
#include "script/testTask.h"
#include "scriptErrorRows.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/g2device.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/testRequests.h"
#include "support/waitUntil.h"

namespace {

// The tests rely on these settings: the delay of 1 second for B, the single value name of D, and
// the three elements of A. A register starts without a value until a program sets one.
const char* const station = R"(BISTATE_REG B
    TITLE "Vanne"
    LEVEL ALARM
    DELAY 1
END
BISTATE_REG L
    LEVEL LATCHING ALARM
END
DIGITAL_REG D
    LEVEL NONE
    VALUE_NAME 2, "Marche"
END
ANALOG_REG A
    LEVEL NONE
    ELEMENTS 3
END
STRING_REG S
    LEVEL NONE
END
)";

// A task that can be told to end at once, as the station close tells its thread tasks.
class forcedTask : public testTask {
public:
    using testTask::testTask;
    // Hands out an event that the test holds, so the test can set it from its own thread while
    // run() is waiting on another.
    gevent* getForceEvent() override { return &force; }
    gevent force{true, false};
};

// The value of a variable after the run, as text ("<none>" when absent).
std::string valueOf(sclTask& task, const char* name)
{
    sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::string(name).size()));
    if (!v)
        return "<none>";
    sclValue value;
    v->getValueDirect(value);
    // Numbers fall to the default case and are printed with six significant digits, so 4294967295
    // reads "4.29497e+09" in the expectations. Strings are held in code page 1252 and are
    // converted to compare with the UTF-8 literals of this file.
    switch (value.kindOf()) {
    case sclValue::stringKind: return cp1252ToUtf8(value.text.c_str());
    case sclValue::booleanKind: return value.truth ? "TRUE" : "FALSE";
    default: {
        char number[32];
        std::snprintf(number, sizeof number, "%g", value.number);
        return number;
    }
    }
}

class registerStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = journal.folder().write("registres.stn", station);
        ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
        // Reached only if the opening succeeded, since a failed ASSERT leaves SetUp. TearDown then
        // knows whether there is a station to close.
        opened = true;
    }
    void TearDown() override
    {
        if (opened)
            closeStation();
    }
    // The result of the search is used without a check, so the name has to be one of the registers
    // in the station text above.
    static gregister& reg(const char* name) { return *gregisterTable.findElement(gstr(name)); }
    static std::vector<double> values()
    {
        std::vector<double> v;
        std::vector<int8_t> marks;
        reg("A").getAnalogSupplement()->copyValues(v, marks);
        return v;
    }
    // copyValues fills values and marks together; this and values() each drop the half they don't
    // need.
    static std::vector<int8_t> marks()
    {
        std::vector<double> v;
        std::vector<int8_t> m;
        reg("A").getAnalogSupplement()->copyValues(v, m);
        return m;
    }
    // Runs the program; the error number (-1 for none) and its offset.
    struct outcome {
        int32_t error;
        long offset;
    };
    // Each call uses a new task, so script variables don't carry over from one run to the next,
    // while the registers keep what earlier runs of the same test did to them.
    outcome run(const std::string& text)
    {
        testProgram program("");
        // The literals here are UTF-8 and the interpreter's text is code page 1252. An accented
        // letter therefore takes one byte, and offsets count bytes of the converted text.
        const std::string bytes = utf8ToCp1252(text);
        program.code.assign(bytes.data(), static_cast<int32_t>(bytes.size()));
        testTask task(program);
        task.run();
        last.clear();
        for (const char* name : {"R", "R$", "R%"})
            last.push_back(valueOf(task, name));
        return {task.error(), task.errorOffset()};
    }
    // Index 0 is the number R, 1 the text R$ and 2 the boolean R%, in the order in which run()
    // collects them.
    std::string result(int which = 0) const { return last[static_cast<size_t>(which)]; }

    // Declared before the journal so that it is in place when the journal is built and outlasts
    // it.
    isolatedEnvironment env;
    testJournal journal;
    bool opened = false;
    std::vector<std::string> last;
};

} // namespace

TEST_F(registerStatements, AnalogValuesAndMarks)
{
    // Later steps build on the values the earlier ones left, so their order matters.
    ASSERT_EQ(-1, run("V[1] = 1\nV[2] = 2\nV[3] = 3\nSETANAVALS \"A\", V").error);
    EXPECT_EQ((std::vector<double>{1, 2, 3}), values());
    ASSERT_EQ(-1, run("SETANAVAL \"A\", 5").error);
    EXPECT_EQ((std::vector<double>{2, 3, 5}), values()) << "the oldest leaves";
    ASSERT_EQ(-1, run("SETANAVAL \"A\", 1, 7").error);
    EXPECT_EQ((std::vector<double>{7, 3, 5}), values()) << "the value at index 1 replaced";
    // The value 9 replaces the 3 at index 2 and gets a mark. Only the sign of the mark counts:
    // -0.2 becomes -1.
    ASSERT_EQ(-1, run("SETANAVALGL \"A\", 2, 9, -0.2").error);
    EXPECT_EQ((std::vector<int8_t>{0, -1, 0}), marks());
    // Without an index the new value comes in at the end, and the marks move along with their
    // values: the -1 goes from the second place to the first together with the 9.
    ASSERT_EQ(-1, run("SETANAVALGL \"A\", 4, 0").error);
    EXPECT_EQ((std::vector<double>{9, 5, 4}), values());
    EXPECT_EQ((std::vector<int8_t>{-1, 0, 0}), marks()) << "mark 0 without index";
    // The mark 2 becomes 1 by its sign, and G[3], which is never assigned, counts as 0.
    ASSERT_EQ(-1, run("V[1] = 3\nV[2] = 8\nV[3] = 8\nG[1] = 2\nG[2] = 0\nSETANAVALSGL \"A\", V, G").error);
    EXPECT_EQ((std::vector<int8_t>{1, 0, 0}), marks()) << "the signs of the second array";

    // Without an index ANAVAL gives the newest value, the last of 3, 8, 8.
    ASSERT_EQ(-1, run("R = ANAVAL(\"A\")").error);
    EXPECT_EQ("8", result());
    // Value 3 times 10 plus mark 1 gives 31, so both functions are checked by one number.
    ASSERT_EQ(-1, run("R = ANAVAL(\"A\", 1) * 10 + ANAGL(\"A\", 1)").error);
    EXPECT_EQ("31", result());
    // ANAHIGH and ANALOW give positions, not values. The highest, 8, is first met at position 1
    // and the lowest, 3, at 0, hence 1 * 10 + 0.
    ASSERT_EQ(-1, run("R = ANAHIGH(\"A\") * 10 + ANALOW(\"A\", \"ignored\")").error);
    EXPECT_EQ("10", result()) << "the first of equal highest values, counted from 0";
    ASSERT_EQ(-1, run("SETANAMAX \"A\", 50\nSETANAMIN \"A\", -5\nR = ANAMAX(\"A\") + ANAMIN(\"A\")").error);
    EXPECT_EQ("45", result());
    ASSERT_EQ(-1, run("CLRANAMAX \"A\"\nCLRANAMIN \"A\"").error);
    // Having no limit is kept as the largest double, positive for the high limit and negative for
    // the low one.
    EXPECT_EQ(DBL_MAX, reg("A").getAnalogSupplement()->highLimit);
    EXPECT_EQ(-DBL_MAX, reg("A").getAnalogSupplement()->lowLimit);

    ASSERT_EQ(-1, run("V[1] = 4\nV[2] = 4\nV[3] = 4\nSETANAVALS \"A\", V\nR = ANAHIGH(\"A\") + ANALOW(\"A\")").error);
    EXPECT_EQ("0", result()) << "equal values";
    // Unmasked, the sum would be 1 for the position of the 9 plus the 9 itself. V[3] was never
    // assigned in this run, although earlier programs in the test did assign it.
    ASSERT_EQ(-1, run("V[1] = 1\nV[2] = 9\nSETANAVALS \"A\", V\nMASK \"A\"\nR = ANAHIGH(\"A\") + ANAVAL(\"A\", 2)").error);
    EXPECT_EQ("0", result()) << "a masked register has no value";
    // Masking changes what the script functions return, while the stored values remain and can
    // still be copied out.
    EXPECT_EQ((std::vector<double>{1, 9, 0}), values()) << "an element beyond the array reads as 0";
}

TEST_F(registerStatements, ArgumentErrorsAtTheirArgument)
{
    // The last column counts from 0 in the program text. A wrong argument is reported where it
    // begins, as in ANAVAL("A", 0) at 16. A surplus one is reported at the comma before it, and a
    // missing one at the end of the text. Delays are given in seconds: 2147484 is 2147484000 ms,
    // just beyond the 2147483647 that is still accepted.
    const scriptErrorRow rows[] = {
        {"ANAVAL index 0", "R = ANAVAL(\"A\", 0)", sclError::positiveIntegerExpected, 16},
        {"ANAVAL index 2.5", "R = ANAVAL(\"A\", 2.5)", sclError::positiveIntegerExpected, 16},
        {"ANAVAL index N + 1", "R = ANAVAL(\"A\", 4)", sclError::illegalValue, 16},
        {"ANAVAL three arguments", "R = ANAVAL(\"A\", 1, 2)", sclError::tooManyParameters, 17},
        {"an unknown register", "R = ANAVAL(\"X\")", sclError::unknownRegister, 11},
        {"an analog keyword on a digital register", "SETANAVAL \"D\", Q$", sclError::registerIsWrongType, 10},
        {"a statement's unknown register first", "SETANAVAL \"X\", Q$", sclError::unknownRegister, 10},
        {"SETANAVAL index 0", "SETANAVAL \"A\", 0, 1", sclError::positiveIntegerExpected, 15},
        {"SETANAVAL index N + 1", "SETANAVAL \"A\", 4, 1", sclError::illegalValue, 15},
        {"SETANAVAL a text", "SETANAVAL \"A\", \"5\"", sclError::numberExpected, 15},
        {"SETANAVAL a fourth argument", "SETANAVAL \"A\", 1, 2, 3", sclError::tooManyArguments, 19},
        {"SETANAVALGL too few", "SETANAVALGL \"A\", 1", sclError::tooFewArguments, 18},
        {"SETANAVALS a number", "SETANAVALS \"A\", 5", sclError::arrayNameExpected, 16},
        {"SETANAVALS two dimensions", "M[1, 1] = 1\nSETANAVALS \"A\", M", sclError::arrayHasWrongNumberOfDimensions, 28},
        {"SETBSTDLY below 0", "SETBSTDLY \"B\", -1", sclError::illegalValue, 15},
        {"SETBSTDLY of 2^31 ms and more", "SETBSTDLY \"B\", 2147484", sclError::illegalValue, 15},
        {"SETBSTDLY of 2^32 - 1 ms", "SETBSTDLY \"B\", 4294967.295", sclError::illegalValue, 15},
        {"SETBSTVAL a number", "SETBSTVAL \"B\", 1", sclError::booleanExpected, 15},
        {"SETDIGVAL 2.5", "SETDIGVAL \"D\", 2.5", sclError::illegalValue, 15},
        {"SETDIGVAL -1", "SETDIGVAL \"D\", -1", sclError::illegalValue, 15},
        {"SETDIGVAL TRUE%", "SETDIGVAL \"D\", TRUE%", sclError::illegalValue, 15},
        {"SETDIGVAL an unknown name", "SETDIGVAL \"D\", \"Arret\"", sclError::illegalValue, 15},
        {"SETDIGVAL a third argument", "SETDIGVAL \"D\", 1, 2", sclError::tooManyArguments, 16},
        {"SETSTRVAL a number", "SETSTRVAL \"S\", 1", sclError::stringExpected, 15},
        {"SETINDRANGE one end", "SETINDRANGE \"A\", 1", sclError::tooFewArguments, 18},
        {"MASK a number", "MASK 1", sclError::stringExpected, 5},
        {"MASK two names", "MASK \"A\", \"B\"", sclError::tooManyArguments, 8},
        {"SETREGNAME without text", "SETREGNAME \"A\"", sclError::tooFewArguments, 14},
    };
    expectErrorsAt(rows, [this](const char* program) { return run(program); });
    // MASK "A", "B" names a real register first, so this also shows that all arguments are checked
    // before anything is changed.
    EXPECT_EQ(0, reg("A").operatorMasked.load()) << "no request queued when a check fails";
    // Still the delay of 1 second from the station text, in spite of the refused SETBSTDLY rows.
    EXPECT_EQ(1000, reg("B").getBistateSupplement()->getEffectiveDelay());
    EXPECT_EQ(0u, reg("D").getDigitalSupplement()->value.load());
}

TEST_F(registerStatements, BistateDigitalAndStringRegisters)
{
    ASSERT_EQ(-1, run("SETBSTDLY \"B\", 0.0004\nR = BSTDLY(\"B\")").error);
    EXPECT_EQ(0, reg("B").getBistateSupplement()->getEffectiveDelay()) << "0.4 ms is 0 ms";
    // The longest delay that is accepted, 2^31 - 1 ms. Read back, it is shown with six digits
    // only.
    ASSERT_EQ(-1, run("SETBSTDLY \"B\", 2147483.647\nR = BSTDLY(\"B\")").error);
    EXPECT_EQ("2.14748e+06", result());
    // The register still has the huge delay of the run before, so it is set to 0 before the value
    // is changed and read.
    ASSERT_EQ(-1, run("SETBSTDLY \"B\", 0\nSETBSTVAL \"B\", TRUE%\nR% = BSTVAL%(\"B\")").error);
    EXPECT_EQ("TRUE", result(2));

    ASSERT_EQ(-1, run("SETDIGVAL \"D\", \"Marche\"\nR = DIGVAL(\"D\")\nR$ = DIGVAL$(\"D\")").error);
    EXPECT_EQ("2", result());
    EXPECT_EQ("Marche", result(1));
    // 2^32 - 1, the largest value that 32 bits without a sign can hold, is accepted and comes back
    // as a positive number.
    ASSERT_EQ(-1, run("SETDIGVAL \"D\", 4294967295\nR = DIGVAL(\"D\")\nR$ = DIGVAL$(\"D\")").error);
    EXPECT_EQ("4.29497e+09", result());
    EXPECT_EQ("", result(1)) << "a value without a name";

    ASSERT_EQ(-1, run("SETSTRVAL \"S\", \"Prêt\"\nR$ = STRVAL$(\"S\")").error);
    EXPECT_EQ("Prêt", result(1));
    ASSERT_EQ(-1, run("INTMASK \"S\"\nR$ = STRVAL$(\"S\")\nR% = REGMASK%(\"S\")").error);
    EXPECT_EQ("", result(1));
    EXPECT_EQ("TRUE", result(2));
    // Taking the mask away brings the old text back without another SETSTRVAL, so the mask only
    // hid it.
    ASSERT_EQ(-1, run("INTUNMASK \"S\"\nR% = REGMASK%(\"S\")\nR$ = STRVAL$(\"S\")").error);
    EXPECT_EQ("FALSE", result(2));
    EXPECT_EQ("Prêt", result(1));
}

TEST_F(registerStatements, StatesMasksNamesAndLogTexts)
{
    // A latched alarm that is no longer set still counts.
    ASSERT_EQ(-1, run("SETBSTVAL \"L\", TRUE%\nSETBSTVAL \"L\", FALSE%\nR% = REGSTAT%(\"L\")").error);
    EXPECT_EQ(2, reg("L").latch.load());
    EXPECT_EQ("TRUE", result(2));
    // In error (no value yet) and masked: no error to report.
    ASSERT_EQ(-1, run("R% = REGERR%(\"D\")").error);
    EXPECT_EQ("TRUE", result(2));
    ASSERT_EQ(-1, run("MASK \"D\"\nR% = REGERR%(\"D\")").error);
    EXPECT_EQ("FALSE", result(2));
    // Hiding and masking are separate states: after UNMASK and HIDE the register is hidden while
    // its operator mask is 0.
    ASSERT_EQ(-1, run("UNMASK \"D\"\nHIDE \"D\"\nR% = REGHIDDEN%(\"D\")").error);
    EXPECT_EQ("TRUE", result(2));
    EXPECT_EQ(0, reg("D").operatorMasked.load());
    ASSERT_EQ(-1, run("UNHIDE \"D\"\nR% = REGHIDDEN%(\"D\")").error);
    EXPECT_EQ("FALSE", result(2));

    ASSERT_EQ(-1, run("SETREGNAME \"B\", \"Vanne nord\"\nR$ = REGNAME$(\"B\")").error);
    EXPECT_EQ("Vanne nord", result(1));
    // The name falls back to the TITLE from the station text.
    ASSERT_EQ(-1, run("REVERTREGNAME \"B\"\nR$ = REGNAME$(\"B\")").error);
    EXPECT_EQ("Vanne", result(1));

    ASSERT_EQ(-1,
              run("SETBSTDLY \"B\", 0\nSETBSTVAL \"B\", FALSE%\nSETONLOGSTR \"B\", \"ouverte\"\nSETOFFLOGSTR \"B\", \"fermée\"\n"
                  "R$ = ONLOGSTR$(\"B\") + \"/\" + OFFLOGSTR$(\"B\")")
                  .error);
    EXPECT_EQ("ouverte/fermée", result(1));
    ASSERT_EQ(-1, run("REVERTONLOGSTR \"B\"\nR$ = OFFLOGSTR$(\"B\")").error);
    EXPECT_EQ("fermée", result(1)) << "the OFF text stays";
    // Accepts both no text at all and some other text; what matters is that "ouverte" has gone.
    EXPECT_TRUE(reg("B").onLogString.isNull() || reg("B").onLogString != gstr("ouverte"));
}

// Delays across the first minute (every 37th millisecond: each one is a request's round trip),
// given in seconds, are kept to their last whole millisecond; so is a delay read back and set
// again.
TEST_F(registerStatements, BistateDelaysKeepEveryWholeMillisecond)
{
    // R counts the delays that don't come back as they were set. From 1 to 60000 in steps of 37
    // there are 1622 of them, each read back right after it was set.
    ASSERT_EQ(-1, run("R = 0\nFOR K = 1 TO 60000 STEP 37\nSETBSTDLY \"B\", K / 1000\n"
                      "IF BSTDLY(\"B\") * 1000 <> K THEN R = R + 1\nNEXT")
                      .error);
    EXPECT_EQ("0", result()) << "delays that came back short";
    // Losing one millisecond per round would leave 744 after the ten repetitions.
    ASSERT_EQ(-1, run("SETBSTDLY \"B\", 0.754\nFOR I = 1 TO 10 : SETBSTDLY \"B\", BSTDLY(\"B\") : NEXT").error);
    EXPECT_EQ(754, reg("B").getBistateSupplement()->getEffectiveDelay());
}

TEST_F(registerStatements, StatementsWaitForTheirRequestAndTheCloseOrAForceEndsTheWait)
{
    // Once a statement has ended its change has been made.
    ASSERT_EQ(-1, run("FOR I = 1 TO 50\nSETDIGVAL \"D\", I\nIF DIGVAL(\"D\") <> I THEN R = I\nNEXT I").error);
    EXPECT_EQ("<none>", result());

    // A request that the closing station drops: no effect, and the program goes on.
    stopRequestQueue();
    ASSERT_EQ(-1, run("SETDIGVAL \"D\", 77\nR = 1").error);
    EXPECT_EQ("1", result());
    // The 50 from the loop is still there, so the 77 had no effect although the program went on to
    // R = 1.
    EXPECT_EQ(50u, reg("D").getDigitalSupplement()->value.load());
    flushRequestQueue();
    ASSERT_TRUE(startRequestQueue());

    // The worker is busy: a task told to end at once leaves the wait.
    gevent gate{true, false};
    std::atomic<bool> entered{false};
    (new gateRequest(gate, entered))->queue(grequestWait::senderGoesOn);
    // The gate request must have been taken up by the worker first. Only then does the next
    // request stay in the queue, where it can be counted.
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
    testProgram program("SETDIGVAL \"D\", 5\nR = 1");
    forcedTask task(program);
    // Starts at -1 so that it can't be mistaken for 0 or 1, the two results of run() in these
    // tests.
    std::atomic<int> ran{-1};
    std::thread runner([&] { ran = task.run(); });
    // The one queued request is that of SETDIGVAL. Seeing it there means the statement has got as
    // far as sending it before the force event is set.
    ASSERT_TRUE(waitUntil([] { return countQueuedRequests() == 1; }));
    task.force.set();
    // The result and the task's variables belong to the other thread until it has been joined.
    runner.join();
    EXPECT_EQ(0, ran.load()) << "stopped";
    EXPECT_EQ("<none>", valueOf(task, "R"));
    gate.set();
    // Queued behind the abandoned request and waited for, this one shows that the worker has got
    // past it. Without it the value could be checked before the worker had a chance to change it.
    // The gate is already open, so it passes straight through.
    EXPECT_EQ(grequestResult::ran, (new gateRequest(gate, entered))->queue(grequestWait::senderWaits));
    EXPECT_EQ(50u, reg("D").getDigitalSupplement()->value.load()) << "the abandoned request never ran";
}

namespace {
// Notes the range calls it gets.
class rangeIndicator : public gregisterIndicator {
public:
    std::vector<std::string> calls;
    void markChanged() override {}
    void setBlinking(int32_t) override {}
    void setScreenAlarm(int32_t) override {}
    void redraw() override {}
    void setRange(gregister*, double low, double high) override
    {
        // The ends are cut to whole numbers to keep the texts short, which suits the whole ranges
        // used here.
        calls.push_back(std::to_string(static_cast<int>(low)) + ".." + std::to_string(static_cast<int>(high)));
    }
    // Noted as "own" in the same list as the ranges, so one comparison covers both the calls and
    // their order.
    void resetRange(gregister*) override { calls.push_back("own"); }
};
}

TEST_F(registerStatements, IndicatorRangeReachesTheIndicatorsOfTheRegister)
{
    rangeIndicator indicator;
    reg("A").attachIndicator(&indicator);
    // The first end is larger than the second, and the indicator must get them in that order, not
    // sorted.
    ASSERT_EQ(-1, run("SETINDRANGE \"A\", 100, 0").error);
    EXPECT_TRUE(reg("A").getAnalogSupplement()->hasRange);
    ASSERT_EQ(-1, run("REVERTINDRANGE \"A\"").error);
    EXPECT_FALSE(reg("A").getAnalogSupplement()->hasRange);
    // The indicator is a local of this test and the station is closed only later, in TearDown. It
    // has to be detached before it goes, or the register would keep a pointer to it.
    reg("A").detachIndicator(&indicator);
    EXPECT_EQ((std::vector<std::string>{"100..0", "own"}), indicator.calls);
}

TEST_F(registerStatements, ADriverProgramReachesNoRegister)
{
    g2device device;
    // One statement and one function, because each kind is refused with its own error.
    for (const char* text : {"MASK \"A\"", "R = ANAVAL(\"A\")"}) {
        testProgram program(text);
        testTask task(program);
        // Has to be set before the run, as it is what makes the program count as a driver's
        // program. The device is declared outside the loop and so outlives both tasks.
        task.setDriver(&device);
        task.run();
        // The first letter tells the two programs apart: M begins the MASK statement, R the
        // assignment that calls ANAVAL.
        EXPECT_EQ(text[0] == 'M' ? sclError::illegalCommandInDriverProgram : sclError::illegalFunctionInDriverProgram,
                  task.error())
            << text;
    }
    EXPECT_EQ(0, reg("A").operatorMasked.load());
}
