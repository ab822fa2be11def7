// The two "Brancher station à distance" dialogs: which template the settings and the signed-on
// level give; the computers that answer the probe (each once, under its domain, never this
// console); the station name proposed until the operator types one; the options; the station
// made on OK; and the search ended at once when the dialog closes. Computers answer on
// 127.0.73.1 to .26, names come from a fake name service.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "definition/gsignOnState.h"
#include "network/gconsoleProbe.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "platform/clock.h"
#include "ui/qt/draglist.h"
#include "ui/qt/treeview.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "platform/textcodec.h"
#include "support/fakeResolver.h"
#include "support/probeResponder.h"
#include "support/qt/dialogItems.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"
#include "ui/controls/remoteComputerCombo.h"
#include "ui/dialogs/remoteConnectDialog.h"
#include "ui/dialogs/remoteConnectExtendedDialog.h"

namespace {
using base = gremoteConnectBase;
using extended = CRemoteConnectExtendedDialog;

// 127.0.73.n, dotted.
std::string dotted(int n) { return "127.0.73." + std::to_string(n); }

// The dialogs' options go through this profile section, while BroadcastAddress is written through
// a key built directly on "Settings". A test must use the matching one.
gregistryKey profile() { return gregistryKey::profileSection(gstr("Settings")); }

// A click toggles the box, so its effect depends on the state the dialog opened with.
void click(gdialog& d, uint32_t id) { qobject_cast<QCheckBox*>(d.item(id))->click(); }
std::string text(gdialog& d, uint32_t id) { return d.itemText(id).c_str(); }

// The tree as text: each item, its children in brackets.
std::string shape(gtreeView& tree, gtreeView::item* it)
{
    // Walks depth first and keeps the tree's own order, so a comparison checks the sorting too. An
    // "east" group with two computers gives "east [alpha, gamma]", and an item without children
    // gives its bare text.
    std::string out = it->text(0).toStdString();
    if (it->childCount() == 0)
        return out;
    out += " [";
    for (int i = 0; i < it->childCount(); ++i)
        out += (i ? ", " : "") + shape(tree, it->child(i));
    return out + "]";
}

std::vector<std::string> listed(gdragListBox& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.entryCount(); ++i)
        out.emplace_back(list.entryText(i).c_str());
    return out;
}

// Enters a computer as if the search had found it. The dialog takes the entry over, so the
// returned pointer is borrowed and lasts no longer than the dialog. For a name already listed, the
// existing entry comes back instead of a new one.
gcomputerEntry* add(base& d, const char* fullName, int n, bool numeric = false)
{
    return d.addComputerEntry(std::make_unique<gcomputerEntry>(gstr(fullName), searchAddress(n), numeric), false);
}

struct remoteConnectDialogs : ::testing::Test {
    remoteConnectDialogs()
    {
        // The members are built before this body, so the isolated environment and the fake name
        // service are in place when the registry is closed and the remembered addresses are
        // reloaded.
        registryClose();
        loadRemoteHostAddresses();
        // Probes go to a loopback address where nothing answers, unless a test says otherwise.
        gregistryKey(gstr("Settings")).writeString(gstr("BroadcastAddress"), gstr(dotted(19).c_str()));
        fsocket::setLocalAddress(searchAddress(20));
    }
    ~remoteConnectDialogs() override
    {
        // Stations made by OK have running links, so they are ended first, before the listen
        // address and the registry change under them.
        endAllStations(remoteStationTable());
        localSecurityLevels().userLevel = savedLevel;
        fsocket::setLocalAddress(savedListen);
        registryClose();
    }
    // The level and the listen address are saved as members, which are initialised before the
    // constructor body replaces the address. Both are process-wide and must be put back for the
    // next test.
    const int32_t savedLevel = localSecurityLevels().userLevel.load();
    const uint32_t savedListen = fsocket::getLocalAddress();
    isolatedEnvironment env;
    fakeResolver names;
    scriptedAnswers answers;
};
}

