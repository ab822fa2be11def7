/*
 * Checks how an on/off register takes a state from its source, a forced call, a summary or a
 * parameter, and what it then tells the journal, the links and its programs. A source state passes
 * through polarity and an optional delay before it counts. Delayed changes wait on a pending list
 * shared by the registers; a timer releases those that are due as requests, and the state changes
 * when the request runs. The tests drive both stages by hand on a manual clock, except for one
 * that uses the real threads. Settings are stored per station file and outlive the emptying of the
 * station tables.
 */
#include <gtest/gtest.h>

#include "base/gbyteStream.h"
#include "base/gexception.h"
#include "definition/gstationFeatures.h"
#include "network/gremoteStation.h"
#include "platform/clock.h"
#include "registerFixture.h"
#include "registers/gbistateDelayTimer.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "registers/gstationParameter.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/waitUntil.h"

namespace {
using strings = std::vector<std::string>;
using gregisterBistateSupplement_ = registerTest;

// A status register ("Signalisation X apparue", "... disparue") on a manual clock, with its first value received.
class bistateDelay : public registerTest {
protected:
    // Time now moves only when a test advances this clock, so due times can be checked to the
    // millisecond.
    bistateDelay() { gclock::install(&clock); }
    ~bistateDelay() override
    {
        // The timer must stop before the clock is taken away, because its thread may be reading
        // the clock, which is a member of this fixture and is destroyed right afterwards.
        gbistateDelayTimer::stop();
        gclock::install(nullptr);
    }
    // LEVEL and END are added here, so the lines passed hold just what lies between them, with
    // their line breaks. The first state is given as a forced one, which takes the register out of
    // its initial error before a test counts lines.
    gregisterBistateSupplement& live(const char* name, const std::string& lines)
    {
        gregister& reg = bistate(name, "LEVEL STATUS\n" + lines + "END\n");
        reg.getBistateSupplement()->setState(0, 1, 0);
        return *reg.getBistateSupplement();
    }
    // The timer's tick at the clock's current time, then what it queued.
    void tick()
    {
        // Releasing only queues requests. The registers change in the second step, so the order of
        // the two calls matters.
        gbistateDelayTimer::releaseDue();
        runQueuedRequests();
    }
    size_t lineCount() { return journalLines().size(); }

    gmanualClock clock;
};
}

// A new register is in error until a value arrives, so its first state is news even when it equals
// the 0 it started with. The link message is recorded before the program starts.
TEST_F(gregisterBistateSupplement_, FirstValueLeavesTheErrorAndReportsTheState)
{
    programTable.crossReferenceElement(gstr("Valeur"), undefinedReferenceCount)->defined = 1;
    gregister& reg = bistate("X", "LEVEL STATUS\nVALUE_CONTROL\nPROGRAM Valeur\nEND\nEND\n");
    gregisterBistateSupplement* b = reg.getBistateSupplement();
    ASSERT_NE(nullptr, b);

    b->setState(0, 0, 1);
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ((strings{"0 Signalisation X disparue"}), journalLines()) << "the first value is reported even when it is the reset";
    EXPECT_EQ((strings{"link 6 X", "task Valeur for X"}), calls.calls);

    calls.calls.clear();
    b->setState(0, 0, 1);
    EXPECT_TRUE(calls.calls.empty()) << "no change, nothing sent";

    // Sets the mask directly in the field, so that the calls recorded next come from the change of
    // state and not from the masking.
    reg.operatorMasked = 1;
    b->setState(1, 0, 1);
    EXPECT_EQ((strings{"link 6 X"}), calls.calls) << "masked: sent, but no VALUE_CONTROL program";
}

// Two registers that must stay silent on the links: one declared LOCAL, and one that mirrors a
// register of another station.
TEST_F(gregisterBistateSupplement_, ValueSentOnlyForLinkedRegistersOfThisStation)
{
    gregister& local = bistate("L", "LOCAL YES\nEND\n");
    local.getBistateSupplement()->setState(1, 0, 1);
    gregister& mirror = bistate("M", "END\n");
    gremoteStation remote;
    // Pointing the register at a remote station is what makes it a mirror here; its definition is
    // that of an ordinary register.
    mirror.station = &remote;
    mirror.getBistateSupplement()->setState(1, 0, 1);
    EXPECT_TRUE(calls.calls.empty());
}

