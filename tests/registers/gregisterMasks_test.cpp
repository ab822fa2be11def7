#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "definition/gdatabaseTableType.h"
#include "platform/textcodec.h"
#include "registerFixture.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/registerData.h"
#include "registers/gregisterRequests.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/heldSettingsStore.h"
#include "support/waitUntil.h"

namespace {
using strings = std::vector<std::string>;

class gregisterMasks : public registerTest {
protected:
    // A register of the block, set and with its first value received.
    gregister& on(const char* name, const std::string& lines)
    {
        gregister& reg = bistate(name, lines + "END\n");
        reg.getBistateSupplement()->setState(1, 0, 1);
        calls.calls.clear();
        return reg;
    }
    void defineProgram(const char* name) { programTable.crossReferenceElement(gstr(name), undefinedReferenceCount)->defined = 1; }
};
}

TEST_F(gregisterMasks, OperatorMaskJournalAndStoredSetting)
{
    struct row {
        const char* what;
        const char* lines;
        strings journal;   // after masking and unmasking (which says the state again)
        bool storedMasked; // "Masked" while masked
        bool storedAfter;  // "Masked" after unmasking
    } rows[] = {
        {"alarm: kind 4", "LEVEL ALARM\n", {"4 X masqué", "4 X démasqué", "1 Alarme X"}, true, false},
        {"status: kind 0", "LEVEL STATUS\n", {"0 X masqué", "0 X démasqué", "0 Signalisation X apparue"}, true, false},
        {"own texts, an empty one silent",
         "LEVEL ALARM\nMASK_LOG_STR \"\"\nUNMASK_LOG_STR \"^1 revu\"\n",
         {"4 X revu", "1 Alarme X"},
         true,
         false},
        {"ASK_MASK YES: the mask is the default",
         "LEVEL NONE\nSET_TITLE YES\nASK_MASK YES\n",
         {"0 X masqué", "0 X démasqué"},
         false,
         true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        deleteRegisterDataValue("X", "Masked");
        gregister& reg = on("X", r.lines);
        size_t before = journalLines().size();
        reg.setOperatorMask(maskState::masked, registerNews::told);
        EXPECT_EQ(r.storedMasked, hasSetting("X", "Masked"));
        reg.setOperatorMask(maskState::unmasked, registerNews::told);
        EXPECT_EQ(r.storedAfter, hasSetting("X", "Masked"));
        strings lines = journalLines();
        EXPECT_EQ(r.journal, strings(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()));
        EXPECT_EQ((strings{"link 9 X", "link 9 X"}), calls.calls);
        emptyStationTables();
    }
}

namespace {
const char* killedAt = nullptr;
void killAtWriteStep(const char* step)
{
    if (std::string(step) == killedAt)
        kill(getpid(), SIGKILL);
}

// Whether the journal's last line on X says it is masked.
bool journalSaysMasked(const std::vector<std::string>& lines)
{
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->ends_with(" - X masqué"))
            return true;
        if (line->ends_with(" - X démasqué"))
            return false;
    }
    return false;
}

size_t threadsNow()
{
    size_t threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++threads;
    return threads;
}

// A fork made while another thread holds a lock (the allocator's, the store's) leaves the child
// waiting for it forever: the fork waits a moment for the threads an earlier step started to
// end, down to those the test began with (a sanitizer's own among them). One that would not
// end is no fault of the masks: the fork then goes ahead.
pid_t forkAlone(size_t threadsAtStart)
{
    waitUntil([&] { return threadsNow() <= threadsAtStart; }, 2000);
    return fork();
}

void lingerAfterCommits(const char* step)
{
    if (std::string(step) == "committed")
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
}