TEST_F(remoteConnectDialogs, TheTemplateFollowsRedundantConnectAndTheLevel)
{
    profile().writeInt(gstr("DisconnectLevel"), userLevelAdministrator);
    // The close option belongs to level 4 exactly, not to level 4 and above: with RedundantConnect
    // at 0, level 4 gets template 290 but level 5 gets 1550, the same as level 3. With it at 1,
    // level 5 likewise shares 141 with the operator.
    const struct {
        const char* name;
        int32_t redundant;
        int32_t level;
        uint32_t templateId;
        bool closeOption;
        const char* picture;
    } rows[] = {
        {"one computer, administrator", 0, 4, 290, true, "remoteConnect290.png"},
        {"one computer, supervisor", 0, 3, 1550, false, "remoteConnect1550.png"},
        {"one computer, level 5", 0, 5, 1550, false, nullptr},
        {"several computers, administrator", 1, 4, 1548, true, "remoteConnect1548.png"},
        {"several computers, operator", 1, 2, 141, false, "remoteConnect141.png"},
        {"several computers, level 5", 1, 5, 141, false, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        profile().writeInt(gstr("RedundantConnect"), r.redundant);
        localSecurityLevels().userLevel = r.level;
        uint32_t shown = 0;
        // runRemoteConnectDialog builds the dialog itself, so there is no object to give to
        // runModal and the hook is installed by hand. It refers to locals of this loop, hence the
        // restore right after the run.
        gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
            shown = d.dialogTemplate().id;
            EXPECT_EQ(r.closeOption, d.item(base::idAdministratorToClose)->isVisible());
            if (r.closeOption) {
                EXPECT_TRUE(d.isChecked(base::idAdministratorToClose)) << "DisconnectLevel 4 checks it";
            }
            EXPECT_FALSE(enabled(d, 1)) << "no name, no computer";
            if (!r.picture)
                return;
            // A look at the dialog with a few computers, one chosen.
            auto& b = static_cast<base&>(d);
            // Both dialogs derive from this base, which makes the unchecked cast valid as long as
            // no other kind of dialog opens during the run.
            add(b, "alpha.east", 1);
            add(b, "beta", 2);
            add(b, "gamma.east", 4);
            add(b, dotted(3).c_str(), 3, true);
            // The "east" group comes from the domain in the full names and starts closed, so it is
            // opened for the picture.
            b.computerTree()->expandItem(b.computerTree()->findChild(b.computerTree()->rootItem(), gstr("east")));
            if (r.redundant) {
                // Selecting is not enough in the dialog for several computers: the entry must also
                // be moved to the chosen list. The idAdd button is specific to that dialog, hence
                // the two branches.
                b.computerTree()->selectItem(b.knownEntries()[0]->getTreeItem());
                press(d, extended::idAdd);
            } else {
                b.computerTree()->selectItem(b.knownEntries()[0]->getTreeItem());
            }
            processEventsFor(50);
            savePicture(d, r.picture);
        });
        EXPECT_EQ(2, runRemoteConnectDialog(nullptr));
        gdialog::setModalHook(previous);
        EXPECT_EQ(r.templateId, shown);
    }
}