// Calls through the base class what a bistate register does not support. Queries answer 0, while
// an operation that makes no sense for this kind throws with its own name in the text.
TEST_F(gregisterBistateSupplement_, OperationsOfOtherKindsRefused)
{
    gregister& reg = bistate("X", "END\n");
    gregisterSupplement& s = *reg.supplement;
    EXPECT_EQ(gregisterKind::bistate, s.kind());
    EXPECT_EQ(0, s.canSetUnits());
    EXPECT_EQ(0, s.canSetDecimals());
    // The text of the exception is checked as well as its type, hence the catch; the failure
    // inside the try reports a call that returns normally.
    try {
        s.getUnits();
        ADD_FAILURE() << "getUnits on a bistate register";
    } catch (const gtextException& e) {
        EXPECT_STREQ("gregisterSupplement::getUnits() was called", e.what());
    }
    gmemoryStream stream;
    try {
        s.transmitState(stream, 79);
        ADD_FAILURE() << "opcode 79 on a bistate register";
    } catch (const gtextException& e) {
        EXPECT_STREQ("illegal opcode in gregisterSupplement::transmitState()", e.what());
    }

    gstr text("x");
    // The text and the kind start with values the call would not give, so the checks below prove
    // that it writes both.
    plogKind kind = static_cast<plogKind>(-1);
    s.getValueLogText(text, kind);
    EXPECT_TRUE(text.isNull()) << "unmasking journals no value line";
    EXPECT_EQ(plogKind::ordinary, kind);

    s.writeImage(stream);
    reg.error = 0;
    reg.state = 1;
    s.writeRemoteValue(stream);
    // The state is still 1 when the value is written a second time, so the 0 sent comes from the
    // mask.
    reg.autoMasked = 1;
    s.writeRemoteValue(stream);
    // The stream is flushed before its bytes are counted: one from the image and one from each
    // remote value.
    stream.flush();
    ASSERT_EQ(3u, stream.size());
    EXPECT_EQ(0, stream.bytes()[0]) << "the kind byte";
    EXPECT_EQ(1, stream.bytes()[1]);
    EXPECT_EQ(0, stream.bytes()[2]) << "a masked register is not on for others";
}

TEST_F(gregisterBistateSupplement_, Keywords)
{
    // DELAY is given in seconds and kept in milliseconds, so 1.5 becomes 1500. The upper bound
    // comes from comparing tick counts by a signed 32-bit difference: 3000000 seconds are
    // 3000000000 ms, more than the 2147483647 such a difference can hold.
    struct row {
        const char* what;
        const char* lines;
        int answer; // to the last line
    } rows[] = {
        {"DELAY in seconds", "DELAY 1.5\nEND\n", setter::complete},
        {"DELAY twice", "DELAY 1\nDELAY 2\n", setter::givenTwice},
        {"DELAY not a number", "DELAY soon\n", setter::badValue},
        {"DELAY negative", "DELAY -1\n", setter::badValue},
        {"DELAY beyond a tick-count difference", "DELAY 3000000\n", setter::badValue},
        {"SET_DELAY word", "SET_DELAY MAYBE\n", setter::badValue},
        {"SET_POLARITY twice", "SET_POLARITY YES\nSET_POLARITY NO\n", setter::givenTwice},
        {"SOURCE of another register kind", "SOURCE ANALOG\n", setter::badValue},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A name for each row lets the definitions stand side by side, and K1 can be looked up
        // after the loop.
        std::string name = "K" + std::to_string(++n);
        EXPECT_EQ(r.answer, define(bistateRegisterType, name.c_str(), r.lines));
    }
    gregister* reg = gregisterTable.findElement(gstr("K1"));
    ASSERT_NE(nullptr, reg);
    EXPECT_EQ(1500, reg->getBistateSupplement()->getEffectiveDelay());
    // A DELAY in the station file does not set this flag; a register whose delay the operator may
    // change does.
    EXPECT_EQ(0, gstationHasDelays);
    bistate("D", "SET_DELAY YES\nEND\n");
    EXPECT_EQ(1, gstationHasDelays);
}

TEST_F(gregisterBistateSupplement_, PolarityInvertsSourceStatesButNotForcedOnes)
{
    // Both settings are stored before the definitions that would read them. N has the same one as
    // P and ignores it for want of SET_TITLE.
    storeSetting("P", "Inverted", registryValue::dword("", 1));
    storeSetting("N", "Inverted", registryValue::dword("", 1));
    gregister& reg = bistate("P", "SET_TITLE YES\nASK_MASK NO\nSET_POLARITY YES\nEND\n");
    gregisterBistateSupplement& b = *reg.getBistateSupplement();
    EXPECT_EQ(1, b.canSetPolarity());
    EXPECT_EQ(1, b.getEffectivePolarity());
    b.setState(1, 0, 1);
    EXPECT_EQ(0, reg.state) << "on from the source is off";
    // The forced state is already the final one: inverted, this 1 would leave the register at 0,
    // as the source's 1 did above.
    b.setState(1, 1, 1);
    EXPECT_EQ(1, reg.state) << "a forced state is not inverted again";

    gregister& plain = bistate("N", "SET_POLARITY YES\nEND\n");
    EXPECT_EQ(0, plain.getBistateSupplement()->canSetPolarity()) << "no SET_TITLE, no settings";
    EXPECT_EQ(0, plain.getBistateSupplement()->getEffectivePolarity());
}

