// The start-up's wait for a settings store that another program keeps from every reader: what it
// says at once, how long it waits on the one clock, and what it tells while the console runs
// without its settings.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "base/gsettingsStore.h"
#include "base/plog.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "support/environmentScope.h"
#include "support/lockedSettingsStore.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {
// The notice comes back in code page 1252 while the literals here are UTF-8, so it is converted
// before the two are compared.
std::string text(const gstr& s) { return cp1252ToUtf8(s.c_str()); }

// Each test gets a store of its own and a manual clock that stands in for the process's clock. The
// wait's 30 s pass only as ticking() advances that clock, so counting its calls measures the wait.
class settingsStoreWait : public ::testing::Test {
protected:
    settingsStoreWait()
    {
        // env is a member and already stands here, so closing drops what an earlier test left open
        // before the write below.
        registryClose();
        gregistryKey(gstr("Settings")).writeString(gstr("LogFile"), gstr("journal.log"));
        // Closed again so that the wait has to open the store anew and meets the lock or the bad
        // path.
        registryClose();
        previous = gclock::install(&clock);
    }
    ~settingsStoreWait() override
    {
        // The manual clock is a member and dies right after this body, so the previous clock must
        // be back before then.
        gclock::install(previous);
        // What the wait remembers outlives the fixture and would otherwise show in the next test.
        forgetSettingsStoreWait();
        registryClose();
    }
    // Asked between two looks at the store: the clock moves a tenth of a second each time, and
    // then, at the time given, the test's own step.
    std::function<bool()> ticking(uint32_t at = 0, std::function<void()> step = {})
    {
        return [this, at, step] {
            ++asked;
            clock.advance(100);
            // With no step given this only moves time. Given 4000 on a clock that starts at 0, the
            // fortieth call runs the step, and stepped keeps later calls from repeating it.
            if (step && clock.tickCount() >= at && !stepped) {
                stepped = true;
                step();
            }
            // False lets the wait go on: the first test returns it 300 times before the bound ends
            // the wait.
            return false;
        };
    }
    // Asked anew each time, because the last test changes the configuration folder and the message
    // must name the new path.
    std::string store() const { return registryHiveFile(registryHive::machine); }

    isolatedEnvironment env;
    // Not opened yet, so that what is said before the journal opens can be checked on the error
    // stream.
    testJournal journal{false};
    gmanualClock clock;
    gclock* previous = nullptr;
    int asked = 0;
    bool stepped = false;
};

const std::string held = "(un autre programme les tient)";
}

TEST_F(settingsStoreWait, AStoreHeldPastTheBoundIsToldAtOnceThenGivenUpAndTheNoticeStaysUntilItIsFree)
{
    lockedSettingsStore locked(store());
    ASSERT_TRUE(locked.holding());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(waitForSettingsStore(ticking()));
    const std::string said = testing::internal::GetCapturedStderr();
    // The whole output is compared, which also shows that nothing is repeated between the first
    // message and the giving up.
    EXPECT_EQ("morvik: Les réglages de " + store() + " ne peuvent pas être lus " + held +
                  "\u00a0: la console attend qu'ils le soient, au plus 30 s, avant de démarrer.\n"
                  "morvik: Les réglages de " +
                  store() + " n'ont pas pu être lus " + held +
                  "\u00a0: la console fonctionne sans eux jusqu'à son prochain démarrage, chacun à sa valeur la plus "
                  "sûre\u00a0: aucun branchement d'un autre ordinateur accepté, aucune action permise, écoute sur "
                  "l'adresse de bouclage seulement, journal à côté des réglages.\n",
              said);
    // 300 calls of 100 ms make 30,000 ms.
    EXPECT_EQ(300, asked) << "30 s of the one clock";
    EXPECT_EQ(EBUSY, settingsUnreadAtStart());
    EXPECT_EQ("Réglages illisibles au démarrage " + held +
                  "\u00a0: la console fonctionne avec les plus sûrs jusqu'à son "
                  "redémarrage",
              text(settingsStoreNotice()));

    // Freed, it is noticed at the next look, ten seconds on, journaled once, and a restart asked.
    locked.release();
    // Opened only after the wait gave up, so the message checked below must have been kept until
    // now.
    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    // The clock has not moved since the last notice, so the old answer stands although the lock is
    // gone.
    EXPECT_NE(std::string::npos, text(settingsStoreNotice()).find("illisibles")) << "not looked at again yet";
    clock.advance(10000);
    EXPECT_EQ("Réglages lisibles de nouveau\u00a0: redémarrez la console pour qu'elle les reprenne", text(settingsStoreNotice()));
    clock.advance(10000);
    settingsStoreNotice();
    const std::string written = journal.text();
    EXPECT_NE(std::string::npos, written.find("n'ont pas pu être lus " + held)) << "held for the journal: " << written;
    const std::string again = "Les réglages sont lisibles de nouveau\u00a0; la console ne les reprendra qu'à son "
                              "prochain démarrage.";
    // Equal first and last positions mean at most one occurrence. They are also equal when the
    // text is missing, which the next check rules out.
    EXPECT_EQ(written.find(again), written.rfind(again)) << written;
    EXPECT_NE(std::string::npos, written.find(again)) << written;
}

TEST_F(settingsStoreWait, AStoreFreedWithinTheBoundIsReadAndTheWaitSaid)
{
    lockedSettingsStore locked(store());
    ASSERT_TRUE(locked.holding());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(waitForSettingsStore(ticking(4000, [&] { locked.release(); })));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, said.find("morvik: Les réglages de " + store() + " ne peuvent pas être lus " + held)) << said;
    EXPECT_NE(std::string::npos, said.find("morvik: Les réglages ont pu être lus après 4 s d'attente " + held + ".\n")) << said;
    EXPECT_EQ(0, settingsUnreadAtStart());
    EXPECT_TRUE(settingsStoreNotice().isEmpty());
    // The value written by the fixture, not the empty default, shows that the store itself was
    // read.
    EXPECT_STREQ("journal.log", gregistryKey(gstr("Settings")).readString(gstr("LogFile"), gstr()).c_str());
}

// A store that waiting cannot open is not waited for; one that reads is not mentioned.
TEST_F(settingsStoreWait, AStoreThatWaitingCannotOpenIsGivenUpAtOnceAndAReadableOneSaysNothing)
{
    testing::internal::CaptureStderr();
    EXPECT_TRUE(waitForSettingsStore(ticking()));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    // A plain file where a folder is needed fails with ENOTDIR, which no amount of waiting
    // changes.
    const std::string notAFolder = env.dir().write("file", "not a folder");
    environmentScope config("MORVIK_CONFIG_DIR", notAFolder);
    registryClose();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(waitForSettingsStore(ticking()));
    const std::string said = testing::internal::GetCapturedStderr();
    // Zero covers both calls above: neither the readable store nor the hopeless one made the wait
    // ask even once.
    EXPECT_EQ(0, asked);
    // Position 0 shows that no announcement of a wait came before the giving up.
    EXPECT_EQ(0u, said.find("morvik: Les réglages de " + store() + " n'ont pas pu être lus (")) << said;
    EXPECT_EQ(ENOTDIR, settingsUnreadAtStart());
    registryClose();
}