TEST_F(remoteConnectDialogs, EachAnsweringComputerShowsOnceUnderItsDomainAndNeverThisConsole)
{
    // Addresses of this test alone: the other tests' dialogs search the computers they add,
    // and a probe of theirs would be one too many here.
    names.host("alpha.east", {"127.0.73.21"});
    names.host("beta", {"127.0.73.22"});
    // One name with two addresses, both of which answer: they must merge into a single "gamma".
    names.host("gamma.east", {"127.0.73.24", "127.0.73.25"});
    // No name is given for .23, so that computer has to appear under its dotted address.
    names.host("moi.east", {"127.0.73.26"});
    // This console listens on .26; .21 hears the probe twice, remembered and broadcast.
    fsocket::setLocalAddress(searchAddress(26));
    gregistryKey(gstr("Settings")).writeString(gstr("BroadcastAddress"), gstr(dotted(21).c_str()));
    // With all six addresses remembered, each console is probed directly, and .21 gets the
    // broadcast probe as well.
    for (int n : {26, 25, 24, 23, 22, 21})
        rememberHostAddress(searchAddress(n));
    std::vector<std::unique_ptr<responder>> consoles;
    // consoles[0] is .21 and consoles[5] is .26. The answer counts below use these indexes.
    for (int n = 21; n <= 26; ++n)
        consoles.push_back(std::make_unique<responder>(searchAddress(n)));

    profile().writeInt(gstr("RedundantConnect"), 1);
    CRemoteConnectExtendedDialog shown;
    runModal(shown, [&](gdialog& d) {
        gtreeView& tree = *shown.computerTree();
        // Six consoles answer but four computers show: .21 is alpha, .22 is beta, .23 has no name,
        // .24 and .25 are both gamma, and .26 is this console, which is left out.
        const std::string expected = "Réseau [127.0.73.23, beta, east [alpha, gamma]]";
        // The loop gives up after 500 rounds without failing. The comparison after the last merge
        // decides.
        for (int i = 0; i < 500 && shape(tree, tree.rootItem()) != expected; ++i)
            processEventsFor(20);
        // Every console has answered (.1 twice); a late merge adds nothing.
        ASSERT_TRUE(waitUntil([&] { return consoles[0]->console.answered.load() == 2; }));
        // This includes consoles[5], this console itself: it did answer, so its absence from the
        // tree comes from filtering and not from silence.
        for (int n = 1; n < 6; ++n)
            ASSERT_TRUE(waitUntil([&] { return consoles[static_cast<size_t>(n)]->console.answered.load() >= 1; }));
        // Leaves time for answers that are still on their way, so that a duplicate would have
        // arrived before the last merge and the check.
        processEventsFor(300);
        shown.mergePendingEntries();
        EXPECT_EQ(expected, shape(tree, tree.rootItem()));
        EXPECT_EQ(4u, shown.knownEntries().size());
        EXPECT_TRUE(tree.isExpanded(tree.rootItem()));
        gtreeView::item* east = tree.findChild(tree.rootItem(), gstr("east"));
        EXPECT_FALSE(tree.isExpanded(east)) << "groups stay closed";
        // Null item data is what tells a group or the network item from a computer.
        EXPECT_EQ(nullptr, tree.itemData(east));
        EXPECT_EQ(nullptr, tree.itemData(tree.rootItem()));
        savePicture(d, "remoteConnectFound.png");
    });
}

TEST_F(remoteConnectDialogs, TheExtendedDialogProposesTheFirstComputersName)
{
    profile().writeInt(gstr("RedundantConnect"), 1);
    CRemoteConnectExtendedDialog shown;
    runModal(shown, [&](gdialog& d) {
        gtreeView& tree = *shown.computerTree();
        gdragListBox& list = *shown.chosenList();
        gcomputerEntry* alpha = add(shown, "alpha.east", 1);
        gcomputerEntry* beta = add(shown, "beta", 2);
        gcomputerEntry* numeric = add(shown, dotted(3).c_str(), 3, true);
        // The second call differs in letter case and in address (.7 for .1), yet the name alone
        // decides and the first entry is returned.
        EXPECT_EQ(alpha, add(shown, "ALPHA.east", 7)) << "one name, one entry";

        tree.selectItem(tree.rootItem());
        EXPECT_FALSE(enabled(d, extended::idAdd)) << "the network item is no computer";
        tree.selectItem(alpha->getParentItem());
        EXPECT_FALSE(enabled(d, extended::idAdd)) << "nor is a group";

        tree.selectItem(numeric->getTreeItem());
        EXPECT_TRUE(enabled(d, extended::idAdd));
        press(d, extended::idAdd);
        EXPECT_EQ((std::vector<std::string>{dotted(3)}), listed(list));
        EXPECT_EQ("", text(d, base::idStationName)) << "an address is never proposed";
        // OK needs both a computer and a station name. Here the list has a computer but the name
        // is empty.
        EXPECT_FALSE(enabled(d, 1));
        list.selectEntry(0);
        press(d, extended::idRemove);
        EXPECT_EQ(0, list.entryCount());

        tree.selectItem(alpha->getTreeItem());
        press(d, extended::idAdd);
        // An entry is either in the tree or in the list, and a null tree item means the list. That
        // is why moving it a second time gives -1 below.
        EXPECT_EQ(nullptr, alpha->getTreeItem()) << "the chosen computer leaves the tree";
        EXPECT_EQ("alpha", text(d, base::idStationName));
        // The dialog distinguishes a name it proposed from one the operator typed. The proposed
        // one may still be cleared or replaced.
        EXPECT_FALSE(shown.isNameTyped());
        EXPECT_TRUE(enabled(d, 1));
        EXPECT_EQ(-1, alpha->moveToListBox(tree, list)) << "already in the list";
        tree.selectItem(beta->getTreeItem());
        press(d, extended::idAdd);
        EXPECT_EQ("alpha", text(d, base::idStationName)) << "only the first computer names the station";
        // The list shows names without their domain: "alpha" for alpha.east.
        EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), listed(list));

        // Removing the last computer clears a proposed name...
        for (int i = 0; i < 2; ++i) {
            // Entry 0 both times: once alpha is removed, beta moves up into its place.
            list.selectEntry(0);
            press(d, extended::idRemove);
        }
        EXPECT_EQ("", text(d, base::idStationName));
        EXPECT_FALSE(enabled(d, 1));
        EXPECT_NE(nullptr, alpha->getTreeItem()) << "back in the tree";

        // ...never a typed one.
        qobject_cast<QLineEdit*>(d.item(base::idStationName))->setFocus();
        // Key events reach the field as the operator's typing does, and that is what marks the
        // name as typed.
        QTest::keyClicks(d.item(base::idStationName), "Usine");
        EXPECT_TRUE(shown.isNameTyped());
        EXPECT_FALSE(enabled(d, 1)) << "a name without a computer";
        tree.selectItem(beta->getTreeItem());
        press(d, extended::idAdd);
        EXPECT_EQ("Usine", text(d, base::idStationName));
        EXPECT_TRUE(enabled(d, 1));
        list.selectEntry(0);
        press(d, extended::idRemove);
        // The typed name outlives the last computer, but OK is disabled again since the list is
        // empty.
        EXPECT_EQ("Usine", text(d, base::idStationName));
        EXPECT_FALSE(enabled(d, 1));
    });
}

