/*
 * Defines registers that hold an unsigned number from keyword lines and checks what a new value
 * sets off: alarm state, journal lines, the value's program and the bytes for a peer. A definition
 * passes through the fixture's define, values then go in through setValue, and the results are
 * read from the register's fields, journalLines() and the recorded calls. The journal and the
 * calls grow during a test, so later checks count on from the earlier entries or clear them first.
 * Where a mirror is tested, the bytes written by one register, or the same bytes spelled out, are
 * read into a second one.
 */
#include <gtest/gtest.h>

#include "base/fsocketError.h"
#include "definition/gkeywordTokens.h"
#include "registerFixture.h"
#include "registers/gregisterDigitalSupplement.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/streamBytes.h"

namespace {
using strings = std::vector<std::string>;

class gregisterDigitalSupplement_ : public registerTest {
protected:
    // The lines must make up a whole definition with its closing END, because only the answer
    // complete passes here. The name labels a failure. The register is reachable from the result
    // through owner.
    gregisterDigitalSupplement& digital(const char* name, const std::string& lines)
    {
        gregister* reg = nullptr;
        EXPECT_EQ(setter::complete, define(digitalRegisterType, name, lines, &reg)) << name;
        return *reg->getDigitalSupplement();
    }
    // The program gets no text. Marking it defined is enough, since these tests look only at the
    // recorded start and run nothing.
    static void defineProgram(const char* name)
    {
        programTable.crossReferenceElement(gstr(name), undefinedReferenceCount)->defined = 1;
    }
};
}

TEST_F(gregisterDigitalSupplement_, Keywords)
{
    // The answer is that of the whole definition. Rows that expect badValue or givenTwice can stop
    // at the refused line, while incomplete shows up at an END, when a needed keyword has not
    // come.
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"alarm values, repeated", "LEVEL ALARM\nALARM_VALUES 3, 5\nALARM_VALUES 7\nEND\n", setter::complete},
        {"an alarm value that is no number", "ALARM_VALUES 3, x\n", setter::badValue},
        {"a negative alarm value", "ALARM_VALUES -1\n", setter::badValue},
        {"no alarm value at level ALARM", "LEVEL ALARM\nEND\n", setter::incomplete},
        {"no alarm value at level NONE", "END\n", setter::complete},
        {"a source of another kind of register", "SOURCE LEVEL\n", setter::badValue},
        {"a value program named", "VALUE_CONTROL 3, Prog\nEND\n", setter::complete},
        {"a value program in its own block", "VALUE_CONTROL 3\nPROGRAM Prog\nEND\nEND\n", setter::complete},
        {"a value with two programs", "VALUE_CONTROL 3, Prog\nVALUE_CONTROL 3, Prog\n", setter::givenTwice},
        {"a value program that is no number", "VALUE_CONTROL x, Prog\n", setter::badValue},
        {"a value program after the name", "VALUE_CONTROL 3, Prog, more\n", setter::badValue},
        {"value log info with a value", "VALUE_LOG_INFO ALL\n", setter::badValue},
        {"value log info twice", "VALUE_LOG_INFO\nVALUES ALL\nEND\nVALUE_LOG_INFO\n", setter::givenTwice},
        {"values twice", "VALUE_LOG_INFO\nVALUES ALL\nVALUES NONE\n", setter::givenTwice},
        {"values ALL with a list", "VALUE_LOG_INFO\nVALUES ALL, 3\n", setter::badValue},
        {"values INCLUDE without a list", "VALUE_LOG_INFO\nVALUES INCLUDE\n", setter::badValue},
        {"base 3", "VALUE_LOG_INFO\nBASE 3\n", setter::badValue},
        {"width 0", "VALUE_LOG_INFO\nWIDTH 0\n", setter::badValue},
        {"prefix with NONE", "VALUE_LOG_INFO\nPREFIX x\nEND\n", setter::incomplete},
        {"value texts with NONE", "VALUE_LOG_INFO\nVALUE_LOG_STR 1, x\nWIDTH 2\nEND\nEND\n", setter::complete},
        {"a value named twice", "VALUE_NAME 3, trois\nVALUE_NAME 3, three\n", setter::givenTwice},
        {"a value name missing", "VALUE_NAME 3\n", setter::badValue},
        {"a value name of two items", "VALUE_NAME 3, a, b\n", setter::badValue},
        {"a value log text twice", "VALUE_LOG_STR 3, a\nVALUE_LOG_STR 3, b\n", setter::givenTwice},
    };
    // The VALUE_CONTROL rows refer to Prog by name, so it has to be there before the first row is
    // defined.
    programTable.crossReferenceElement(gstr("Prog"), undefinedReferenceCount)->defined = 1;
    for (const row& r : rows) {
        EXPECT_EQ(r.answer, define(digitalRegisterType, "D", r.lines)) << r.what;
        // The rows all define the same name D, so the tables are emptied between them, or a row
        // would meet the register of the row before. Prog is entered again afterwards for the next
        // row.
        emptyStationTables();
        programTable.crossReferenceElement(gstr("Prog"), undefinedReferenceCount)->defined = 1;
    }
}

