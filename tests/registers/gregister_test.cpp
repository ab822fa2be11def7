/*
 * Checks what a register takes from its station-file block and its stored settings, how its name
 * and log texts change at run time, and how its state is passed to followers. The tests define
 * registers through the fixture and then read their fields directly. Stored names and texts arrive
 * at END, whereas a stored mask waits for the request queue to run. Changes made at run time go
 * the other way, into the settings, and a new name is also sent over the link.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/gstrBytes.h"
#include "definition/gkeywordTokens.h"
#include "network/gremoteStation.h"
#include "registerFixture.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterFollower.h"
#include "registers/gregisterTable.h"
#include "registers/grequestPropagateState.h"
#include "stationobjects/gprogramDefinition.h"
#include "support/stationTablesDoor.h"

namespace {
using gregisterBlock = registerTest;
using gregisterNames = registerTest;

}

TEST_F(gregisterBlock, DefaultsAtEndAndTheTableFindsTheRegister)
{
    gregister& r = bistate("Pompe", "TITLE \"Pompe principale\"\nEND\n");
    EXPECT_EQ(&r, gregisterTable.findElement(gstr("Pompe")));
    EXPECT_EQ(&bistateRegisterType, r.getClass());
    ASSERT_NE(nullptr, r.getBistateSupplement());
    EXPECT_EQ(1, r.defined);
    EXPECT_EQ(gregister::levelNone, r.level) << "LEVEL absent is NONE";
    EXPECT_EQ(0, r.latch);
    EXPECT_NE(gyesNo::no, r.maskAllowed) << "MASK absent counts as YES";
    EXPECT_NE(gyesNo::no, r.autoMaskAllowed) << "AUTO_MASK absent counts as YES";
    EXPECT_EQ(gyesNo::no, r.keepSettings);
    EXPECT_EQ(gyesNo::no, r.askMask);
    EXPECT_EQ(gyesNo::no, r.keepLogStrings);
    EXPECT_EQ(gyesNo::no, r.local);
    EXPECT_EQ(gyesNo::no, r.hidden);
    EXPECT_EQ(0, r.logMode);
    EXPECT_EQ(gyesNo::no, r.newLogStrings);
    EXPECT_EQ(1, r.error) << "no value yet";
    // These two flags belong to the whole station, not to the register. This block leaves the
    // second at 0, and the next one, with SET_TITLE YES, raises it.
    EXPECT_EQ(1, gstationHasMaskable);
    EXPECT_EQ(0, gstationHasConfigurable);

    gregister& l = bistate("Porte", "LEVEL LATCHING ALARM\nLOG_MODE FILE ONLY\nMASK NO\nSET_TITLE YES\nEND\n");
    EXPECT_EQ(gregister::levelAlarm, l.level);
    // LATCHING ALARM has the same level as ALARM and differs by this field, which is 1 while no
    // alarm is held.
    EXPECT_EQ(1, l.latch);
    EXPECT_EQ(1, l.logMode);
    EXPECT_EQ(gyesNo::no, l.maskAllowed);
    EXPECT_EQ(gyesNo::yes, l.askMask) << "ASK_MASK absent follows SET_TITLE";
    EXPECT_EQ(1, gstationHasConfigurable);
}

TEST_F(gregisterBlock, RefusedLines)
{
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"LEVEL twice", "LEVEL ALARM\nLEVEL NONE\n", setter::givenTwice},
        {"LEVEL with another word", "LEVEL YES\n", setter::badValue},
        {"LEVEL with two words", "LEVEL ALARM, NONE\n", setter::badValue},
        {"LEVEL with nothing", "LEVEL\n", setter::badValue},
        {"MASK_CONTROL with a value", "MASK_CONTROL P\n", setter::badValue},
        {"UNMASK_CONTROL with a value", "UNMASK_CONTROL P\n", setter::badValue},
        {"VALUE_CONTROL with a value on a bistate register", "VALUE_CONTROL P\n", setter::badValue},
        {"a text twice", "ON_LOG_STR a\nON_LOG_STR b\n", setter::givenTwice},
        {"a text of two items", "OFF_LOG_STR a, b\n", setter::badValue},
        {"a flag twice", "MASK YES\nMASK NO\n", setter::givenTwice},
        {"a flag with another word", "HIDDEN ALARM\n", setter::badValue},
        {"LOG_MODE with two words", "LOG_MODE NORMAL, FILE ONLY\n", setter::badValue},
        {"a program named twice", "ON_CONTROL P\nON_CONTROL Q\n", setter::givenTwice},
        {"a program call of two items", "ACK_CONTROL P, Q\n", setter::badValue},
        {"TITLE twice", "TITLE a\nTITLE b\n", setter::givenTwice},
        {"END with text", "END x\n", setter::badValue},
        {"a keyword of no register", "INTERVAL 5\n", setter::unknown},
        {"a nested call without PROGRAM", "ON_CONTROL\nEND\n", setter::incomplete},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gregister* reg = nullptr;
        // Each row defines another register, R1, R2 and so on, so whatever a refused block leaves
        // behind cannot change the answer of the next row.
        EXPECT_EQ(r.answer, define(bistateRegisterType, ("R" + std::to_string(++n)).c_str(), r.lines, &reg));
    }
}

TEST_F(gregisterBlock, ProgramCallsByNameOrNested)
{
    // Covers the two ways to name a program: on the keyword's own line, or in a nested block with
    // its own END. The ARGUMENT line "A, 1" counts as one argument, not two.
    gregister& r = bistate("R", "ON_CONTROL\nPROGRAM Marche\nARGUMENT A, 1\nEND\n"
                                "OFF_CONTROL Arret\nMASK_CONTROL\nPROGRAM Masque\nEND\n"
                                "ON_LOG_STR \"\"\nEND\n");
    ASSERT_NE(nullptr, r.onControl.program);
    EXPECT_EQ("Marche", bytesOf(r.onControl.program->getName()));
    EXPECT_EQ(1, r.onControl.arguments.count);
    ASSERT_NE(nullptr, r.offControl.program);
    EXPECT_EQ("Arret", bytesOf(r.offControl.program->getName()));
    ASSERT_NE(nullptr, r.maskControl.program);
    // Marche, Arret and Masque are each named once and never defined here, which makes three.
    EXPECT_EQ(3, undefinedReferenceCount) << "named programs must be defined later in the file";
    EXPECT_FALSE(r.onLogString.isNull()) << "an empty text is a given text";
    EXPECT_EQ(0, r.onLogString.length);
}

TEST_F(gregisterBlock, StoredSettingsReadAtEnd)
{
    // These helpers take the value first and the register's name second. The values must be in
    // place before the block is defined, since END reads them.
    setRegisterName("Pompe A", "R");
    setRegisterOnLogString("Panne ^1", "R");
    setRegisterOffLogString("Fin de panne", "R");

    gregister& kept = bistate("R", "SET_TITLE YES\nSET_LOG_STRINGS YES\nEND\n");
    EXPECT_EQ("Pompe A", bytesOf(kept.nameOverride));
    EXPECT_EQ("Panne ^1", bytesOf(kept.savedOnLogString));
    EXPECT_EQ("Fin de panne", bytesOf(kept.savedOffLogString));
    // Emptying the tables removes the register but not its stored settings, so the same values
    // serve the next two definitions.
    emptyStationTables();

    gregister& names = bistate("R", "SET_TITLE YES\nEND\n");
    EXPECT_EQ("Pompe A", bytesOf(names.nameOverride));
    EXPECT_TRUE(names.savedOnLogString.isNull()) << "log texts only with SET_LOG_STRINGS";
    emptyStationTables();

    // SET_TITLE NO outweighs the other two flags: nothing stored is read, and both flags end up as
    // "no" although the block says YES.
    gregister& none = bistate("R", "SET_TITLE NO\nSET_LOG_STRINGS YES\nASK_MASK YES\nEND\n");
    EXPECT_TRUE(none.nameOverride.isNull());
    EXPECT_TRUE(none.savedOnLogString.isNull());
    EXPECT_EQ(gyesNo::no, none.keepLogStrings);
    EXPECT_EQ(gyesNo::no, none.askMask) << "without SET_TITLE, ASK_MASK is discarded";
}

TEST_F(gregisterBlock, StoredMaskSetBeforeTheStationRuns)
{
    // A journal line is expected where the mask was not the register's own default. With SET_TITLE
    // YES and no stored name the register starts masked and writes nothing. With a stored name, or
    // with a stored 1 and no SET_TITLE, the masking writes one line.
    struct row {
        const char* what;
        const char* lines;
        int storedMasked; // -1: no value
        bool storedName;
        int masked;
        bool journaled;
    } rows[] = {
        // A register that starts masked by its own default says nothing: it was never unmasked.
        {"SET_TITLE YES: absent counts as masked", "SET_TITLE YES\n", -1, false, 1, false},
        {"SET_TITLE YES, stored 1", "SET_TITLE YES\n", 1, false, 1, false},
        {"with a stored name", "SET_TITLE YES\n", -1, true, 1, true},
        {"SET_TITLE YES, stored 0", "SET_TITLE YES\n", 0, false, 0, false},
        {"SET_TITLE NO: absent is unmasked", "SET_TITLE NO\nASK_MASK YES\n", -1, false, 0, false},
        {"SET_TITLE NO, stored 1", "", 1, false, 1, true},
        {"MASK NO never reads it", "MASK NO\n", 1, false, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Stored settings outlive the tables, so what an earlier row left has to be removed before
        // this one begins.
        deleteRegisterDataValue("R", "Masked");
        deleteRegisterName("R");
        if (r.storedMasked >= 0)
            setRegisterDataNumber(r.storedMasked, "R", "Masked");
        if (r.storedName)
            setRegisterName("Pompe", "R");
        size_t before = journalLines().size();
        gregister& reg = bistate("R", std::string(r.lines) + "END\n");
        EXPECT_EQ(0, reg.operatorMasked) << "not before the request queue runs";
        // The mask found at END was only queued. It is executed here, on the test's thread, and
        // may write its journal line at this point.
        runQueuedRequests();
        EXPECT_EQ(r.masked, reg.operatorMasked);
        EXPECT_EQ(r.journaled ? before + 1 : before, journalLines().size());
        emptyStationTables();
    }
}

TEST_F(gregisterBlock, ClassFixedByFirstUse)
{
    // The name is used before any block defines it. That first use makes the register bistate, and
    // creating it again through the analog type returns the same object with its class unchanged.
    gregister* typed = gregisterTable.crossReferenceElement(gstr("T"), undefinedReferenceCount);
    ASSERT_NE(nullptr, typed->getBistateSupplement()) << "a register without class becomes bistate";
    EXPECT_EQ(&bistateRegisterType, typed->getClass());
    gregister* again = dynamic_cast<gregister*>(analogRegisterType.createObject(gstr("T")));
    ASSERT_EQ(typed, again);
    EXPECT_EQ(&bistateRegisterType, again->getClass()) << "the reader then reports the wrong type";

    // Here the first use comes from the analog type itself, so the register is analog from the
    // start and has no bistate part.
    gregister* analog = dynamic_cast<gregister*>(analogRegisterType.createObject(gstr("A")));
    ASSERT_NE(nullptr, analog);
    EXPECT_EQ(nullptr, analog->getBistateSupplement());
    EXPECT_EQ(&analogRegisterType, analog->getClass());
}

TEST_F(gregisterNames, DisplayNameFallsBackFromOverrideToTitleToName)
{
    gregister& r = bistate("R", "END\n");
    EXPECT_EQ("R", bytesOf(r.getDisplayName()));
    EXPECT_EQ("R", bytesOf(r.getTitle()));
    r.title = "Pompe";
    EXPECT_EQ("Pompe", bytesOf(r.getDisplayName()));
    EXPECT_EQ("Pompe", bytesOf(r.getTitle()));
    // A rename sets an override that the display name prefers, while getTitle() goes on giving the
    // title from the block.
    r.rename("Pompe 2");
    EXPECT_EQ("Pompe 2", bytesOf(r.getDisplayName()));
    EXPECT_EQ("Pompe", bytesOf(r.getTitle()));
    gstr out;
    r.getDisplayName(out, "[^1]");
    EXPECT_EQ("[Pompe 2]", bytesOf(out));
}

TEST_F(gregisterNames, RenameKeepsTheNameOnlyWithSetTitle)
{
    gregister& r = bistate("R", "TITLE Pompe\nSET_TITLE YES\nEND\n");
    r.rename("Pompe 2");
    EXPECT_EQ("Pompe 2", bytesOf(r.nameOverride));
    gstr stored;
    EXPECT_EQ(1, getRegisterName(stored, "R"));
    EXPECT_EQ("Pompe 2", bytesOf(stored));
    // Giving the name it already has changes nothing. Of the four renames of R, only the first and
    // the third are news, hence the two messages below.
    r.rename("Pompe 2");
    r.rename("Pompe");
    EXPECT_TRUE(r.nameOverride.isNull()) << "renaming to the title removes the override";
    EXPECT_FALSE(hasSetting("R", "Name"));
    r.rename("Pompe");
    EXPECT_EQ((std::vector<std::string>{"link 35 R", "link 35 R"}), calls.calls) << "no news, no message";

    gregister& t = bistate("T", "SET_TITLE NO\nEND\n");
    t.rename("Temp");
    EXPECT_EQ("Temp", bytesOf(t.getDisplayName()));
    EXPECT_FALSE(hasSetting("T", "Name")) << "without SET_TITLE a rename lasts until the close";
    t.clearRename();
    EXPECT_EQ("T", bytesOf(t.getDisplayName()));
    t.clearRename();
    // Two messages came from R, one from renaming T and one from its first clearRename(). The
    // second clearRename() found no override to remove.
    EXPECT_EQ(4u, calls.calls.size());
}

TEST_F(gregisterNames, LogTextsAtRunTime)
{
    gregister& r = bistate("R", "LEVEL STATUS\nSET_TITLE YES\nSET_LOG_STRINGS YES\nON_LOG_STR \"^1 en marche\"\nEND\n");
    // With SET_LOG_STRINGS YES the new text goes into the settings at once, not only into the
    // register.
    r.setOnLogText("Marche ^1");
    gstr stored;
    EXPECT_EQ(1, getRegisterOnLogString(stored, "R"));
    EXPECT_EQ("Marche ^1", bytesOf(stored));
    gstr defined;
    r.getDefinedLogString(1, defined);
    EXPECT_EQ("R en marche", bytesOf(defined)) << "the defined text ignores the saved one";
    // The block gives no OFF_LOG_STR, so state 0 falls back to the standard text for level STATUS.
    r.getDefinedLogString(0, defined);
    EXPECT_EQ("Signalisation R disparue", bytesOf(defined));
    r.setOffLogText("");
    EXPECT_FALSE(r.savedOffLogString.isNull()) << "an empty saved text differs from none";
    // Clearing removes the text from the register and from the settings, whereas the empty text
    // set above stays as a given one.
    r.clearOnLogText();
    EXPECT_TRUE(r.savedOnLogString.isNull());
    EXPECT_FALSE(hasSetting("R", "OnLogString"));
    EXPECT_TRUE(calls.calls.empty()) << "log texts are not sent";
}

TEST_F(gregisterNames, DeferredChangesCommittedAtOnce)
{
    gregister& r = bistate("R", "SET_TITLE YES\nSET_LOG_STRINGS YES\nEND\n");
    recordingIndicator indicator;
    r.attachIndicator(&indicator);

    // The setters here only change the fields and raise their flags. The mutex is held from the
    // first setter until commitUserData(), which stores the changes, sends the name, redraws the
    // indicators and then releases it.
    r.dataMutex.lock();
    r.setNameOverride("Pompe");
    r.setSavedOnLogString("Marche");
    r.setSavedOffLogString(gstr());
    EXPECT_EQ(1, r.nameChanged);
    EXPECT_EQ(0, r.offLogChanged) << "no real change";
    r.commitUserData();

    bool free = false;
    std::thread([&] {
        // Tried from a second thread and with a timeout of 0, so a mutex still held by the test's
        // thread answers false at once instead of hanging the test.
        free = r.dataMutex.lock(gtimeout(0));
        if (free)
            r.dataMutex.release();
    }).join();
    EXPECT_TRUE(free) << "commitUserData releases the data mutex";
    gstr stored;
    EXPECT_EQ(1, getRegisterName(stored, "R"));
    EXPECT_EQ("Pompe", bytesOf(stored));
    EXPECT_EQ(1, getRegisterOnLogString(stored, "R"));
    EXPECT_EQ(0, r.nameChanged + r.onLogChanged + r.offLogChanged);
    // The name and the ON text were both changed, but only the name is sent, and the indicator is
    // redrawn once for the two together.
    EXPECT_EQ((std::vector<std::string>{"link 35 R"}), calls.calls);
    EXPECT_EQ((std::vector<std::string>{"redraw"}), indicator.calls);

    // Locked again because the previous commit released it. Committing a null name deletes the
    // stored one.
    r.dataMutex.lock();
    r.setNameOverride(gstr());
    r.commitUserData();
    EXPECT_FALSE(hasSetting("R", "Name"));
}

TEST_F(gregisterNames, IndicatorsOfOneStationRedrawn)
{
    recordingIndicator a, b, elsewhere;
    bistate("A", "END\n").attachIndicator(&a);
    bistate("B", "END\n").attachIndicator(&b);
    gremoteStation remote;
    // A register of the same name in another station's tables is a separate object, so redrawing
    // the local station must leave its indicator alone.
    gregister* mirror = stationTables(remote).registers.crossReferenceElement(gstr("A"), undefinedReferenceCount);
    mirror->attachIndicator(&elsewhere);
    redrawRegisterIndicators(localStation);
    EXPECT_EQ((std::vector<std::string>{"redraw"}), a.calls);
    EXPECT_EQ((std::vector<std::string>{"redraw"}), b.calls);
    EXPECT_TRUE(elsewhere.calls.empty());
    redrawRegisterIndicators(&remote);
    EXPECT_EQ((std::vector<std::string>{"redraw"}), elsewhere.calls);
}

namespace {
// Logs the five values as digits after its name, in the order live, acknowledged, error, masked
// and value. "a 10001" is thus a live alarm, not acknowledged, with the value 1.
class recordingFollower : public gregisterFollower {
public:
    recordingFollower(gregister& own, std::vector<std::string>& log, const char* name) : own(own), log(log), name(name) {}
    gregister& followingRegister() override { return own; }
    void applyRegisterState(int32_t live, int32_t ack, int32_t error, int32_t masked, int32_t value) override
    {
        log.push_back(name + " " + std::to_string(live) + std::to_string(ack) + std::to_string(error) + std::to_string(masked) +
                      std::to_string(value));
    }
    gregister& own;
    std::vector<std::string>& log;
    std::string name;
};
}

TEST_F(gregisterNames, FollowersGetTheStateAsItWasLastFirst)
{
    gregister& followed = bistate("F", "LEVEL ALARM\nEND\n");
    gregister& mirrorA = bistate("A", "END\n");
    gregister& mirrorB = bistate("B", "END\n");
    std::vector<std::string> log;
    recordingFollower a(mirrorA, log, "a"), b(mirrorB, log, "b");
    // Set before the followers are added, because adding one is what copies the flag to its
    // register.
    followed.retrigger = 1;
    followed.addFollower(&a);
    followed.addFollower(&b);
    EXPECT_EQ(1, mirrorA.retrigger) << "the follower's register takes the retrigger flag";

    followed.error = 0;
    followed.state = 1;
    std::vector<std::unique_ptr<grequest>> requests;
    followed.propagateToFollowers(requests);
    // One request serves both followers. It took its values when it was built, and the caller owns
    // it through the vector.
    ASSERT_EQ(1u, requests.size());
    followed.acknowledged = 1; // after the build: not seen
    requests[0]->execute();
    EXPECT_EQ((std::vector<std::string>{"a 10001", "b 10001"}), log) << "built last first from a chain built first first";

    followed.clearFollowers();
    // Emptied first, so the check below speaks only of what the second call adds.
    requests.clear();
    followed.propagateToFollowers(requests);
    EXPECT_TRUE(requests.empty());
    // Clearing also unlinks the followers from one another; a link left behind would still lead to
    // an object that may be gone.
    EXPECT_EQ(nullptr, a.nextFollower);
}

TEST(grequestPropagateState, FiveValuesOfTheRegister)
{
    struct row {
        const char* what;
        gregister::alarmLevel level;
        // The five inputs come first in each row, then the four expected values. An error or a
        // mask gives live 0 even with state 1. Latch 2 gives live 1 even with state 0, and a
        // status register counts as acknowledged although its field is 0.
        int state, latch, acknowledged, error, masked;
        int live, ack, err, mask;
    } rows[] = {
        {"unacknowledged alarm", gregister::levelAlarm, 1, 0, 0, 0, 0, 1, 0, 0, 0},
        {"acknowledged alarm", gregister::levelAlarm, 1, 0, 1, 0, 0, 1, 1, 0, 0},
        {"latched alarm after reset", gregister::levelAlarm, 0, 2, 0, 0, 0, 1, 0, 0, 0},
        {"status register counts acknowledged", gregister::levelStatus, 1, 0, 0, 0, 0, 1, 1, 0, 0},
        {"reset", gregister::levelAlarm, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"in error", gregister::levelAlarm, 1, 0, 0, 1, 0, 0, 0, 1, 0},
        {"masked", gregister::levelAlarm, 1, 0, 0, 0, 1, 0, 0, 0, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gregister reg;
        reg.level = r.level;
        reg.state = r.state;
        reg.latch = r.latch;
        reg.acknowledged = r.acknowledged;
        // Always written, because a new register starts in error and would otherwise never be
        // live.
        reg.error = r.error;
        reg.interruptMasked = r.masked;
        // The value is handed in by the caller and kept as given, whatever the state, so 7 comes
        // back in every row.
        grequestPropagateState p(reg, 7);
        EXPECT_EQ(r.live, p.live);
        EXPECT_EQ(r.ack, p.acknowledged);
        EXPECT_EQ(r.err, p.error);
        EXPECT_EQ(r.mask, p.masked);
        EXPECT_EQ(7, p.value);
    }
}