TEST_F(remoteConnectDialogs, HidingTheStationOnDiskUnchecksAndDisablesLocalImages)
{
    profile().writeInt(gstr("UseLocalImages"), 1);
    CRemoteConnectDialog shown;
    runModal(shown, [&](gdialog& d) {
        EXPECT_TRUE(d.isChecked(base::idUseLocalImages));
        EXPECT_TRUE(d.isChecked(base::idReconnect)) << "reconnecting is the default";
        // Checks the box, which was clear when the dialog opened. The second click below clears it
        // again.
        click(d, base::idUseCachedStation);
        EXPECT_FALSE(d.isChecked(base::idUseLocalImages));
        EXPECT_FALSE(enabled(d, base::idUseLocalImages));
        click(d, base::idUseCachedStation);
        // Clearing the first box gives back the use of the second one but does not restore the
        // check it had before.
        EXPECT_TRUE(enabled(d, base::idUseLocalImages));
        EXPECT_FALSE(d.isChecked(base::idUseLocalImages)) << "its check stays as it was left";
    });

    // UseLocalImages was set to 1 above and no OK has been pressed, so the two options now
    // conflict in the profile. The opening dialog must settle that by itself, before any click.
    profile().writeInt(gstr("UseCachedStation"), 1);
    CRemoteConnectDialog again;
    runModal(again, [&](gdialog& d) {
        EXPECT_FALSE(d.isChecked(base::idUseLocalImages)) << "the rule holds from the opening";
        EXPECT_FALSE(enabled(d, base::idUseLocalImages));
    });
}