TEST_F(gregisterDigitalSupplement_, AlarmValuesJournalAndSetTheRegister)
{
    // The % in the prefix stands for the register, which has no TITLE here and so appears as D.
    // With value 5 the line becomes "D = 5".
    gregisterDigitalSupplement& d =
        digital("D", "LEVEL ALARM\nALARM_VALUES 3, 5\nVALUE_LOG_INFO\nVALUES ALL\nPREFIX \"% = \"\nEND\nEND\n");
    gregister& reg = d.owner;
    // 5 is one of the listed values 3 and 5, so the state becomes 1 and 5 is kept as the last
    // alarm value. 4 is not listed and brings the state back to 0.
    d.setValue(5, valueChange::fresh);
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ(1, reg.state);
    EXPECT_EQ(5u, d.lastAlarmValue.load());
    d.setValue(4, valueChange::fresh);
    EXPECT_EQ(0, reg.state);
    EXPECT_EQ(5u, d.lastAlarmValue.load()) << "the last alarm value stays";
    // The number in front is the kind of the journal line: 1 going into alarm, 2 going back to
    // normal. The value line is written before the alarm line and takes the same kind.
    EXPECT_EQ((strings{"1 D = 5", "1 Alarme D", "2 D = 4", "2 Alarme D normale"}), journalLines());

    d.setValue(4, valueChange::fresh);
    EXPECT_EQ(4u, journalLines().size()) << "the same value again changes nothing";

    // Raised quietly, the error adds no journal line. The two lines found after the first four
    // therefore come from setValue alone, although 4 was already the value.
    reg.setError(registerError::raised, registerNews::quiet);
    d.setValue(4, valueChange::fresh);
    EXPECT_EQ(0, reg.error);
    const strings again = journalLines();
    EXPECT_EQ((strings{"2 D = 4", "2 Alarme D normale"}), strings(again.begin() + 4, again.end()))
        << "after an error the same value goes through the whole update";

    // Six lines are in the journal by now. Each of the two values adds its value line followed by
    // one for the state, so the value lines stand at 6 and 8.
    gregisterDigitalSupplement& status = digital("S", "LEVEL STATUS\nALARM_VALUES 1\nVALUE_LOG_INFO\nVALUES ALL\nEND\nEND\n");
    status.setValue(1, valueChange::fresh);
    status.setValue(2, valueChange::fresh);
    EXPECT_EQ("0 1", journalLines().at(6)) << "below ALARM every value line is kind 0";
    EXPECT_EQ("0 2", journalLines().at(8));
}