TEST_F(gregisterMasks, TheJournalsLastWordOnAMaskIsWhatARestartHoldsWhereverTheKillLands)
{
    const size_t threadsAtStart = threadsNow();
    // The console is killed at each step of the change's write, masking and unmasking.
    // Whatever it held then, its journal's last word on the register, once it started again,
    // must be what it holds; and no mask is said before it is stored.
    struct step {
        maskState to;
        const char* name;
        bool stored;
    } steps[] = {
        {maskState::masked, "began", false},   {maskState::masked, "written", false},   {maskState::masked, "committed", true},
        {maskState::unmasked, "began", false}, {maskState::unmasked, "written", false}, {maskState::unmasked, "committed", true},
    };
    for (const step& s : steps) {
        const bool masking = s.to == maskState::masked;
        SCOPED_TRACE(std::string(masking ? "masking, " : "unmasking, ") + s.name);
        deleteRegisterDataValue("X", "Masked");
        gregister& reg = on("X", "LEVEL ALARM\n");
        if (!masking)
            reg.setOperatorMask(maskState::masked, registerNews::told);
        const size_t before = journal.lines().size();
        pid_t child = forkAlone(threadsAtStart);
        ASSERT_GE(child, 0);
        if (child == 0) {
            killedAt = s.name;
            setRegistryWriteStepHook(killAtWriteStep);
            reg.setOperatorMask(s.to, registerNews::told);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const bool masked = masking == s.stored;
        EXPECT_EQ(masked, hasSetting("X", "Masked"));
        if (masking) {
            EXPECT_EQ(before, journal.lines().size()) << "said before it was stored";
        }

        emptyStationTables();
        gregister& restarted = on("X", "LEVEL ALARM\n");
        runQueuedRequests();
        EXPECT_EQ(masked, restarted.isMasked());
        EXPECT_EQ(masked, journalSaysMasked(journal.lines())) << journal.text();
        emptyStationTables();
    }
}

// A program masks and unmasks in a loop; the console is killed as soon as a mask is journaled,
// at whatever point of its next change it then is. A mask that is the journal's last word is in
// the store read back, and the console started again agrees with its journal every time. The
// child lingers after each commit, as the console does with its windows and links, so that the
// kill often lands between a change's commit and what follows it.

TEST_F(gregisterMasks, AMaskLoopKilledAfterAMaskIsJournaledAgreesWithItsJournal)
{
    const size_t threadsAtStart = threadsNow();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        deleteRegisterDataValue("X", "Masked");
        gregister& reg = on("X", "LEVEL ALARM\n");
        const size_t before = journal.text().size();
        pid_t child = forkAlone(threadsAtStart);
        ASSERT_GE(child, 0);
        if (child == 0) {
            setRegistryWriteStepHook(lingerAfterCommits);
            for (;;) {
                reg.setOperatorMask(maskState::masked, registerNews::told);
                reg.setOperatorMask(maskState::unmasked, registerNews::told);
            }
        }
        // Each round waits for a few more masks, so that the kill lands at another point.
        const size_t masks = 1 + static_cast<size_t>(round % 5);
        ASSERT_TRUE(waitUntil([&] {
            const std::string added = journal.text().substr(before);
            size_t found = 0;
            for (size_t at = added.find("X masqué"); at != std::string::npos; at = added.find("X masqué", at + 1))
                ++found;
            return found >= masks;
        }));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (journalSaysMasked(journal.lines())) {
            EXPECT_TRUE(hasSetting("X", "Masked")) << "a mask journaled is held";
        }

        emptyStationTables();
        gregister& restarted = on("X", "LEVEL ALARM\n");
        runQueuedRequests();
        EXPECT_EQ(restarted.isMasked(), journalSaysMasked(journal.lines())) << "after the restart";
        emptyStationTables();
    }
}

TEST_F(gregisterMasks, AMaskTheStoreRefusesHoldsAndItsLineSaysItIsNotStored)
{
    gregister& reg = on("X", "LEVEL ALARM\n");
    {
        heldSettingsStore held;
        ASSERT_TRUE(held.holding());
        reg.setOperatorMask(maskState::masked, registerNews::told);
    }
    EXPECT_TRUE(reg.isMasked()) << "the operator's mask holds while the station is open";
    EXPECT_FALSE(hasSetting("X", "Masked"));
    EXPECT_EQ("4 X masqué\u00a0; ce réglage n'a pas pu être enregistré\u00a0: il ne vaut que jusqu'à la fermeture de "
              "la station.",
              journalLines().back());
    // The refusal is told once per station session: the next test's session starts afresh.
    forgetRegisterSettingFailures();
}

TEST_F(gregisterMasks, OperatorMaskOverAnAutomaticMaskChangesNothingElse)
{
    defineProgram("Masque");
    gregister& reg = on("X", "LEVEL ALARM\nMASK_CONTROL\nPROGRAM Masque\nEND\n");
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    reg.setAutoMasked(maskState::masked);
    EXPECT_EQ("0/0", counts());
    indicator.calls.clear();
    calls.calls.clear();

    reg.setOperatorMask(maskState::masked, registerNews::told);
    EXPECT_EQ("4 X masqué", journalLines().back());
    EXPECT_TRUE(hasSetting("X", "Masked"));
    EXPECT_EQ((strings{"link 9 X", "task Masque for X"}), calls.calls);
    EXPECT_TRUE(indicator.calls.empty()) << "already silent";

    calls.calls.clear();
    reg.setAutoMasked(maskState::unmasked);
    EXPECT_TRUE(reg.isMasked()) << "the operator's mask stays";
    EXPECT_EQ(1, reg.error) << "the value from before the automatic mask is stale";
    EXPECT_EQ((strings{"link 10 X"}), calls.calls);
    EXPECT_EQ("0/0", counts());
}

TEST_F(gregisterMasks, ClearedAutomaticMaskLeavesTheRegisterInErrorUntilItsNextValue)
{
    gregister& reg = on("X", "LEVEL ALARM\n");
    reg.acknowledge();
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    EXPECT_EQ("1/0", counts());
    reg.setAutoMasked(maskState::masked);
    EXPECT_EQ("0/0", counts());
    size_t before = journalLines().size();
    indicator.calls.clear();

    reg.setAutoMasked(maskState::unmasked);
    EXPECT_EQ(1, reg.error);
    EXPECT_EQ(before, journalLines().size()) << "no ON line for a stale value";
    EXPECT_EQ("0/0", counts());
    EXPECT_EQ((strings{"changed", "blink 0"}), strings(indicator.calls.begin(), indicator.calls.begin() + 2));

    reg.getBistateSupplement()->setState(1, 0, 1);
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ("1 Alarme X", journalLines().back()) << "the next value is news";
    EXPECT_EQ("1/1", counts());
}