TEST_F(remoteConnectDialogs, OkMakesTheStationInTheListsOrderAndRemembersIt)
{
    // The name service is told of alpha.east alone. The address of beta comes from its entry in
    // the dialog.
    names.host("alpha.east", {"127.0.73.1"});
    // Level 4 is needed twice: for the close option to be offered and for DisconnectLevel to be
    // written to the profile.
    localSecurityLevels().userLevel = userLevelAdministrator;
    profile().writeInt(gstr("RedundantConnect"), 1);
    CRemoteConnectExtendedDialog shown;
    EXPECT_EQ(1, runModal(shown, [&](gdialog& d) {
                  gtreeView& tree = *shown.computerTree();
                  gcomputerEntry* alpha = add(shown, "alpha.east", 1);
                  gcomputerEntry* beta = add(shown, "beta", 2);
                  for (gcomputerEntry* e : {alpha, beta}) {
                      tree.selectItem(e->getTreeItem());
                      press(d, extended::idAdd);
                  }
                  // The buttons gave alpha, beta. Moving entry 1 to position 0 gives beta, alpha,
                  // and the station must keep that order: .2 and then .1.
                  shown.chosenList()->moveEntry(1, 0); // the operator drags beta first
                  d.setItemText(base::idStationName, gstr("Usine"));
                  click(d, base::idAdministratorToClose);
                  click(d, base::idLogOnlyAlarms);
                  press(d, 1);
              }));
    gremoteStation* usine = remoteStationTable().find(gstr("Usine"));
    ASSERT_NE(nullptr, usine);
    EXPECT_EQ((std::vector<uint32_t>{searchAddress(2), searchAddress(1)}), usine->computers().addressList());
    EXPECT_EQ("beta", std::string(usine->computers().computerNameList()[0].c_str()));
    // The station keeps the full name, although the list showed "alpha".
    EXPECT_EQ("alpha.east", std::string(usine->computers().computerNameList()[1].c_str()));
    // The checked box becomes a level: 4 is stored as the one required to disconnect.
    EXPECT_EQ(userLevelAdministrator, usine->settings().disconnectLevel);
    EXPECT_EQ(1, usine->settings().logOnlyAlarms);
    EXPECT_TRUE(usine->isRemembered());
    // "n" in the station's own key is its number of computers.
    EXPECT_EQ(2, usine->settingsKey().readInt(gstr("n"), 0));
    EXPECT_EQ(userLevelAdministrator, usine->settingsKey().readInt(gstr("DisconnectLevel"), 0));
    // The options are written in two places: with the station, for its reconnection, and in the
    // profile, from which the next dialog takes its initial state.
    EXPECT_EQ(userLevelAdministrator, profile().readInt(gstr("DisconnectLevel"), 0));
    EXPECT_EQ(1, profile().readInt(gstr("LogOnlyAlarms"), 0));
    EXPECT_EQ(searchAddress(2), rememberedHostAddresses()[0]) << "the probe asks the station's computers first";
    EXPECT_EQ(searchAddress(1), rememberedHostAddresses()[1]);
    // The link may start after the dialog has returned, so its use of the station is awaited and
    // not read once.
    EXPECT_TRUE(waitUntil([&] { return usine->useCount() >= 1; })) << "its link runs";

    // The name is taken, in any letter case: the dialog stays.
    answers.answer(messageAnswer::ok);
    CRemoteConnectExtendedDialog twice;
    runModal(twice, [&](gdialog& d) {
        gcomputerEntry* gamma = add(twice, "gamma", 4);
        twice.computerTree()->selectItem(gamma->getTreeItem());
        press(d, extended::idAdd);
        d.setItemText(base::idStationName, gstr("USINE"));
        press(d, 1);
        // Pressing OK shows the message and returns here with the dialog still open. It closes
        // when the hook is done.
        EXPECT_FALSE(d.ended());
    });
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ(std::string(gstr::loaded(base::msgStationNameUsed).c_str()), answers.questions()[0].text);
    // The count is still that of the first station, so the refused one left no entry.
    EXPECT_EQ(1, remoteStationTable().count());
}