TEST_F(gregisterDigitalSupplement_, ValueTexts)
{
    // BASE and WIDTH shape only the output: 2 is written as 0002, and %% gives one percent sign,
    // hence "X: 0002 (%)". The 10 in the list and in VALUE_LOG_STR is decimal ten although BASE 16
    // comes first, as setValue(10) finds its text.
    gregisterDigitalSupplement& d =
        digital("D", "TITLE X\nVALUE_LOG_INFO\nVALUES INCLUDE, 1, 2, 10\nBASE 16\nWIDTH 4\nPREFIX \"%: \"\nSUFFIX \" (%%)\"\n"
                     "VALUE_LOG_STR 10, \"% dix\"\nEND\nVALUE_NAME 1, un\nEND\n");
    d.setValue(2, valueChange::fresh);
    d.setValue(3, valueChange::fresh);
    d.setValue(10, valueChange::fresh);
    EXPECT_EQ((strings{"0 X: 0002 (%)", "0 X dix"}), journalLines())
        << "3 is not included; 10 has a text of its own; names only with USE_VALUE_NAMES";

    gregisterDigitalSupplement& named =
        digital("N", "VALUE_LOG_INFO\nVALUES ALL\nUSE_VALUE_NAMES YES\nEND\nVALUE_NAME 1, un\nVALUE_NAME 2, \"\"\nEND\n");
    named.setValue(1, valueChange::fresh);
    named.setValue(2, valueChange::fresh);
    // The first two lines are those of D, so the comparison starts at the third.
    const strings lines = journalLines();
    EXPECT_EQ((strings{"0 un", "0 2"}), strings(lines.begin() + 2, lines.end())) << "an empty name falls back to the digits";
    // The return value tells whether the name is known, and the number comes back through the
    // argument. Starting from 0 shows that 1 was really stored.
    uint32_t found = 0;
    EXPECT_EQ(1, named.findValueByName(gstr("un"), found));
    EXPECT_EQ(1u, found);
    EXPECT_EQ(0, named.findValueByName(gstr("deux"), found));

    // VALUE_LOG_STR stands outside a VALUE_LOG_INFO block here. It is accepted, but the mode stays
    // none, so the journal keeps its four lines: two of D and two of N.
    gregisterDigitalSupplement& discarded = digital("L", "VALUE_LOG_STR 1, \"un\"\nEND\n");
    discarded.setValue(1, valueChange::fresh);
    EXPECT_EQ(4u, journalLines().size()) << "texts without VALUE_LOG_INFO journal nothing";
    EXPECT_EQ(gdigitalValueLogDefinition::none, discarded.valueLog.mode);
}

TEST_F(gregisterDigitalSupplement_, AlarmValuesBeforeABadItemStay)
{
    // Items are stored as they are read, not after the whole line has been checked, so 1 is
    // already in the set when X is refused. The register stays entered too, and define still hands
    // it back.
    gregister* reg = nullptr;
    EXPECT_EQ(setter::badValue, define(digitalRegisterType, "D", "LEVEL ALARM\nALARM_VALUES 1, X\n", &reg));
    ASSERT_NE(nullptr, reg);
    gregisterDigitalSupplement& d = *reg->getDigitalSupplement();
    EXPECT_TRUE(d.isAlarmValue(1));
    EXPECT_EQ(1, d.alarmValues.count);
    EXPECT_EQ(setter::accepted, d.setAttribute(kwALARM_VALUES, gstr("4")));
    EXPECT_TRUE(d.isAlarmValue(4)) << "the keyword adds more";
}

TEST_F(gregisterDigitalSupplement_, ProgramOfEachValue)
{
    defineProgram("Trois");
    defineProgram("Autre");
    // VALUE_CONTROL without a number opens a block whose PROGRAM serves the values that have none
    // of their own. The first END closes that block, the second the register.
    gregisterDigitalSupplement& d = digital("D", "VALUE_CONTROL 3, Trois\nVALUE_CONTROL\nPROGRAM Autre\nEND\nEND\n");
    d.setValue(3, valueChange::fresh);
    d.setValue(4, valueChange::fresh);
    EXPECT_EQ((strings{"link 6 D", "task Trois for D", "link 6 D", "task Autre for D"}), calls.calls)
        << "a value's own program, else the register's";

    // The calls are cleared after masking, so the list shows only what the value does. It still
    // goes out on the link while the register is masked; just the program is held back.
    d.owner.setOperatorMask(maskState::masked, registerNews::quiet);
    calls.calls.clear();
    d.setValue(3, valueChange::fresh);
    EXPECT_EQ((strings{"link 6 D"}), calls.calls) << "masked: no program";
    d.owner.setOperatorMask(maskState::unmasked, registerNews::quiet);
    EXPECT_NE(calls.calls.end(), std::find(calls.calls.begin(), calls.calls.end(), "task Trois for D"))
        << "unmasking starts the current value's program";
}

