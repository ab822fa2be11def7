/*
 * Checks how a register's changes of state, acknowledgements and operator masks reach the journal,
 * the alarm sound, the programs, the counters, the indicators and the summaries. The tests define
 * registers through live(), drive them with setState(), acknowledge() or setOperatorMask(), and
 * compare the return values and what the fixture and the recording helpers noted. Those records
 * keep growing within a test, so they are cleared or measured between steps. Tests that loop over
 * rows define the register X anew for each row and therefore empty the station tables at the end
 * of the loop.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/gregistryKey.h"
#include "definition/gdatabaseTableType.h"
#include "network/gremoteStation.h"
#include "platform/textcodec.h"
#include "registerFixture.h"
#include "registers/gactionAuthor.h"
#include "registers/gregisterSummaryInterface.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

namespace {
using strings = std::vector<std::string>;

class gregisterState : public registerTest {
protected:
    // A register of the block, with its first value received (no longer in error).
    gregister& live(const char* name, const std::string& lines)
    {
        gregister& r = bistate(name, lines);
        r.error = 0;
        return r;
    }
    void defineProgram(const char* name)
    {
        // A cross reference creates the entry, and marking it defined is enough for a register to
        // start it. A program that is named but left undefined, such as Jamais below, starts
        // nothing.
        gprogramDefinition* p = programTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        p->defined = 1;
    }
};

// Writes its calls under its own name into a log that several summaries can share, so a test can
// compare the order in which they were told.
class recordingSummary : public bareSummary {
public:
    recordingSummary(strings& log, const char* name) : log(log), name(name) {}
    void recompute(int32_t state) override
    {
        log.push_back(name + " recompute " + std::to_string(state));
        // Runs after the line is logged, so a second recompute caused by the callback would show
        // as a further entry.
        if (onRecompute)
            onRecompute();
    }
    void acknowledgeIfAllAcknowledged() override { log.push_back(name + " ack"); }
    void addUnmaskedRegister() override { log.push_back(name + " unmasked"); }
    void removeUnmaskedRegister() override { log.push_back(name + " masked"); }
    // Throws so that a test in which the register is unexpectedly asked for fails instead of going
    // on with a made-up answer.
    gregister& getRegister() override { throw std::logic_error("not asked here"); }
    strings& log;
    std::string name;
    std::function<void()> onRecompute;
};
}

TEST_F(gregisterState, JournalTexts)
{
    // The expected lines start with a digit for their kind: in these rows 1 is an alarm raised, 3
    // its acknowledgement, 2 its end and 0 a line of a register that is no alarm. In the block's
    // own texts, ^1 stands for the display name, so "^1 stoppe" with the title Pompe gives "Pompe
    // stoppe".
    struct row {
        const char* what;
        const char* lines;
        strings journal; // after set, acknowledge, reset
    } rows[] = {
        {"alarm", "LEVEL ALARM\n", {"1 Alarme X", "3 Alarme X acquittée", "2 Alarme X normale"}},
        {"alarm with new texts", "LEVEL ALARM\nNEW_LOG_STRINGS YES\n", {"1 X", "3 X acquittée", "2 X normale"}},
        {"status", "LEVEL STATUS\n", {"0 Signalisation X apparue", "0 Signalisation X disparue"}},
        {"none without texts", "LEVEL NONE\n", {}},
        {"none with an ON text", "ON_LOG_STR \"^1 en marche\"\n", {"0 X en marche"}},
        {"the title is the display name",
         "LEVEL ALARM\nTITLE Pompe\nOFF_LOG_STR \"^1 stoppe\"\n",
         {"1 Alarme Pompe", "3 Alarme Pompe acquittée", "2 Pompe stoppe"}},
        {"an empty text silences its line",
         "LEVEL ALARM\nON_LOG_STR \"\"\nACK_LOG_STR \"Vu : ^1\"\n",
         {"3 Vu : X", "2 Alarme X normale"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gregister& reg = live("X", std::string(r.lines) + "END\n");
        size_t before = journalLines().size();
        reg.setState(1, 0, 0);
        // Adds no line for the rows that are not alarms, which is why their lists hold at most the
        // set and the reset.
        reg.acknowledge();
        reg.setState(0, 0, 0);
        strings lines = journalLines();
        EXPECT_EQ(r.journal, strings(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()));
        emptyStationTables();
    }
}

// An operator's acknowledgement names who made it; the words before stay those that peers and
// the log window have always had.
TEST_F(gregisterState, AnAcknowledgementNamesWhoMadeIt)
{
    struct row {
        const char* what;
        const char* lines;
        const char* who; // the request's author; empty: none
        const char* line;
    } rows[] = {
        {"an operator", "LEVEL ALARM\n", "Jean", "3 Alarme X acquittée par Jean"},
        {"with new texts", "LEVEL ALARM\nNEW_LOG_STRINGS YES\n", "Jean", "3 X acquittée par Jean"},
        {"the station file's own words kept whole", "LEVEL ALARM\nACK_LOG_STR \"Vu : ^1\"\n", "Jean",
         "3 Vu : X (acquittement par Jean)"},
        {"an operator at another computer", "LEVEL ALARM\n", "Jean (à partir de l'ordinateur poste-a)",
         "3 Alarme X acquittée par Jean (à partir de l'ordinateur poste-a)"},
        {"nobody named", "LEVEL ALARM\n", "", "3 Alarme X acquittée"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gregister& reg = live("X", std::string(r.lines) + "END\n");
        reg.setState(1, 0, 0);
        {
            // The author is not passed to acknowledge(): it applies for as long as this object
            // lives, hence the inner block. The row's UTF-8 text is converted to code page 1252
            // first.
            gactionAuthor author(gstr(utf8ToCp1252(r.who).c_str()));
            reg.acknowledge();
        }
        EXPECT_EQ(r.line, journalLines().back());
        emptyStationTables();
    }
    gregister& reg = live("X", "LEVEL ALARM\nEND\n");
    reg.setState(1, 0, 0);
    {
        // This author is gone before the acknowledgement below, so the line must end without a
        // name.
        gactionAuthor author(gstr("Jean"));
    }
    reg.acknowledge();
    EXPECT_EQ("3 Alarme X acquittée", journalLines().back()) << "an author names nobody once its request has run";
}

TEST_F(gregisterState, SavedTextIsLoggedUnchangedAndFileOnlyModeKept)
{
    // Stored before the definition, because saved texts are read when the block reaches END. The
    // journal line keeps ^1 as it stands, unlike the block's own texts.
    setRegisterOnLogString("Panne ^1", "X");
    gregister& reg = live("X", "LEVEL ALARM\nSET_TITLE YES\nSET_LOG_STRINGS YES\nLOG_MODE FILE ONLY\nEND\n");
    reg.setState(1, 0, 0);
    ASSERT_EQ((strings{"1 Panne ^1"}), journalLines());
    EXPECT_EQ(plogWindow::hidden, journal.links.entries().back().window);
}

TEST_F(gregisterState, EnteringAndLeavingAnAlarm)
{
    defineProgram("Marche");
    defineProgram("Vu");
    gregister& reg = live("X", "LEVEL ALARM\nON_CONTROL Marche\nACK_CONTROL Vu\nOFF_CONTROL Jamais\nEND\n");
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);

    EXPECT_EQ(1, reg.setState(1, 0, 0));
    EXPECT_EQ(1, alarmSoundFlag.load());
    EXPECT_EQ((strings{"task Marche for X"}), calls.calls) << "no activation unless chosen";
    // The first number counts active alarms, the second those not yet acknowledged: 1/1 here, 1/0
    // after the acknowledgement and 0/0 after the reset.
    EXPECT_EQ("1/1", counts());
    EXPECT_EQ((strings{"changed", "blink 1", "screen 1"}), indicator.calls);
    EXPECT_EQ(0, reg.setState(1, 0, 0)) << "the same state twice is no news";

    calls.calls.clear();
    indicator.calls.clear();
    reg.acknowledge();
    EXPECT_EQ((strings{"link 7 X", "task Vu for X"}), calls.calls);
    EXPECT_EQ("1/0", counts());
    EXPECT_EQ((strings{"changed", "blink 0", "screen 0"}), indicator.calls);

    calls.calls.clear();
    EXPECT_EQ(1, reg.setState(0, 0, 0));
    EXPECT_TRUE(calls.calls.empty()) << "an undefined OFF_CONTROL program starts nothing";
    EXPECT_EQ("0/0", counts());

    // Written after the register was defined, so the setting has to be looked up when the alarm
    // comes. Tasks are refused at the same time, which shows that the activation does not depend
    // on starting Marche.
    gregistryKey::profileSection("Settings").writeInt("ActivateOnAlarm", 1);
    calls.calls.clear();
    calls.tasksMayStart = false;
    reg.setState(1, 0, 0);
    EXPECT_EQ((strings{"activate"}), calls.calls) << "no task once tasks are told to quit";
}

TEST_F(gregisterState, StatusRegisterNeverBlinksSoundsOrCounts)
{
    gregister& reg = live("X", "LEVEL STATUS\nEND\n");
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    reg.setState(1, 0, 0);
    EXPECT_EQ(0, alarmSoundFlag.load());
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_EQ("0/0", counts());
    // The indicator is told of the change and that it need not blink, but gets no "screen" call as
    // an alarm would.
    EXPECT_EQ((strings{"changed", "blink 0"}), indicator.calls);
    EXPECT_EQ(0, reg.acknowledge());
}

TEST_F(gregisterState, LatchedAlarmStaysActiveUntilAcknowledged)
{
    gregister& reg = live("X", "LEVEL LATCHING ALARM\nEND\n");
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    reg.setState(1, 0, 0);
    // A latching register rests at 1 and goes to 2 when its alarm is raised. At 2 it counts as
    // active even after the state has returned to 0.
    EXPECT_EQ(2, reg.latch);
    indicator.calls.clear();
    calls.calls.clear();

    EXPECT_EQ(0, reg.setState(0, 0, 0)) << "a latched alarm's reset is no news";
    EXPECT_EQ("2 Alarme X normale", journalLines().back()) << "but its OFF line is written";
    EXPECT_TRUE(reg.isActive());
    EXPECT_TRUE(indicator.calls.empty());
    EXPECT_EQ("1/1", counts()) << "counters unchanged";

    // The state is already 0, so acknowledging drops the latch back to 1 and ends the alarm in one
    // step: 1/1 becomes 0/0.
    reg.acknowledge();
    EXPECT_EQ(1, reg.latch);
    EXPECT_EQ(0, reg.acknowledged) << "the acknowledgement ended the alarm";
    EXPECT_FALSE(reg.isActive());
    EXPECT_EQ((strings{"link 7 X"}), calls.calls);
    EXPECT_EQ("0/0", counts());

    // The other order: once acknowledged while set, the alarm ends at the reset itself, and that
    // reset is news again.
    reg.setState(1, 0, 0);
    reg.acknowledge();
    EXPECT_TRUE(reg.isActive()) << "acknowledged while still set";
    EXPECT_EQ("1/0", counts());
    EXPECT_EQ(1, reg.setState(0, 0, 0));
    EXPECT_EQ("0/0", counts());
}

TEST_F(gregisterState, RetriggerRaisesTheAlarmAgain)
{
    gregister& reg = live("X", "LEVEL ALARM\nEND\n");
    // Without this flag a repeated state returns 0. With it, the second 1 takes back the
    // acknowledgement, so 1/0 becomes 1/1 and the alarm line is written again.
    reg.retrigger = 1;
    reg.setState(1, 0, 0);
    reg.acknowledge();
    EXPECT_EQ("1/0", counts());
    EXPECT_EQ(1, reg.setState(1, 0, 0));
    EXPECT_EQ(0, reg.acknowledged);
    EXPECT_EQ("1/1", counts());
    EXPECT_EQ("1 Alarme X", journalLines().back());
}

TEST_F(gregisterState, MaskedRegisterChangesSilently)
{
    gregister& reg = live("X", "LEVEL ALARM\nEND\n");
    strings log;
    recordingSummary summary(log, "s");
    reg.addSummary(&summary);
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    reg.autoMasked = 1;
    EXPECT_EQ(1, reg.setState(1, 0, 0));
    EXPECT_EQ(1, reg.state);
    EXPECT_EQ((strings{"s recompute 1"}), log) << "summaries are still told";
    EXPECT_TRUE(journalLines().empty());
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_TRUE(indicator.calls.empty());
    EXPECT_EQ(0, alarmSoundFlag.load());
}

TEST_F(gregisterState, AcknowledgingWhatIsNoAlarmDoesNothing)
{
    struct row {
        const char* what;
        const char* lines;
        void (*prepare)(gregister&);
    } rows[] = {
        {"masked", "LEVEL ALARM\n",
         [](gregister& r) {
             // The rows write the fields directly rather than through setState(), so the journal
             // and the call list start empty and an entry in them could only come from
             // acknowledge().
             r.state = 1;
             r.operatorMasked = 1;
         }},
        {"acknowledged", "LEVEL ALARM\n",
         [](gregister& r) {
             r.state = 1;
             r.acknowledged = 1;
         }},
        {"not an alarm", "LEVEL STATUS\n", [](gregister& r) { r.state = 1; }},
        {"in error", "LEVEL ALARM\n",
         [](gregister& r) {
             r.state = 1;
             r.error = 1;
         }},
        {"reset", "LEVEL ALARM\n", [](gregister&) {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gregister& reg = live("X", std::string(r.lines) + "END\n");
        r.prepare(reg);
        // Compared with its earlier value rather than with 0, because one row starts out
        // acknowledged.
        int32_t ack = reg.acknowledged;
        EXPECT_EQ(0, reg.acknowledge());
        EXPECT_EQ(ack, reg.acknowledged);
        EXPECT_TRUE(journalLines().empty());
        EXPECT_TRUE(calls.calls.empty());
        emptyStationTables();
    }
}

TEST_F(gregisterState, SummariesToldLastFirstWithoutReentry)
{
    gregister& reg = live("X", "LEVEL ALARM\nEND\n");
    strings log;
    recordingSummary first(log, "a"), second(log, "b");
    reg.addSummary(&first);
    reg.addSummary(&second);
    // A summary whose own reaction changes the register again is not asked a second time.
    second.onRecompute = [&] {
        second.onRecompute = nullptr;
        reg.setState(0, 1, 0);
    };
    reg.setState(1, 0, 0);
    EXPECT_EQ((strings{"b recompute 1", "a recompute 1"}), log);
    EXPECT_EQ(0, reg.state) << "the summary's own change went through";
    log.clear();
    // The summary's own change left the state at 0, so this is a real change and both summaries
    // are told again.
    reg.setState(1, 0, 0);
    reg.acknowledge();
    EXPECT_EQ((strings{"b recompute 1", "a recompute 1", "b ack", "a ack"}), log);
}

TEST_F(gregisterState, OperatorMaskSilencesAndUnmaskAnnouncesAgain)
{
    gregister& reg = live("X", "LEVEL ALARM\nEND\n");
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    reg.setState(1, 0, 0);
    // The sound flag and the records are reset while the alarm stays active, so that what the mask
    // and the unmask do can be told from the first announcement.
    alarmSoundFlag = 0;
    calls.calls.clear();
    indicator.calls.clear();

    reg.setOperatorMask(maskState::masked, registerNews::told);
    EXPECT_EQ("4 X masqué", journalLines().back());
    EXPECT_EQ((strings{"link 9 X"}), calls.calls);
    // Masking takes the active alarm out of both counters although its state is still 1.
    EXPECT_EQ("0/0", counts());
    EXPECT_EQ((strings{"changed", "blink 0", "screen 0"}), indicator.calls);
    EXPECT_TRUE(hasSetting("X", "Masked")) << "differs from the register's default";
    reg.setOperatorMask(maskState::masked, registerNews::told);
    EXPECT_EQ(1u, calls.calls.size()) << "masking a masked register does nothing";

    calls.calls.clear();
    indicator.calls.clear();
    // Since the state is still 1, unmasking raises the alarm anew: the unmask line comes first,
    // then the alarm line, with sound, blinking and 1/1.
    reg.setOperatorMask(maskState::unmasked, registerNews::told);
    strings lines = journalLines();
    EXPECT_EQ((strings{"4 X démasqué", "1 Alarme X"}), strings(lines.end() - 2, lines.end()));
    EXPECT_EQ(1, alarmSoundFlag.load());
    EXPECT_EQ((strings{"link 9 X"}), calls.calls);
    EXPECT_EQ("1/1", counts());
    EXPECT_EQ((strings{"changed", "blink 1", "screen 1"}), indicator.calls);
    EXPECT_FALSE(hasSetting("X", "Masked"));

    // MASK NO refuses an operator's mask: neither the field nor the stored setting changes.
    gregister& fixed = live("F", "MASK NO\nEND\n");
    fixed.setOperatorMask(maskState::masked, registerNews::told);
    EXPECT_EQ(0, fixed.operatorMasked);
    EXPECT_FALSE(hasSetting("F", "Masked"));
}

TEST_F(gregisterState, MirrorOfALinkedStationCountsThere)
{
    gregister& mirror = live("M", "LEVEL ALARM\nEND\n");
    gremoteStation remote;
    mirror.station = &remote;
    mirror.setState(1, 0, 0);
    mirror.acknowledge();
    // These give the two counters before and after the change: 0/0 to 1/1 when the alarm is
    // raised, then 1/1 to 1/0 when it is acknowledged.
    EXPECT_EQ((strings{"counters 00 11", "counters 11 10"}), calls.calls);
    EXPECT_EQ("0/0", counts()) << "the local station's counts are not its";
    EXPECT_TRUE(journalLines().empty()) << "its journal lines are the other computer's";
}