TEST_F(remoteConnectDialogs, WithoutReconnectTheStationsSettingsAreDeletedAndTheLevelLeftAlone)
{
    names.host("beta", {"127.0.73.2"});
    // A supervisor, at level 3, is not offered the close option, so the 4 written to the profile
    // below must neither reach the station nor be overwritten.
    localSecurityLevels().userLevel = userLevelSupervisor;
    profile().writeInt(gstr("DisconnectLevel"), userLevelAdministrator);
    // What an earlier station of that name left.
    {
        // This station is not entered in the table. Its settings outlive the object, as those of
        // an earlier session would.
        gremoteStation earlier;
        earlier.name = gstr("Nord");
        earlier.computers().setComputerCount(1);
        earlier.saveSettings(earlier.settings());
        // Makes sure that there is something to delete, or the check for deleted settings at the
        // end would pass for nothing.
        ASSERT_EQ(1, earlier.settingsKey().readInt(gstr("n"), 0));
    }
    CRemoteConnectDialog shown;
    EXPECT_EQ(1, runModal(shown, [&](gdialog& d) {
                  QTest::keyClicks(shown.computerCombo()->lineEdit(), "beta");
                  // Typing a computer, unlike selecting one in the tree, proposes no station name.
                  EXPECT_FALSE(enabled(d, 1)) << "a computer without a name";
                  d.setItemText(base::idStationName, gstr("Nord"));
                  EXPECT_TRUE(enabled(d, 1));
                  // Reconnecting is checked by default, so one click turns it off.
                  click(d, base::idReconnect);
                  press(d, 1);
              }));
    gremoteStation* nord = remoteStationTable().find(gstr("Nord"));
    ASSERT_NE(nullptr, nord);
    // Only a name was typed, so the address .2 was obtained by looking up "beta".
    EXPECT_EQ((std::vector<uint32_t>{searchAddress(2)}), nord->computers().addressList());
    EXPECT_EQ(0, nord->settings().disconnectLevel);
    EXPECT_FALSE(nord->isRemembered());
    EXPECT_EQ(-1, nord->settingsKey().readInt(gstr("n"), -1)) << "deleted";
    // The fallback of 1 differs from the expected 0, which proves that the value was really
    // written. The fallback of -1 just above works the other way and shows that "n" is gone.
    EXPECT_EQ(0, profile().readInt(gstr("Reconnect"), 1));
    EXPECT_EQ(userLevelAdministrator, profile().readInt(gstr("DisconnectLevel"), 0)) << "written at level 4 only";

    // The typed computer is remembered first, with the station's name.
    CRemoteComputerCombo again;
    again.loadComputers();
    // Stops the test before entry 0 is read from an empty list.
    ASSERT_GE(again.entryCount(), 1);
    EXPECT_EQ("beta", std::string(again.entryText(0).c_str()));
    EXPECT_EQ("Nord", std::string(again.attachedText(0).c_str()));
}

TEST_F(remoteConnectDialogs, ThePlainDialogFollowsTheTreeAndTheRememberedComputers)
{
    // Remembered computers are stored as a count "n" and numbered records starting at "000". A
    // record holds the computer and the station name, separated by a line feed.
    gregistryKey remembered = gregistryKey::profileSection(gstr(CRemoteComputerCombo::section));
    remembered.writeInt(gstr("n"), 1);
    remembered.writeString(gstr("000"), gstr("gamma.east\nSalle 3"));
    CRemoteConnectDialog shown;
    runModal(shown, [&](gdialog& d) {
        gtreeView& tree = *shown.computerTree();
        CRemoteComputerCombo& combo = *shown.computerCombo();
        gcomputerEntry* numeric = add(shown, dotted(3).c_str(), 3, true);
        gcomputerEntry* alpha = add(shown, "alpha.east", 1);
        gcomputerEntry* gamma = add(shown, "GAMMA.east", 4);

        tree.selectItem(numeric->getTreeItem());
        EXPECT_EQ(dotted(3), std::string(combo.editText().c_str()));
        EXPECT_EQ("", text(d, base::idStationName)) << "an address is never proposed";
        EXPECT_EQ(numeric, shown.chosenEntry());

        tree.selectItem(alpha->getTreeItem());
        EXPECT_EQ("alpha.east", std::string(combo.editText().c_str()));
        // The proposal is the name without its domain, while the computer field keeps "alpha.east"
        // in full.
        EXPECT_EQ("alpha", text(d, base::idStationName));
        EXPECT_TRUE(enabled(d, 1));

        tree.selectItem(gamma->getTreeItem());
        // The entry is "GAMMA.east" and the record "gamma.east". They match without regard to
        // case, so the record's "Salle 3" is preferred to a name derived from the computer.
        EXPECT_EQ(0, combo.selectedIndex()) << "the remembered line, letter case aside";
        EXPECT_EQ("Salle 3", text(d, base::idStationName)) << "with the name remembered for it";

        // After one more character the text no longer names the selected computer, so OK must not
        // use that entry's address.
        QTest::keyClicks(combo.lineEdit(), "x");
        EXPECT_EQ(nullptr, shown.chosenEntry()) << "an edit forgets the tree's computer";
    });
}