TEST_F(gregisterDigitalSupplement_, LinkForms)
{
    gregisterDigitalSupplement& d = digital("D", "ALARM_VALUES 7\nEND\n");
    // 7 then 2 leaves a value that differs from the last alarm value, so the two numbers can be
    // told apart in the bytes.
    d.setValue(7, valueChange::fresh);
    d.setValue(2, valueChange::fresh);
    // 511 and 512 lie on the two sides of the change: from 512 on, the last alarm value follows
    // the value.
    for (int32_t version : {511, 512}) {
        gmemoryStream out;
        out.version = version;
        d.writeLinkValue(out);
        std::vector<uint8_t> expected = {0, 0, 0, 2};
        if (version >= 512)
            expected.insert(expected.end(), {0, 0, 0, 7});
        EXPECT_EQ(expected, bytesOf(out)) << version;

        // The tables are not emptied between the turns, so each mirror needs a name of its own.
        gregisterDigitalSupplement& mirror = digital(version == 511 ? "M1" : "M2", "END\n");
        gmemoryStream in;
        in.version = version;
        in.setBytes(expected.data(), expected.size());
        mirror.readLinkValue(in);
        EXPECT_EQ(2u, mirror.value.load());
        // An older peer sends no last alarm value, and the reader then puts the value itself in
        // its place: 2 instead of 7.
        EXPECT_EQ(version < 512 ? 2u : 7u, mirror.lastAlarmValue.load());
        EXPECT_EQ(1, mirror.owner.error) << "a mirror's value is not a state change";
    }
}

TEST_F(gregisterDigitalSupplement_, ValueNamesOnTheStationImage)
{
    gregisterDigitalSupplement& d = digital("D", "VALUE_NAME 2, deux\nVALUE_NAME 1, un\nEND\n");
    // For a peer of version 599 the names are left out and a single byte remains.
    gmemoryStream old;
    old.version = 599;
    d.writeImage(old);
    EXPECT_EQ((std::vector<uint8_t>{1}), bytesOf(old));

    gmemoryStream out;
    d.writeImage(out);
    std::vector<uint8_t> image = bytesOf(out);
    ASSERT_EQ(1, image.at(0));
    gregisterDigitalSupplement& mirror = digital("M", "END\n");
    gmemoryStream in;
    // The leading byte is written by writeImage but not taken by readImage, so the mirror's stream
    // begins one byte later.
    in.setBytes(image.data() + 1, image.size() - 1);
    mirror.readImage(in);
    EXPECT_STREQ("un", mirror.getValueName(1).c_str());
    EXPECT_STREQ("deux", mirror.getValueName(2).c_str());
    EXPECT_TRUE(mirror.getValueName(3).isNull());

    struct row {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"a value named twice", {1, 0, 0, 0, 1, 0x55, 0x54, 0, 1, 'a', 1, 0, 0, 0, 1, 0x55, 0x54, 0, 1, 'b', 0}},
        {"a null name", {1, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
    };
    for (const row& r : rows) {
        gregisterDigitalSupplement& bad = digital("B", "END\n");
        gmemoryStream badIn;
        badIn.setBytes(r.bytes.data(), r.bytes.size());
        EXPECT_THROW(bad.readImage(badIn), fsocketError) << r.what;
        // B is defined anew for each row, so the tables are emptied after it. The registers
        // defined earlier in the test are not used past this point.
        emptyStationTables();
    }
}

TEST_F(gregisterDigitalSupplement_, RemoteValueIsAppliedThroughARequest)
{
    gregisterDigitalSupplement& d = digital("D", "END\n");
    // The highest byte comes first, so these four bytes are 1 * 256 = 256.
    const uint8_t answer[] = {0, 0, 1, 0};
    gmemoryStream in;
    in.setBytes(answer, sizeof answer);
    // Reading only makes a request that carries the value; the register changes when the request
    // runs. release() gives up the ownership here before the request is queued.
    d.readRemoteValue(in).release()->queue(grequestWait::senderGoesOn);
    EXPECT_EQ(0u, d.value.load()) << "not on the connection's thread";
    runQueuedRequests();
    EXPECT_EQ(256u, d.value.load());
    gmemoryStream out;
    d.writeRemoteValue(out);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0}), bytesOf(out));
}