// The commit stores the polarity but leaves the state alone; a queued request then works it out
// again from what the source last gave. The source said 0, so inverting gives 1, and taking the
// inversion back gives 0.
TEST_F(gregisterBistateSupplement_, OperatorPolarityStoredThenAppliedByItsRequest)
{
    gregister& reg = bistate("P", "LEVEL STATUS\nSET_TITLE YES\nASK_MASK NO\nSET_POLARITY YES\nEND\n");
    gregisterBistateSupplement& b = *reg.getBistateSupplement();
    b.setState(0, 0, 1);
    calls.calls.clear();

    // The data mutex is taken before the change and commitUserData ends it, with no unlock of its
    // own here.
    reg.dataMutex.lock();
    b.setPolarity(1);
    reg.commitUserData();
    EXPECT_EQ(1, getRegisterInverted("P"));
    EXPECT_EQ(0, reg.state) << "applied by its request, not by the dialog";
    runQueuedRequests();
    EXPECT_EQ(1, reg.state);
    EXPECT_EQ("0 Signalisation P apparue", journalLines().back());
    EXPECT_EQ((strings{"link 6 P"}), calls.calls) << "no VALUE_CONTROL for a polarity change";

    reg.dataMutex.lock();
    b.setPolarity(0);
    reg.commitUserData();
    EXPECT_FALSE(hasSetting("P", "Inverted")) << "0 is the default: deleted, not stored";
    runQueuedRequests();
    EXPECT_EQ(0, reg.state);
}

// DELAY 2 armed at time 0 is due at 2000: the tick at 1999 leaves the state alone, and the one at
// 2000 applies it, so the due time itself counts as passed.
TEST_F(bistateDelay, ChangeAppliedWhenItsDelayHasPassed)
{
    gregisterBistateSupplement& b = live("X", "DELAY 2\n");
    gregister& reg = b.owner;
    size_t before = lineCount();
    b.setState(1, 0, 1);
    EXPECT_EQ(0, reg.state);
    clock.advance(1999);
    tick();
    EXPECT_EQ(0, reg.state);
    clock.advance(1);
    tick();
    EXPECT_EQ(1, reg.state);
    EXPECT_EQ(before + 1, lineCount());
    EXPECT_EQ("0 Signalisation X apparue", journalLines().back());
    // A null owner marks an entry that is not on the pending list.
    EXPECT_EQ(nullptr, b.pending.owner);
}

// The change to 1 is due at 2000, and repeating it at 1000 does not push that back. The return to
// 0 at 1000 replaces the pending state and starts the delay afresh, so the tick at 2000 releases
// nothing. At 3000 the released state equals the one in force, and no line is written.
TEST_F(bistateDelay, ChangeThatReturnsBeforeTheDelayReArmsAndThenChangesNothing)
{
    gregisterBistateSupplement& b = live("X", "DELAY 2\n");
    gregister& reg = b.owner;
    size_t before = lineCount();
    b.setState(1, 0, 1);
    clock.advance(1000);
    b.setState(1, 0, 1);
    EXPECT_EQ(2000u, b.dueTime) << "an equal state leaves the entry as it is";
    b.setState(0, 0, 1);
    EXPECT_EQ(1, b.pending.owner != nullptr);
    EXPECT_EQ(0, b.pendingState);
    EXPECT_EQ(3000u, b.dueTime) << "re-armed: now plus the delay";
    clock.advance(1000);
    tick();
    EXPECT_NE(nullptr, b.pending.owner) << "not yet due";
    clock.advance(1000);
    tick();
    EXPECT_EQ(nullptr, b.pending.owner);
    EXPECT_EQ(0, reg.state);
    EXPECT_EQ(before, lineCount()) << "released, and no news";
}