TEST_F(remoteConnectDialogs, ATypedComputerThatIsThisConsoleOrUnknownIsRefused)
{
    names.host("moi", {"127.0.73.20"});
    const struct {
        const char* name;
        const char* typed;
        int message;
    } rows[] = {
        {"this console's listen address", "127.0.73.20", base::msgCannotConnectToSelf},
        {"a name of this console", "moi", base::msgCannotConnectToSelf},
        {"an unknown name", "nulle-part", base::msgComputerNotFound},
        {"no dotted address", "256.1.1.1", base::msgComputerNotFound},
        {"a trailing dot", "moi.", base::msgComputerNotFound},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        answers.answer(messageAnswer::ok);
        // Questions accumulate over the rows, so each row checks that exactly one was added.
        const size_t before = answers.questions().size();
        CRemoteConnectDialog shown;
        runModal(shown, [&](gdialog& d) {
            QTest::keyClicks(shown.computerCombo()->lineEdit(), r.typed);
            // With a station name given, OK is enabled, and what gets refused is the computer.
            d.setItemText(base::idStationName, gstr("Ici"));
            press(d, 1);
            EXPECT_FALSE(d.ended());
        });
        ASSERT_EQ(before + 1, answers.questions().size());
        EXPECT_EQ(std::string(gstr::loaded(r.message).c_str()), answers.questions().back().text);
        EXPECT_EQ(0, remoteStationTable().count());
    }
}

// The name is taken while the typed computer is looked up (another dialog entered a station of
// that name meanwhile): the box says so once the new station's lock is released, and the station
// is not made.
TEST_F(remoteConnectDialogs, ANameTakenWhileTheComputerIsLookedUpIsToldOutsideTheStationsLock)
{
    names.host("gamma", {"127.0.73.4"});
    // The look-up of "gamma" now waits until release is called, which holds OK in the middle of
    // its work.
    names.hangName("gamma");
    answers.answer(messageAnswer::ok);
    CRemoteConnectDialog shown;
    runModal(shown, [&](gdialog& d) {
        QTest::keyClicks(shown.computerCombo()->lineEdit(), "gamma");
        d.setItemText(base::idStationName, gstr("Usine"));
        // The timer fires once events are processed, that is, while the press below waits for the
        // look-up. The other station must be entered before the name is released, or OK could
        // finish first and take the name.
        QTimer::singleShot(0, [&] {
            auto other = std::make_unique<gremoteStation>();
            // Differs from "Usine" in letter case alone, so it takes the same name.
            other->name = gstr("USINE");
            ASSERT_EQ(1, remoteStationTable().enter(other));
            names.release();
        });
        press(d, 1);
        EXPECT_FALSE(d.ended());
    });
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ(std::string(gstr::loaded(base::msgStationNameUsed).c_str()), answers.questions()[0].text);
    // The one station in the table is the other dialog's.
    EXPECT_EQ(1, remoteStationTable().count());
}

TEST_F(remoteConnectDialogs, ClosingEndsTheSearchAtOnceAndNothingArrivesAfterwards)
{
    // The computer on .8 answers, but its name never comes while the dialog shows.
    names.hangAddress("127.0.73.8");
    // The probe goes to remembered addresses too, so .8 hears it although the broadcast goes to
    // .19.
    rememberHostAddress(searchAddress(8));
    responder console(searchAddress(8));
    // Closing cancels the look-up under way (how soon a cancel ends a look-up is the
    // resolver's test): the search ends, and nothing that the name service says later arrives.
    CRemoteConnectDialog shown;
    // One hanging look-up means that the answer came in and its name is being sought. Returning at
    // that moment makes the dialog close in mid-search.
    runModal(shown, [&](gdialog&) { ASSERT_TRUE(waitUntil([&] { return names.hanging() == 1; })); });
    // Checked without waiting: the search must have ended by the time the run returns.
    EXPECT_FALSE(shown.computerSearch()->isRunning());
    names.release();
    // The name is available from here on. Events are processed for a while so that a late result
    // would have had the chance to arrive.
    processEventsFor(100);
    EXPECT_TRUE(shown.computerSearch()->takeFound().empty());
}