TEST_F(gregisterMasks, InterruptMaskIgnoresAutoMaskNo)
{
    gregister& reg = on("X", "LEVEL STATUS\nAUTO_MASK NO\n");
    reg.setAutoMasked(maskState::masked);
    EXPECT_FALSE(reg.isMasked());
    EXPECT_TRUE(calls.calls.empty());

    reg.setInterruptMasked(maskState::masked);
    EXPECT_TRUE(reg.isMasked());
    reg.setInterruptMasked(maskState::unmasked);
    EXPECT_EQ(0, reg.error) << "a bistate register without a source has nothing stale";
    EXPECT_EQ("0 Signalisation X apparue", journalLines().back()) << "unmasked, it says its state again";
    EXPECT_EQ((strings{"link 10 X", "link 10 X"}), calls.calls);
}

TEST_F(gregisterMasks, ErrorFlagStopsBlinkingAndIsSentUnlessQuiet)
{
    gregister& reg = on("X", "LEVEL ALARM\n");
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    reg.setError(registerError::raised, registerNews::told);
    EXPECT_EQ((strings{"changed", "blink 0"}), indicator.calls);
    EXPECT_EQ((strings{"link 8 X"}), calls.calls);
    EXPECT_EQ("0/0", counts());
    reg.setError(registerError::raised, registerNews::told);
    EXPECT_EQ(1u, calls.calls.size()) << "no change, no message";

    indicator.calls.clear();
    reg.setError(registerError::cleared, registerNews::quiet);
    EXPECT_EQ((strings{"changed", "blink 0"}), indicator.calls) << "blinking returns with the next change";
    EXPECT_EQ(1u, calls.calls.size()) << "quiet";
    EXPECT_EQ("1/1", counts());
}

TEST_F(gregisterMasks, HidingSentOnlyToPeersThatKnowIt)
{
    gregister& reg = on("X", "LEVEL ALARM\n");
    recordingSession old(518), current(519);
    calls.others = {&old, &current};
    recordingIndicator indicator;
    reg.attachIndicator(&indicator);
    reg.setHidden(1);
    EXPECT_TRUE(old.out.flushes.empty());
    ASSERT_EQ(1u, current.out.flushes.size());
    EXPECT_EQ((std::vector<uint8_t>{82, 0x55, 0x54, 0x00, 0x01, 'X', 1}), current.out.flushes[0]);
    EXPECT_EQ((strings{"changed", "blink 1", "screen 1"}), indicator.calls);
    reg.setHidden(1);
    EXPECT_EQ(1u, current.out.flushes.size());
    calls.others.clear();
}

// An operator's mask says who, as calibration, limits, users and acknowledgements do; a mask
// nobody is named for (a program's, or with nobody signed on) says nothing more.
TEST_F(gregisterMasks, AnOperatorsMaskNamesThem)
{
    struct row {
        const char* what;
        const char* lines;
        const char* who;
        strings journaled;
    };
    const row rows[] = {
        {"the console's words", "LEVEL ALARM\n", "Jean", {"4 X masqué par Jean", "4 X démasqué par Jean"}},
        {"the station file's own words kept whole",
         "LEVEL ALARM\nMASK_LOG_STR \"Hors service : ^1\"\nUNMASK_LOG_STR \"^1 revu\"\n",
         "Jean",
         {"4 Hors service : X (masquage par Jean)", "4 X revu (démasquage par Jean)"}},
        {"nobody named", "LEVEL ALARM\n", "", {"4 X masqué", "4 X démasqué"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gregister& reg = on("X", r.lines);
        const gstr who(utf8ToCp1252(r.who).c_str());
        grequestRegisterMask(reg, maskState::masked, registerNews::told, who).execute();
        grequestRegisterMask(reg, maskState::unmasked, registerNews::told, who).execute();
        strings masks;
        for (const std::string& l : journalLines())
            if (l.find("X") != std::string::npos && l.find("masqu") != std::string::npos)
                masks.push_back(l);
        ASSERT_LE(2u, masks.size());
        EXPECT_EQ(r.journaled, strings(masks.end() - 2, masks.end()));
        emptyStationTables();
    }
}

TEST_F(gregisterMasks, TheOperatorsMaskRequestMasksAndUnmasksWhenItRuns)
{
    gregister& reg = on("X", "LEVEL ALARM\n");
    grequestRegisterMask mask(reg, maskState::masked, registerNews::told);
    EXPECT_EQ(0, reg.operatorMasked); // built, not run: nothing yet
    mask.execute();
    EXPECT_EQ(1, reg.operatorMasked);
    grequestRegisterMask unmask(reg, maskState::unmasked, registerNews::told);
    unmask.execute();
    EXPECT_EQ(0, reg.operatorMasked);
    strings lines = journalLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("4 X masqué", lines[lines.size() - 3]);
    EXPECT_EQ("4 X démasqué", lines[lines.size() - 2]);
}
