// The action levels dialog: what it shows, "&Défauts" that stores nothing, and OK that sets
// and writes the eleven levels in one step under the sign-on lock.
#include <QAbstractButton>
#include <QComboBox>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "base/gregistryKey.h"
#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "support/enteredUser.h"
#include "platform/textcodec.h"
#include "support/heldSettingsStore.h"
#include "ui/dialogs/privilegesDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
// Messages held by the journal's links are CP1252, while the expected strings in this file are
// UTF-8, so they are converted before being compared.
std::string utf8Of(const std::string& cp1252) { return cp1252ToUtf8(cp1252.c_str()); }

using levelArray = std::array<int32_t, gsignOnState::actionCount>;

struct privilegesDialog : ::testing::Test {
    void SetUp() override
    {
        // The members are built before SetUp runs, so the isolated environment is already in place
        // when the registry is closed here. TearDown closes it again while that environment still
        // exists.
        registryClose();
        setLevels({1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3});
    }
    void TearDown() override
    {
        resetSignOn();
        localSecurityLevels().userLevel = userLevelNone;
        userTable().clearAll();
        setLevels(gsignOnState::defaultLevels);
        registryClose();
    }
    // Writes the levels one after the other and takes no lock. A test with a concurrent reader
    // must hold signOnLock around the call, or the reader can see half of them.
    static void setLevels(const levelArray& levels)
    {
        for (size_t i = 0; i < levels.size(); ++i)
            localSecurityLevels().levels[i] = levels[i];
    }
    // The levels are loaded one by one, so the copy is consistent only if nothing writes meanwhile
    // or the caller holds signOnLock.
    static levelArray recordLevels()
    {
        levelArray out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = localSecurityLevels().levels[i].load();
        return out;
    }
    static levelArray storedLevels()
    {
        levelArray out{};
        gregistryKey security(gstr("Security"));
        // A setting that was not written reads as -1, which is no level, so an absent value cannot
        // pass for a stored one.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = security.readInt(gstr(gsignOnState::settingNames[i]), -1);
        return out;
    }
    static levelArray shown(gdialog& d)
    {
        levelArray out{};
        // Lists count from 0 and levels from 1: index 3, "Administrateur", reads back as level 4.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = combo(d, CPrivilegesDialog::levelLists[i])->currentIndex() + 1;
        return out;
    }
    // The cast gives null if the id belongs to another kind of control, and the callers use the
    // result at once, so the id must be that of a combo box.
    static QComboBox* combo(gdialog& d, uint32_t id) { return qobject_cast<QComboBox*>(d.item(id)); }
    static void click(gdialog& d, uint32_t id) { qobject_cast<QAbstractButton*>(d.item(id))->click(); }

    isolatedEnvironment env;
    testJournal journal;
};
}

TEST_F(privilegesDialog, DefaultsThenCancelChangesNothing)
{
    const levelArray before = recordLevels();
    CPrivilegesDialog dialog;
    // The hook presses neither OK nor Cancel, and the run then ends with 2, the result of a
    // cancelled dialog.
    const int64_t result = runModal(dialog, [&](gdialog& d) {
        EXPECT_EQ(before, shown(d));
        EXPECT_EQ("Administrateur", combo(d, 1080)->itemText(3).toStdString());
        click(d, CPrivilegesDialog::idDefaults);
        EXPECT_EQ(gsignOnState::defaultLevels, shown(d));
        EXPECT_EQ(before, recordLevels()) << "shown, not stored";
    });
    EXPECT_EQ(2, result);
    EXPECT_EQ(before, recordLevels());
    levelArray none{};
    // Eleven times -1 means that no setting was written, not even one with an unchanged value.
    none.fill(-1);
    EXPECT_EQ(none, storedLevels());
}

// A level above the administrator's closes its action to everyone: its list says so as a choice
// of its own, which OK keeps; choosing a level reopens the action.
TEST_F(privilegesDialog, AClosedLevelShowsAsNobodyAndIsKeptUntilAnotherIsChosen)
{
    // The first two levels, 5 and 9, lie above the administrator's 4. The other nine are open
    // levels.
    setLevels({5, 9, 3, 4, 1, 2, 3, 4, 1, 2, 3});
    CPrivilegesDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        QComboBox* acknowledge = combo(d, CPrivilegesDialog::levelLists[actionAcknowledge]);
        QComboBox* control = combo(d, CPrivilegesDialog::levelLists[actionControl]);
        EXPECT_EQ(5, acknowledge->count());
        EXPECT_EQ("Personne (niveau 5)", acknowledge->currentText().toStdString());
        EXPECT_EQ("Personne (niveau 9)", control->currentText().toStdString());
        EXPECT_EQ(4, combo(d, CPrivilegesDialog::levelLists[actionDiagnostics])->count()) << "an open level: the four";
        // Index 1 is level 2. The acknowledge list is left alone, so that OK has one closed level
        // to keep and one to replace.
        control->setCurrentIndex(1);
        d.runCommand(1);
    });
    EXPECT_EQ(5, localSecurityLevels().actionLevel(actionAcknowledge));
    EXPECT_EQ(2, localSecurityLevels().actionLevel(actionControl));
    // The closed level is written as 5, neither lowered to 4 nor skipped because its list was not
    // touched.
    EXPECT_EQ(5, storedLevels()[actionAcknowledge]);
    EXPECT_EQ(2, storedLevels()[actionControl]);
}

