/*
 * Checks how an analog register takes its definition lines, turns raw values into calibrated ones,
 * compares them with its limits and reports what changed. Definitions go in as station file text,
 * values enter through the setters, and the results are read back from the supplement's fields,
 * the journal, the recorded calls to links and programs, the indicators and the stored settings.
 * These records pile up within a test, so a step is measured by clearing the calls or noting the
 * journal's length just before it. Emptying the station tables stands for a restart: the registers
 * go, the stored settings stay.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <thread>

#include "base/fsocketError.h"
#include "definition/gkeywordTokens.h"
#include "registerFixture.h"
#include "registers/gregisterAnalogSupplement.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/streamBytes.h"

namespace {
using strings = std::vector<std::string>;

class gregisterAnalogSupplement_ : public registerTest {
protected:
    // The lines must run to the closing END, since a definition that is not complete fails the
    // test. The supplement belongs to its register, so the reference must not be used once the
    // station tables are emptied.
    gregisterAnalogSupplement& analog(const char* name, const std::string& lines)
    {
        gregister* reg = nullptr;
        EXPECT_EQ(setter::complete, define(analogRegisterType, name, lines, &reg)) << name;
        return *reg->getAnalogSupplement();
    }
};
}

// Compares the answer that define gives for each row's text. Rows refused as badValue or
// givenTwice stop at the offending line and need no END; the two incomplete ones are refused at an
// END, where it first shows that something is missing or contradictory.
TEST_F(gregisterAnalogSupplement_, Keywords)
{
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"no limit at level NONE, one element", "END\n", setter::complete},
        {"no limit at level ALARM", "LEVEL ALARM\nEND\n", setter::incomplete},
        {"one limit at level ALARM", "LEVEL ALARM\nMAXIMUM 100\nEND\n", setter::complete},
        {"a maximum beyond the doubles", "MAXIMUM 1e400\n", setter::badValue},
        {"a maximum given twice", "MAXIMUM 1\nMAXIMUM 2\n", setter::givenTwice},
        {"a minimum followed by more", "MINIMUM 1, 2\n", setter::badValue},
        {"a minimum change of 0", "MIN_CHANGE 0\n", setter::badValue},
        {"a minimum change in both forms", "MIN_CHANGE 1\nMIN_CHANGE_DB 3\n", setter::givenTwice},
        {"no elements", "ELEMENTS 0\n", setter::badValue},
        {"elements beyond the most", "ELEMENTS 70000\n", setter::badValue},
        {"a calibration with a value", "CALIBRATION 5\n", setter::badValue},
        {"a calibration given twice", "CALIBRATION\nPOINT 0, 0\nPOINT 10, 100\nEND\nCALIBRATION\n", setter::givenTwice},
        {"a source kind of another register kind", "SOURCE TIMEOUT\n", setter::badValue},
        {"a flag word", "SET_LIMITS MAYBE\n", setter::badValue},
        {"value log info with a value", "VALUE_LOG_INFO ALL\n", setter::badValue},
        {"a value log taking nothing else with NONE", "VALUE_LOG_INFO\nVALUES NONE\nPRECISION 2\nEND\n", setter::incomplete},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.answer, define(analogRegisterType, "A", r.lines)) << r.what;
        // The rows share the name A, so the tables must be empty again before the next definition.
        emptyStationTables();
    }
    gregisterAnalogSupplement& a = analog("A", "MIN_CHANGE_DB 3\nEND\n");
    // A step in decibels is kept as minus its power ratio: 10^(3/10) = 1.995, hence -1.995.
    EXPECT_NEAR(-1.995, a.minChange, 1e-3);
    // Without ELEMENTS the register has one element, and its place in calibrated exists before a
    // first value arrives.
    EXPECT_EQ(1, a.elementCount);
    EXPECT_EQ(1u, a.calibrated.size());
}

// The limits themselves still count as inside: 0 and 100 give state 0, while 100.5 gives 1 and
// -0.1 gives -1. One element outside is enough, and with -5 and 150 together the low side is
// reported. A status other than 0 decides whatever the value: 5 lies between 0 and 100, yet status
// 1 gives 1 and status -1 gives -1.
TEST_F(gregisterAnalogSupplement_, LimitStates)
{
    gregisterAnalogSupplement& a =
        analog("A", "LEVEL ALARM\nELEMENTS 2\nMINIMUM 0\nMAXIMUM 100\nVALUE_LOG_INFO\nVALUES ALL\nEND\nEND\n");
    struct row {
        double first, second;
        int8_t status;
        int32_t state;
    } rows[] = {
        {100, 100, 0, 0}, {0, 0, 0, 0},     {100.5, 0, 0, 1}, {-0.1, 0, 0, -1},
        {50, 150, 0, 1},  {-5, 150, 0, -1}, {5, 5, 1, 1},     {5, 5, -1, -1},
    };
    for (const row& r : rows) {
        // The row's status goes to the first element and the second keeps 0, so one element's
        // status must be enough to set the state.
        a.setValues({r.first, r.second}, {r.status, 0}, valueChange::fresh);
        EXPECT_EQ(r.state, a.getLimitState()) << r.first << " " << r.second << " status " << int(r.status);
        // The register's own state carries no sign: it is 1 on either side, and getLimitState
        // tells which side it is.
        EXPECT_EQ(r.state != 0 ? 1 : 0, a.owner.state);
    }
    // VALUES ALL is in force, so a value line would turn up here if two elements could write one;
    // the lines found must be those of the alarm.
    for (const std::string& line : journalLines())
        EXPECT_NE(std::string::npos, line.find("Alarme A")) << line << ": two elements never journal a value";
}

// Two steps run side by side, each measured from its own last report: 2 for journal lines and 5
// for programs. After 10 has given both, 14 is 4 away and earns a line but no program. 15 is then
// 1 from the last line and 5 from the last program, so only the program starts, which also shows
// that a change equal to the step counts.
TEST_F(gregisterAnalogSupplement_, ValueLinesAndProgramsWaitForAChangeThatCounts)
{
    // The program must be known as defined before the register's PROGRAM line names it, so its
    // table entry is made and marked by hand.
    programTable.crossReferenceElement(gstr("Niveau"), undefinedReferenceCount)->defined = 1;
    gregisterAnalogSupplement& a =
        analog("A", "TITLE T\nMIN_CHANGE 5\nVALUE_CONTROL\nPROGRAM Niveau\nEND\n"
                    "VALUE_LOG_INFO\nVALUES ALL\nMIN_CHANGE 2\nPREFIX \"% \"\nPRECISION 1\nEND\nEND\n");
    struct row {
        double value;
        int8_t status;
        const char* line; // null: none
        bool program;
    } rows[] = {
        {10, 0, "0 T 10,0", true},    {11, 0, nullptr, false}, // 1 from the last line and the last program
        {14, 0, "0 T 14,0", false},   {15, 0, nullptr, true},
        {15.5, 1, "0 T >15,5", true}, // a status change counts whatever the step
        {15.5, 1, nullptr, false},    // the same value: nothing at all
    };
    for (const row& r : rows) {
        // The journal keeps the lines of earlier rows, so its length is noted here and the
        // comparison below covers what this row adds.
        const size_t before = journalLines().size();
        calls.calls.clear();
        a.setValue(r.value, r.status, valueChange::fresh);
        const strings lines = journalLines();
        // A null line gives a count of 0 and so an empty vector; the empty text is there because a
        // std::string cannot be built from a null pointer.
        EXPECT_EQ(strings(r.line ? 1 : 0, r.line ? r.line : ""),
                  strings(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()))
            << r.value;
        // The program is searched for among the calls instead of comparing the whole list, because
        // messages to the links are recorded there too.
        const bool started = std::find(calls.calls.begin(), calls.calls.end(), "task Niveau for A") != calls.calls.end();
        EXPECT_EQ(r.program, started) << r.value;
    }

    // The error is raised quietly and before the journal's length is taken, so the one line
    // counted comes from the value. Without the error this value and status would write nothing,
    // as the last row shows.
    a.owner.setError(registerError::raised, registerNews::quiet);
    const size_t before = journalLines().size();
    a.setValue(15.5, 1, valueChange::fresh);
    EXPECT_EQ(before + 1, journalLines().size()) << "after an error the same value is news";
}

// 10 is journaled and 11 is not, being 1 away with a step of 2. Reading the line for 11 must not
// make 11 the new reference: 12.5 is 2.5 from 10 and earns a line, but it is 1.5 from 11 and would
// be lost.
TEST_F(gregisterAnalogSupplement_, AViewerAskingForTheValueLineLeavesTheJournalsStepAsItWas)
{
    gregisterAnalogSupplement& a = analog("A", "TITLE T\nVALUE_LOG_INFO\nVALUES ALL\nMIN_CHANGE 2\nPRECISION 1\nEND\nEND\n");
    a.setValue(10, 0, valueChange::fresh);
    a.setValue(11, 0, valueChange::fresh);
    // A linked console's viewer opening reads the line of the current value.
    gstr text;
    plogKind kind = plogKind::ordinary;
    a.getValueLogText(text, kind);
    EXPECT_STREQ("11,0", text.c_str());
    const size_t before = journalLines().size();
    a.setValue(12.5, 0, valueChange::fresh);
    EXPECT_EQ(before + 1, journalLines().size()) << "2.5 from the value last journaled here";
}

// The points map 0 to 0 and 10 to 100, so a raw 5 halfway between them becomes 50. The raw value
// is kept beside the result, which lets a later calibration be applied to it.
TEST_F(gregisterAnalogSupplement_, CalibrationInForce)
{
    gregisterAnalogSupplement& a = analog("A", "CALIBRATION\nPOINT 0, 0\nPOINT 10, 100\nEND\nEND\n");
    a.setValue(5, 0, valueChange::fresh);
    EXPECT_DOUBLE_EQ(5, a.raw.at(0));
    EXPECT_DOUBLE_EQ(50, a.calibrated.at(0));
}

TEST_F(gregisterAnalogSupplement_, StoredSettingsReadAtTheEnd)
{
    // The settings are stored before the register is defined because its definition reads them at
    // the end. The limit is stored as text and the decimals as a number.
    storeSetting("A", "HighLimit", registryValue::string("HighLimit", "80"));
    storeSetting("A", "Units", registryValue::string("Units", "bar"));
    storeSetting("A", "Decimals", registryValue::dword("Decimals", 3));
    gregisterAnalogSupplement& kept =
        analog("A", "SET_TITLE YES\nSET_LIMITS YES\nSET_UNITS YES\nSET_DECIMALS YES\nMAXIMUM 100\nEND\n");
    // The stored 80 wins over the station file's MAXIMUM 100.
    EXPECT_DOUBLE_EQ(80, kept.highLimit);
    // With neither MINIMUM nor a stored lower limit, the limit rests at the lowest finite double,
    // which no finite value can fall below.
    EXPECT_EQ(-DBL_MAX, kept.lowLimit);
    EXPECT_STREQ("bar", kept.units.c_str());
    EXPECT_EQ(3, kept.decimals);
    EXPECT_EQ(1, kept.canSetUnits());
    EXPECT_EQ(1, gstationHasLimits);

    // This empties the tables but not the settings: bar and 3 are still stored, so the null units
    // and the -1 below come from leaving out SET_TITLE.
    emptyStationTables();
    gregisterAnalogSupplement& notKept = analog("A", "SET_UNITS YES\nSET_DECIMALS YES\nMAXIMUM 100\nEND\n");
    EXPECT_TRUE(notKept.units.isNull()) << "without SET_TITLE nothing is read";
    EXPECT_EQ(-1, notKept.decimals);
    EXPECT_EQ(0, notKept.canSetUnits());
    EXPECT_DOUBLE_EQ(100, notKept.highLimit);
}

// An operator's change takes three steps in this order: lock the register's data mutex, set the
// new values, commit. No unlock follows the commit, and the second round locks again from the
// start. After the commit the settings are stored, and the links and the indicator have been told.
TEST_F(gregisterAnalogSupplement_, UnitsAndDecimalsChangedByTheOperator)
{
    gregisterAnalogSupplement& a = analog("A", "SET_TITLE YES\nSET_UNITS YES\nSET_DECIMALS YES\nEND\n");
    recordingSession old(515);
    calls.others.push_back(&old);
    recordingIndicator indicator;
    a.owner.attachIndicator(&indicator);

    a.owner.dataMutex.lock();
    a.setUnits(gstr("bar"));
    a.setDecimals(2);
    a.owner.commitUserData();
    EXPECT_TRUE(hasSetting("A", "Units"));
    EXPECT_TRUE(hasSetting("A", "Decimals"));
    EXPECT_EQ((strings{"link 79 A", "link 80 A"}), calls.calls);
    EXPECT_TRUE(old.out.flushes.empty()) << "a peer of version 515 knows neither";
    // Units and decimals changed in one commit, so the indicator is told once for both, while the
    // links get a message for each.
    EXPECT_EQ((strings{"changed", "blink 0"}), indicator.calls);

    calls.calls.clear();
    a.owner.dataMutex.lock();
    a.setUnits(gstr("bar"));
    a.owner.commitUserData();
    EXPECT_TRUE(calls.calls.empty()) << "the same units change nothing";
    // The indicator is a local of this test, so it must leave the register before it goes out of
    // scope.
    a.owner.detachIndicator(&indicator);
}

// Carries four messages from one register to another through a byte stream. Codes 79 and 80 bring
// units and decimals, and each makes the indicator redraw; 86 brings the range, and 87 takes it
// away again, which is why hasRange ends false. The range goes across as given, with a low end of
// 1.5 above a high end of -2.
TEST_F(gregisterAnalogSupplement_, StateMessagesOfTheLink)
{
    gregisterAnalogSupplement& a = analog("A", "END\n");
    gregisterAnalogSupplement& mirror = analog("M", "END\n");
    recordingIndicator indicator;
    mirror.owner.attachIndicator(&indicator);
    a.units = gstr();
    a.decimals = -1;
    a.rangeLow = 1.5;
    a.rangeHigh = -2;
    // The mirror starts with units of its own, so that finding none afterwards proves the null
    // string was received and applied.
    mirror.units = "m";
    for (int32_t code : {79, 80, 86, 87}) {
        gmemoryStream out;
        a.transmitState(out, code);
        const std::vector<uint8_t> payload = bytesOf(out);
        gmemoryStream in;
        in.setBytes(payload.data(), payload.size());
        mirror.receiveState(in, code);
    }
    EXPECT_TRUE(mirror.units.isNull()) << "removed units arrive as the null string";
    EXPECT_EQ(-1, mirror.decimals);
    EXPECT_FALSE(mirror.hasRange);
    EXPECT_EQ((strings{"changed", "blink 0", "changed", "blink 0", "range 1.500000 -2.000000", "range reset"}), indicator.calls);
    gmemoryStream any;
    // A code that the supplement does not handle is refused both in sending and in receiving.
    EXPECT_THROW(a.transmitState(any, 83), gtextException);
    EXPECT_THROW(a.receiveState(any, 83), gtextException);
    mirror.owner.detachIndicator(&indicator);
}

// Sends the same two elements to peers of different versions. Versions 515 and 599 get the last
// element, 2.5, without the first; version 600 gets both elements with their statuses, and the
// units and decimals as well. The stream's version field makes the choice, so writer and reader
// must be given the same one.
TEST_F(gregisterAnalogSupplement_, ValuesOnTheLinkByVersion)
{
    gregisterAnalogSupplement& a = analog("A", "ELEMENTS 2\nEND\n");
    a.units = "bar";
    a.decimals = 1;
    a.setValues({1.5, 2.5}, {0, 1}, valueChange::fresh);
    gmemoryStream old;
    old.version = 599;
    a.writeLinkValue(old);
    EXPECT_EQ(23u, bytesOf(old).size()) << "the last element's value only";

    for (int32_t version : {515, 600}) {
        gmemoryStream image, state;
        image.version = state.version = version;
        a.writeImage(image);
        a.writeLinkState(state);
        // The mirror is defined with one element and must take its element count from the image:
        // two values come out of it for version 600.
        gregisterAnalogSupplement& mirror = analog(version == 515 ? "M1" : "M2", "END\n");
        const std::vector<uint8_t> imageBytes = bytesOf(image);
        // The image opens with the register kind, 2 for analog. readImage expects that byte to be
        // consumed already, hence the offset of 1 below.
        ASSERT_EQ(2, imageBytes.at(0));
        gmemoryStream imageIn, stateIn;
        imageIn.version = stateIn.version = version;
        imageIn.setBytes(imageBytes.data() + 1, imageBytes.size() - 1);
        mirror.readImage(imageIn);
        const std::vector<uint8_t> stateBytes = bytesOf(state);
        stateIn.setBytes(stateBytes.data(), stateBytes.size());
        mirror.readLinkState(stateIn);
        std::vector<double> values;
        std::vector<int8_t> statuses;
        mirror.copyValues(values, statuses);
        if (version == 515) {
            EXPECT_EQ(std::vector<double>{2.5}, values);
            EXPECT_TRUE(mirror.units.isNull());
        } else {
            EXPECT_EQ((std::vector<double>{1.5, 2.5}), values);
            EXPECT_EQ((std::vector<int8_t>{0, 1}), statuses);
            EXPECT_STREQ("bar", mirror.units.c_str());
            EXPECT_EQ(1, mirror.decimals);
        }
    }

    // With the high byte first this is a count of 2147483647 elements. It must be refused while
    // reading, before vectors of that size are asked for.
    const uint8_t huge[] = {0x7F, 0xFF, 0xFF, 0xFF};
    gmemoryStream in;
    in.setBytes(huge, sizeof huge);
    EXPECT_THROW(a.readImage(in), fsocketError) << "an element count is bounded before anything is made";
}

// appendValue drops the first element, moves the others one place forward and puts the new value
// last, in raw and calibrated alike: 1, 2, 3 with 4 appended gives 2, 3, 4.
TEST_F(gregisterAnalogSupplement_, AppendedAndElementValues)
{
    gregisterAnalogSupplement& a = analog("A", "ELEMENTS 3\nEND\n");
    a.setValues({1, 2, 3}, {0, 0, 0}, valueChange::fresh);
    a.appendValue(4, 0, valueChange::fresh);
    EXPECT_EQ((std::vector<double>{2, 3, 4}), a.calibrated);
    EXPECT_EQ((std::vector<double>{2, 3, 4}), a.raw);

    // Gives the elements one value and status, so that moving them along and appending the same
    // pair leaves everything as it was.
    a.setValue(4, 1, valueChange::fresh);
    calls.calls.clear();
    a.appendValue(4, 1, valueChange::fresh);
    EXPECT_TRUE(calls.calls.empty()) << "the same value and status everywhere: nothing to tell";

    a.owner.setError(registerError::raised, registerNews::quiet);
    a.setValues({7, 8, 9}, {0, 0, 0}, valueChange::fresh);
    // The register must be in error at the moment of the append for the new value to fill it;
    // otherwise 7, 8, 9 would become 8, 9, 5.
    a.owner.setError(registerError::raised, registerNews::quiet);
    a.appendValue(5, 0, valueChange::fresh);
    EXPECT_EQ((std::vector<double>{5, 5, 5}), a.calibrated) << "in error every element takes it";
    EXPECT_EQ(0, a.owner.error);

    calls.calls.clear();
    a.setElementValue(1, 5, 0, valueChange::fresh);
    EXPECT_TRUE(calls.calls.empty()) << "only element 1 is compared, and it is the same";
    a.setElementValue(1, 6, -1, valueChange::fresh);
    EXPECT_EQ((std::vector<double>{5, 6, 5}), a.calibrated);
    EXPECT_EQ((std::vector<int8_t>{0, -1, 0}), a.statuses);
    EXPECT_EQ((strings{"link 6 A"}), calls.calls);
    // With three elements the valid indexes are 0 to 2. Both 3 and -1 are ignored without an
    // exception.
    a.setElementValue(3, 1, 0, valueChange::fresh);
    a.setElementValue(-1, 1, 0, valueChange::fresh);
    EXPECT_EQ((std::vector<double>{5, 6, 5}), a.calibrated) << "an index outside the elements";
}

// A new limit is applied to the value already held: 60 lies within 0 to 100, and lowering the
// maximum to 50 raises the alarm with no new value arriving.
TEST_F(gregisterAnalogSupplement_, LimitsChangedAtRunTime)
{
    gregisterAnalogSupplement& a = analog("A", "LEVEL ALARM\nSET_LIMITS YES\nMINIMUM 0\nMAXIMUM 100\nEND\n");
    a.setValue(60, 0, valueChange::fresh);
    ASSERT_EQ(0, a.owner.state);
    calls.calls.clear();
    EXPECT_TRUE(a.setHighLimit(50));
    EXPECT_EQ(1, a.owner.state);
    EXPECT_TRUE(hasSetting("A", "HighLimit"));
    EXPECT_NE(calls.calls.end(), std::find(calls.calls.begin(), calls.calls.end(), "link 6 A")) << "the links learn it";

    // A refused limit must leave no trace: the call returns false, the old limit of 0 stays in
    // force and nothing is stored.
    for (double refused : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_FALSE(a.setLowLimit(refused)) << refused;
        EXPECT_EQ(0, a.lowLimit) << refused;
        EXPECT_FALSE(hasSetting("A", "LowLimit")) << refused << ": a limit that is no finite number is refused";
    }
    EXPECT_TRUE(a.setLowLimit(-5));
    EXPECT_TRUE(hasSetting("A", "LowLimit"));

    // Acts out a restart, after which the same station file text is read over the stored limits.
    emptyStationTables();
    gregisterAnalogSupplement& restarted = analog("A", "LEVEL ALARM\nSET_LIMITS YES\nMINIMUM 0\nMAXIMUM 100\nEND\n");
    EXPECT_DOUBLE_EQ(50, restarted.highLimit) << "after a restart the stored limit is in force";
    EXPECT_DOUBLE_EQ(-5, restarted.lowLimit);
    // Setting the limit back to the file's own value deletes the stored one, so a later edit of
    // MAXIMUM in the station file takes effect.
    EXPECT_TRUE(restarted.setHighLimit(100));
    EXPECT_FALSE(hasSetting("A", "HighLimit")) << "the station file's MAXIMUM is not kept";
    EXPECT_TRUE(restarted.setLowLimit(0));
    EXPECT_FALSE(hasSetting("A", "LowLimit"));
}

// Replacing a calibration and applying it are two steps: setCalibration stores the points, and
// recalibrate works the values out anew from the raw ones. Raw 5 stays at 50 after the first step
// and becomes 10 after the second, since the new points map 10 to 20.
TEST_F(gregisterAnalogSupplement_, CalibrationReplacedThenApplied)
{
    gregisterAnalogSupplement& a = analog("A", "CALIBRATION\nPOINT 0, 0\nPOINT 10, 100\nEND\nEND\n");
    a.setValue(5, 0, valueChange::fresh);
    ASSERT_DOUBLE_EQ(50, a.calibrated.at(0));

    // The journal, the links and the indicators are told with the supplement's mutex free, so
    // that a screen thread reading the values meanwhile is not held up.
    struct probe : recordingIndicator {
        gregisterAnalogSupplement* supplement = nullptr;
        bool mutexFree = true;
        void markChanged() override
        {
            bool got = false;
            // The lock is tried from a second thread, as a screen thread would, because the thread
            // that calls markChanged could itself be the holder. A timeout of 0 turns a held mutex
            // into a failed try instead of a wait.
            std::thread other([&] {
                got = supplement->mutex.lock(gtimeout(0));
                if (got)
                    supplement->mutex.release();
            });
            // The join must come before got is read, as the other thread writes it by reference.
            other.join();
            mutexFree = mutexFree && got;
        }
    } indicator;
    indicator.supplement = &a;
    a.owner.attachIndicator(&indicator);

    gcalibration doubled;
    ASSERT_EQ(setter::accepted, doubled.setAttribute(kwPOINT, gstr("0, 0")));
    ASSERT_EQ(setter::accepted, doubled.setAttribute(kwPOINT, gstr("10, 20")));
    doubled.setDefaults();
    a.setCalibration(doubled);
    EXPECT_DOUBLE_EQ(50, a.calibrated.at(0)) << "the values wait for recalibrate";
    EXPECT_TRUE(hasSetting("A", "nCalPoints"));
    calls.calls.clear();
    a.recalibrate();
    EXPECT_DOUBLE_EQ(10, a.calibrated.at(0));
    EXPECT_EQ((strings{"link 6 A"}), calls.calls);
    EXPECT_TRUE(indicator.mutexFree);

    calls.calls.clear();
    a.recalibrate();
    EXPECT_TRUE(calls.calls.empty()) << "an unchanged result does nothing";

    // The supplement keeps the station file's points beside those in force; putting them back
    // deletes the stored ones.
    a.setCalibration(a.fileCalibration);
    EXPECT_FALSE(hasSetting("A", "nCalPoints")) << "the station file's points are not kept";
    a.owner.setError(registerError::raised, registerNews::quiet);
    // The file's points are in force again and would turn raw 5 into 50; the value stays at 10
    // because of the error.
    a.recalibrate();
    EXPECT_DOUBLE_EQ(10, a.calibrated.at(0)) << "a register in error is left alone";
    a.owner.detachIndicator(&indicator);
}