// The slow entry is armed first and is due at 10000, the fast one second and due at 1000. A
// release that stopped at the first entry not yet due would keep the fast one waiting nine seconds
// too long.
TEST_F(bistateDelay, EveryDueEntryLeavesAtOneTickWhereverItStands)
{
    gregisterBistateSupplement& slow = live("S", "DELAY 10\n");
    gregisterBistateSupplement& fast = live("F", "DELAY 1\n");
    slow.setState(1, 0, 1);
    fast.setState(1, 0, 1);
    clock.advance(1000);
    tick();
    EXPECT_EQ(1, fast.owner.state) << "not held back behind the older entry";
    EXPECT_EQ(0, slow.owner.state);
    clock.advance(9000);
    tick();
    EXPECT_EQ(1, slow.owner.state);
}

TEST_F(bistateDelay, DueTimesSurviveTheTickCountWrap)
{
    // The clock starts 256 ticks before the 32-bit count wraps, so a delay of 1000 falls due at
    // 744. Compared as plain numbers, 744 is below the current count and the change would be
    // released at once; the difference between the two has to be used.
    clock.ticks = 0xFFFFFF00u;
    gregisterBistateSupplement& b = live("X", "DELAY 1\n");
    b.setState(1, 0, 1);
    clock.advance(999);
    tick();
    EXPECT_EQ(0, b.owner.state);
    clock.advance(1);
    tick();
    EXPECT_EQ(1, b.owner.state);
}

// Runs the real timer thread and request queue. The first delayed change starts the timer, and
// although the clock is advanced by hand, the threads act in their own time, so the test has to
// wait for them.
TEST_F(bistateDelay, TimerThreadReleasesAndStops)
{
    gregisterBistateSupplement& b = live("X", "DELAY 1\n");
    ASSERT_TRUE(startRequestQueue());
    b.setState(1, 0, 1);
    EXPECT_TRUE(gbistateDelayTimer::isRunning());
    clock.advance(1000);
    // The pending list is the timer thread's, under its mutex; the state is the request queue's,
    // read there after the request that the release queued.
    EXPECT_TRUE(waitUntil([&] {
        // The lock is taken afresh at each poll and given back between polls; held throughout, it
        // would keep the timer from releasing the entry.
        gmutexLock lock(gbistateDelayTimer::pendingList().mutex);
        return b.pending.owner == nullptr;
    }));
    struct readState : grequest {
        readState(const gregister& reg, int32_t& out) : reg(reg), out(out) {}
        void execute() override { out = reg.state; }
        const gregister& reg;
        int32_t& out;
    };
    int32_t state = -1;
    // The sender waits until the request has run, since it writes into a local variable of this
    // test that is read on the next line.
    ASSERT_EQ(grequestResult::ran, (new readState(b.owner, state))->queue(grequestWait::senderWaits));
    EXPECT_EQ(1, state);
    stopRequestQueue();
    flushRequestQueue();
    gbistateDelayTimer::stop();
    EXPECT_FALSE(gbistateDelayTimer::isRunning());
}

// Deleting a register must take its entry off the pending list, or the next release would reach
// into a register that is gone.
TEST_F(bistateDelay, DeletedRegisterLeavesThePendingList)
{
    gregisterBistateSupplement& b = live("X", "DELAY 1\n");
    b.setState(1, 0, 1);
    ASSERT_NE(nullptr, gbistateDelayTimer::pendingList().oldest);
    emptyStationTables();
    EXPECT_EQ(nullptr, gbistateDelayTimer::pendingList().oldest);
    clock.advance(1000);
    EXPECT_EQ(0, gbistateDelayTimer::releaseDue());
}

// The operator's delay is given in milliseconds and the file's DELAY in seconds. 5000 differs from
// DELAY 2 and is stored; 2000 is the same delay, so the stored one is deleted and the file decides
// again.
TEST_F(bistateDelay, OperatorDelayStoredPerStationFileUnlessItIsTheFilesDelay)
{
    gregisterBistateSupplement& b = live("X", "DELAY 2\n");
    EXPECT_TRUE(b.setDelay(5000));
    EXPECT_EQ(5000, b.getEffectiveDelay());
    int32_t stored = 0;
    EXPECT_EQ(1, queryRegisterResponseTime(stored, "X"));
    EXPECT_EQ(5000, stored);

    // Settings belong to the station file's path, so the same register name under another path
    // finds nothing. Going back to the first path brings the 5000 back.
    gstationPath::set("/srv/Sud.stn");
    EXPECT_EQ(0, queryRegisterResponseTime(stored, "X")) << "another station file, other settings";
    gstationPath::set("/srv/Nord.stn");
    emptyStationTables();
    gregisterBistateSupplement& again = live("X", "DELAY 2\n");
    EXPECT_EQ(5000, again.getEffectiveDelay()) << "the stored delay replaces the file's";

    EXPECT_TRUE(again.setDelay(2000));
    EXPECT_FALSE(hasSetting("X", "ResponseTime")) << "the file's own delay: deleted";
    EXPECT_EQ(2000, again.getEffectiveDelay());

    // The delay has to be stored as a number; the text 5000 is passed over and DELAY 2 gives 2000.
    storeSetting("T", "ResponseTime", registryValue::string("", "5000"));
    EXPECT_EQ(2000, live("T", "DELAY 2\n").getEffectiveDelay()) << "a text is no delay";
}