TEST_F(privilegesDialog, OkSetsAndWritesEveryLevel)
{
    // Differs from the fixture's level at every position (4 for 1, 3 for 2, and so on), so a level
    // that OK left out would show.
    const levelArray chosen = {4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2};
    CPrivilegesDialog dialog;
    const int64_t result = runModal(dialog, [&](gdialog& d) {
        for (size_t i = 0; i < chosen.size(); ++i)
            combo(d, CPrivilegesDialog::levelLists[i])->setCurrentIndex(chosen[i] - 1);
        d.runCommand(1);
    });
    EXPECT_EQ(1, result);
    EXPECT_EQ(chosen, recordLevels());
    EXPECT_EQ(chosen, storedLevels());
    // A second state, filled from the settings, shows that what OK wrote can be read back without
    // help from the shared record.
    gsignOnState again(1);
    readSecurityLevels(again);
    EXPECT_EQ(chosen[actionUplinkPort], again.actionLevel(actionUplinkPort));
}

// The next shift reads which action's level changed, from what to what, and who changed it;
// the consoles that follow this one read it too.
TEST_F(privilegesDialog, EachLevelChangedIsJournaledWithWhoChangedIt)
{
    struct rowCase {
        const char* who; // null: nobody signed on
        bool refused;    // the settings store refuses the levels
        // The order of the rows matters: nobody signs off between them, so the row without a user
        // must come first, and the third row still has the sign-on made for the second.
        const char* line;
    } rows[] = {
        {nullptr, false,
         "Autorisation requise pour «\u00a0Changer délais de réaction\u00a0» changée\u00a0: «\u00a0Aucune\u00a0» "
         "(avant\u00a0: «\u00a0Administrateur\u00a0»)"},
        {"Chef", false,
         "Autorisation requise pour «\u00a0Changer délais de réaction\u00a0» changée par Chef\u00a0: "
         "«\u00a0Aucune\u00a0» (avant\u00a0: «\u00a0Administrateur\u00a0»)"},
        {"Chef", true,
         "Autorisation requise pour «\u00a0Changer délais de réaction\u00a0» changée par Chef\u00a0: "
         "«\u00a0Aucune\u00a0» (avant\u00a0: «\u00a0Administrateur\u00a0»)\u00a0; ce changement n'a pas pu être "
         "enregistré\u00a0: il ne vaut que jusqu'à l'arrêt de la console."},
    };
    loadUsers(gmachineBinding());
    enterUser("Chef", userLevelAdministrator);
    for (const rowCase& r : rows) {
        SCOPED_TRACE(r.line);
        // The previous row's OK left this action at level 1. Without the reset, choosing index 0
        // again would change nothing and there would be no line to compare.
        setLevels({1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3});
        if (r.who && !isSignedOn()) {
            ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr(r.who), gstr("secret")));
        }
        const size_t before = journal.lines().size();
        {
            // Declared before the dialog, so the store stays held until the dialog is gone. The
            // block then releases it before the next row.
            std::unique_ptr<heldSettingsStore> held;
            if (r.refused) {
                held = std::make_unique<heldSettingsStore>();
                ASSERT_TRUE(held->holding());
            }
            CPrivilegesDialog dialog;
            runModal(dialog, [&](gdialog& d) {
                combo(d, CPrivilegesDialog::levelLists[actionSetResponseTime])->setCurrentIndex(0);
                d.runCommand(1);
            });
        }
        const std::vector<std::string> lines = journal.lines();
        ASSERT_EQ(before + 1, lines.size()) << "one line, for the one level changed";
        // The journal puts a prefix before the text. The comparison starts three characters after
        // the start of the first " - ", just past that separator.
        EXPECT_EQ(r.line, lines.back().substr(lines.back().find(" - ") + 3));
        EXPECT_EQ(std::string(r.line), utf8Of(journal.links.entries().back().message));
    }
}

// An action check takes the sign-on lock and sees the old levels or the new ones, never a mix.
TEST_F(privilegesDialog, ACheckUnderTheLockNeverSeesHalfTheLevels)
{
    const levelArray before = recordLevels();
    const levelArray chosen = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::thread checker([&] {
        while (!done.load()) {
            // recordLevels takes no lock itself, so it is this hold that makes the eleven loads
            // one snapshot, provided that the writer holds the same lock for its whole update.
            gmutexLock hold(localSecurityLevels().signOnLock);
            const levelArray seen = recordLevels();
            if (seen != before && seen != chosen)
                ++mixed;
        }
    });
    // One OK gives the checker few chances to fall between two writes, so the change is repeated
    // twenty times.
    for (int round = 0; round < 20; ++round) {
        {
            // The reset needs the lock as well, or the test's own writes would be counted as a
            // mix.
            gmutexLock hold(localSecurityLevels().signOnLock);
            setLevels(before);
        }
        CPrivilegesDialog dialog;
        runModal(dialog, [&](gdialog& d) {
            for (uint32_t id : CPrivilegesDialog::levelLists)
                combo(d, id)->setCurrentIndex(3);
            d.runCommand(1);
        });
    }
    // The checker loops until it sees this flag, so it must be set before the join, which would
    // otherwise wait forever.
    done = true;
    checker.join();
    EXPECT_EQ(0, mixed.load());
}

TEST_F(privilegesDialog, Picture)
{
    CPrivilegesDialog dialog;
    runModal(dialog, [&](gdialog& d) { savePicture(d, "morvik-privileges-166.png"); });
}