// Double-clicking «Réseau» while no console has answered says so, once the probe has had its
// time (before that, the answer is awaited), and probes again: a console started since is
// found, and opens «Réseau».
TEST_F(remoteConnectDialogs, DoubleClickingTheNetworkSaysWhenNoConsoleAnswered)
{
    // Time moves only when the test advances it, so the end of the waiting period does not depend
    // on the speed of the machine.
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    const std::string told =
        utf8ToCp1252("Aucune console M.O.R.V.I.K. n'a répondu à la recherche (adresse de diffusion " + dotted(19) +
                     "). Vérifiez que les autres consoles sont en marche et acceptent "
                     "les branchements, ou tapez le nom ou l'adresse de l'ordinateur.");
    for (bool redundant : {false, true}) {
        SCOPED_TRACE(redundant ? "several computers" : "one computer");
        profile().writeInt(gstr("RedundantConnect"), redundant ? 1 : 0);
        // The previous pass left the broadcast address on .17, so it is set back to the silent
        // .19.
        gregistryKey(gstr("Settings")).writeString(gstr("BroadcastAddress"), gstr(dotted(19).c_str()));
        const size_t before = answers.questions().size();
        // Takes the common base, so the same steps check both dialogs.
        const auto run = [&](base& b) {
            runModal(b, [&](gdialog&) {
                gtreeView& tree = *b.computerTree();
                // As the operator's mouse sends it: the first click, then the double-click.
                const auto doubleClickNetwork = [&] {
                    const QPoint network = tree.visualItemRect(tree.rootItem()).center();
                    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, network);
                    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, network);
                };
                doubleClickNetwork();
                EXPECT_EQ(before, answers.questions().size()) << "the probe's answers are still awaited";
                // Queued only now, since the double-click above must not have asked anything.
                answers.answer(messageAnswer::ok);
                // Advancing by exactly answerWaitMs is enough to end the wait. The earlier
                // double-click is remembered, so the next merge shows the message without another
                // click.
                clock.advance(base::answerWaitMs);
                b.mergePendingEntries();
                ASSERT_EQ(before + 1, answers.questions().size()) << "said once its time is up";
                EXPECT_EQ(told, answers.questions().back().text);
                b.mergePendingEntries();
                EXPECT_EQ(before + 1, answers.questions().size()) << "said once";

                // A console started now answers the probe the next double-click sends (the
                // probe goes where the settings say now, so that the first probe, however late,
                // finds nobody).
                gregistryKey(gstr("Settings")).writeString(gstr("BroadcastAddress"), gstr(dotted(17).c_str()));
                // The responder must be listening before the double-click sends the new probe.
                responder started(searchAddress(17));
                answers.answer(messageAnswer::ok);
                doubleClickNetwork();
                ASSERT_EQ(before + 2, answers.questions().size()) << "its time is up: said at once";
                // The message names .19, where the unanswered probe was sent, although the setting
                // already says .17.
                EXPECT_EQ(told, answers.questions().back().text) << "where the unanswered probe went";
                // Found computers enter the tree on a merge, so each attempt does one before
                // looking at the tree.
                ASSERT_TRUE(waitUntil([&] {
                    b.mergePendingEntries();
                    return shape(tree, tree.rootItem()) == "Réseau [" + dotted(17) + "]";
                })) << shape(tree, tree.rootItem());
                // No click is needed after the console is found: the double-click that sent the
                // probe also opens the network item once there is something in it.
                EXPECT_TRUE(tree.isExpanded(tree.rootItem()));
                doubleClickNetwork();
                EXPECT_EQ(before + 2, answers.questions().size()) << "a console answered: nothing to say";
            });
        };
        if (redundant) {
            extended d;
            run(d);
        } else {
            CRemoteConnectDialog d;
            run(d);
        }
    }
    // The manual clock is a local of this test, so it must be uninstalled before it goes out of
    // scope.
    gclock::install(previous);
}