TEST_F(bistateDelay, SettingsThatCannotBeStoredAreJournaledOnce)
{
    gregisterBistateSupplement& b = live("X", "DELAY 2\n");
    gregister& reg = bistate("M", "END\n");
    // Without a station file path there is no place to store settings, so the attempts below fail.
    gstationPath::set(gstr());
    size_t before = journal.lines().size();
    EXPECT_FALSE(b.setDelay(5000));
    EXPECT_EQ(5000, b.getEffectiveDelay()) << "in force all the same";
    // Storing this mask fails too, on another register, but the failure has been journaled once
    // and adds no second line.
    reg.setOperatorMask(maskState::masked, registerNews::quiet);
    EXPECT_EQ(before + 1, journal.lines().size()) << "one line for the station session";
    EXPECT_NE(std::string::npos, journal.lines().back().find("ResponseTime"));
    forgetRegisterSettingFailures();
    EXPECT_FALSE(b.setDelay(6000));
    EXPECT_EQ(before + 2, journal.lines().size());
    // The note of a failure outlives the registers, so it is cleared here for the tests that
    // follow.
    forgetRegisterSettingFailures();
}

// A summary is on when one of its usable members is on or latched, and off when none is. Masked
// members and those in error are left out: off with masked gives 0 although the masked one has
// state 1. With no usable member left, or none at all, the summary goes into error.
TEST_F(gregisterBistateSupplement_, SummaryAndParameterResults)
{
    gregister& off = bistate("Off", "END\n");
    gregister& on = bistate("On", "END\n");
    gregister& latched = bistate("Latched", "LEVEL LATCHING ALARM\nEND\n");
    gregister& masked = bistate("Masked", "END\n");
    // The members get no value in this test, so the error they start with is cleared by hand;
    // otherwise they would be skipped.
    for (gregister* r : {&off, &on, &latched, &masked})
        r->error = 0;
    on.state = 1;
    // The latch is set while the state stays 0, so a summary that comes on must have looked at the
    // latch.
    latched.latch = 2;
    masked.state = 1;
    masked.operatorMasked = 1;
    gregister& faulty = bistate("Faulty", "END\n"); // still waiting for its first value

    struct row {
        const char* what;
        std::vector<gregister*> members;
        int32_t setOn;
        int32_t state, error; // of the summary register, which starts off and valid
    } rows[] = {
        {"one member on", {&off, &on}, 1, 1, 0},
        {"latched counts as on", {&latched, &off}, 1, 1, 0},
        {"on without setOn changes nothing", {&on}, 0, 0, 0},
        {"all off", {&off, &masked}, 1, 0, 0},
        {"masked or in error are skipped: nothing left", {&masked, &faulty}, 1, 0, 1},
        {"empty summary", {}, 1, 0, 1},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gregister& summary = bistate(("S" + std::to_string(++n)).c_str(), "END\n");
        // Each summary starts off and valid, which makes an unchanged result distinct from one put
        // into error.
        summary.getBistateSupplement()->setState(0, 1, 0);
        summary.getBistateSupplement()->applySummary(r.members, r.setOn);
        EXPECT_EQ(r.state, summary.state);
        EXPECT_EQ(r.error, summary.error);
    }

    gregister& reg = bistate("P", "END\n");
    gstationParameter parameter;
    parameter.name = "P";
    for (auto [text, state, error] : {std::tuple{"on", 1, 0}, {"OFF", 0, 0}, {"Ouvert", 0, 1}, {"", 0, 1}}) {
        SCOPED_TRACE(text);
        // Forces the opposite state first, so that a correct result can only come from the
        // parameter's text; it also ends an error left by the row before. Case does not matter in
        // on and OFF, while other or empty text puts the register into error.
        reg.getBistateSupplement()->setState(1 - state, 1, 0);
        parameter.setValue(gstr(text));
        reg.getBistateSupplement()->applyParameterText(parameter);
        EXPECT_EQ(error, reg.error);
        if (!error) {
            EXPECT_EQ(state, reg.state);
        }
    }
}
