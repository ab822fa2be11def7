// The main window's commands as an operator meets them: which are offered for each state of
// the console (station, what it has, who is signed on and where, remote stations, screens),
// the sign-off item's wording, the keys of the accelerator table, and each menu opened.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "definition/gsignOnState.h"
#include "definition/gstationFeatures.h"
#include "definition/gstationState.h"
#include "network/gconsoleProbe.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "ui/qt/dialog.h"
#include "platform/textcodec.h"
#include "resources/menus.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "screens/gscreenTable.h"
#include "support/listedScreens.h"
#include "support/qt/testOutput.h"
#include "support/qt/modalRun.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/stationLinkDoor.h"
#include "support/tempdir.h"
#include "ui/dialogs/usersDialog.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/pageLayoutDialog.h"
#include "ui/windows/remoteConnectCommand.h"
#include "ui/windows/remoteStationsCommand.h"

namespace {
// The commands whose state the table follows, by the words of their menu items.
struct namedCommand {
    uint32_t id;
    const char* name;
};
// The ids are plain numbers, so a command that is renumbered needs its row changed here as well. A
// name that no expectation mentions, such as "Alarme suivante", must not be offered in any state
// of the table.
const namedCommand followed[] = {
    {57648, "Nouvelle fenêtre"},
    {32773, "Fenêtre de journal"},
    {57682, "Écran suivant"},
    {57683, "Écran précédent"},
    {32885, "Alarme suivante"},
    {32884, "Afficheur de journal"},
    {32793, "Stations à distance"},
    {32795, "Entrer"},
    {32796, "Sortir"},
    {32809, "Changer mot de passe"},
    {32810, "Usagers"},
    {32811, "Privilèges"},
    {32814, "Réseau"},
    {32816, "Ports série"},
    {32817, "Matériel"},
    {32821, "Masquer données"},
    {32803, "Calibrer"},
    {32807, "Modifier limites"},
    {32805, "Modifier délais de réaction"},
    {32823, "Configurer données"},
    {32802, "Préférences"},
    {32908, "Performance"},
    {57605, "Mise en page"},
    {32889, "Collection d'images"},
    {57664, "À propos"},
    {57667, "Aide pour M.O.R.V.I.K."},
};

// Offered in every state.
const std::set<std::string> always = {"Fenêtre de journal", "Afficheur de journal", "Entrer",   "Préférences",
                                      "Mise en page",       "Collection d'images",  "À propos", "Aide pour M.O.R.V.I.K."};

// builtIn enters with the default password, and busPort signs the administrator on through a
// serial-bus port instead of this console's keyboard.
enum class who { nobody, operatorUser, supervisor, administrator, builtIn, busPort };
// down never has its link up, whereas ended is set up as linked and then marked ended. The two
// differ in the sign-off: its item keeps the dots while the link is down and loses them once the
// station has ended.
enum class remote { none, linked, linkedSignedOn, down, ended };

// Names handed to gstr are in the system's code page, unlike the UTF-8 words of the table above.
// The escape can run straight into the r, which is no hex digit.
const char operatorName[] = "Op\xe9rateur";
const char supervisorName[] = "Superviseur";
const char administratorName[] = "Admin";
// Shared by the three users that addUser enters, so signOn() needs nothing but the name.
const char password[] = "secret";

// Gives each test a loaded frame, three users and an empty console. A test builds its state with
// openStation, signOn, followRemoteStation and listScreens, then asks the frame about its
// commands. That state lives in globals, so reset() has to undo whatever these helpers set, both
// between the rows of a table and at the end.
struct frameCommands : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&displays);
        loadUsers(gmachineBinding());
        addUser(operatorName, userLevelOperator);
        addUser(supervisorName, userLevelSupervisor);
        addUser(administratorName, userLevelAdministrator);
        frame = std::make_unique<CMainFrame>();
        // A failed assert in SetUp keeps the test's body from running, so the tests can use the
        // frame without checking it.
        ASSERT_TRUE(frame->LoadFrame());
        // The dialog of the remote stations comes with the network window; its rule is here.
        bindRemoteStationsCommand(*frame, [this] { ++remoteStationsDialogs; });
    }
    void TearDown() override
    {
        // reset() clears the tool bar's screens and therefore needs the frame, so it comes before
        // the frame is destroyed. The events still waiting are run before the users and the screen
        // list go.
        reset();
        frame.reset();
        QCoreApplication::processEvents();
        userTable().clearAll();
        setScreensOverride(nullptr);
        registryClose();
    }
    // The user is handed to the table as a plain pointer and is not deleted here; TearDown empties
    // the table with clearAll().
    static void addUser(const char* name, int32_t level)
    {
        guser* u = new guser(false);
        u->name = gstr(name);
        u->level = level;
        u->setPassword(gstr(password));
        userTable().enter(u);
    }
    // Nobody signed on, no station, no remote station, no screen.
    void reset()
    {
        resetSignOn();
        localSecurityLevels().userLevel = userLevelNone;
        // A row may change the level that diagnostics need, so the default is put back with the
        // rest; otherwise the level would carry over into later tests.
        localSecurityLevels().levels[actionDiagnostics] = gsignOnState::defaultLevels[actionDiagnostics];
        if (remoteStation)
            remoteStationTable().remove(remoteStation);
        // The pointer only refers to a station that the table holds. Left set after the removal,
        // it would make the next reset() remove the same station again.
        remoteStation = nullptr;
        frame->toolBar().clearScreens();
        emptyStationTables();
        clearStationFeatures();
        gstationIsOpen = 0;
    }
    // Signs the user on and checks the kind of result as well. A failed assert leaves only this
    // helper, or only the lambda, so the test goes on but is marked as failed.
    void signOn(who user)
    {
        const auto local = [](const char* name) {
            ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr(name), gstr(password))) << name;
        };
        switch (user) {
        case who::nobody: break;
        case who::operatorUser: local(operatorName); break;
        case who::supervisor: local(supervisorName); break;
        case who::administrator: local(administratorName); break;
        case who::builtIn:
            // The built-in user is not one of the three entered in SetUp. The result
            // signedOnDefault, unlike signedOn, tells that the default password was used.
            ASSERT_EQ(localSignOnResult::signedOnDefault, signOnLocal(gstr(builtInUserName), builtInDefaultPassword()));
            break;
        case who::busPort: ASSERT_TRUE(signOnSerialBus(gstr(administratorName), busPort)); break;
        }
    }
    // Opens no station file: it sets only the flags that the commands look at. It sets flags and
    // clears none, so going from a full station to a bare one needs reset() in between.
    void openStation(bool withEverything)
    {
        gstationIsOpen = 1;
        if (!withEverything)
            return;
        for (int32_t* flag : {&gstationHasSerialPorts, &gstationHasDrivers, &gstationHasMaskable, &gstationHasCalibratable,
                              &gstationHasLimits, &gstationHasDelays, &gstationHasConfigurable})
            *flag = 1;
    }
    void followRemoteStation(remote kind)
    {
        if (kind == remote::none)
            return;
        // Built complete, with its name, link and levels, before it enters the table, so the table
        // never holds a half-made station.
        auto made = std::make_unique<gremoteStation>();
        made->name = gstr("Sud");
        showStationLinked(*made, kind != remote::down);
        if (kind == remote::ended)
            made->markEnded();
        made->signOn().levels().userLevel = kind == remote::linkedSignedOn ? userLevelOperator : 0;
        // Taken before enter(), which is given the unique_ptr itself; afterwards the local may no
        // longer hold the station.
        remoteStation = made.get();
        ASSERT_EQ(1, remoteStationTable().enter(made));
    }
    // Takes 0 to 3, as there are three names. With 0 no screen is made and the tool bar is left
    // alone.
    void listScreens(int count)
    {
        gscreen* first = nullptr;
        const char* names[] = {"POMPES", "CUVES", "VANNES"};
        for (int i = 0; i < count; ++i) {
            gscreen& s = listedScreen(names[i], nullptr);
            if (!first)
                first = &s;
        }
        if (first)
            frame->toolBar().showStationScreens(first);
    }
    // The followed commands that are enabled now and run when asked (not only to say what
    // level they need).
    std::set<std::string> offered()
    {
        std::set<std::string> names;
        for (const namedCommand& c : followed) {
            // Being enabled is not enough: a command that lacks only the level is enabled too and
            // carries a refusal text. With nobody signed on and a full station, "Calibrer" is such
            // a command and is left out.
            const gcommandUi ui = frame->queryCommand(c.id);
            if (ui.enabled && ui.refusal.isNull())
                names.insert(c.name);
        }
        return names;
    }

    isolatedEnvironment env;
    scriptedAnswers answers;
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
    // The port carries the administrator's level, so a refusal to this console cannot come from a
    // level that is too low.
    gbusSignOnPort busPort{gstr("/dev/ttyS7"), userLevelAdministrator};
    gremoteStation* remoteStation = nullptr;
    int remoteStationsDialogs = 0;
};

// A set is sorted, so equal sets give equal texts, and a failure prints the words of the menu
// items. An empty set gives an empty text.
std::string joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + n;
    return text;
}
}

TEST_F(frameCommands, EachStateOffersItsCommands)
{
    // The groups follow who may run the commands. A row joins the groups of its user, and a name
    // that is in two of them counts once.
    const std::set<std::string> security = {"Usagers", "Privilèges", "Réseau"};
    const std::set<std::string> signedOnHere = {"Sortir", "Changer mot de passe"};
    const std::set<std::string> operatorsOwn = {"Masquer données", "Ports série"};
    const std::set<std::string> supervisorsOwn = {"Matériel", "Calibrer", "Modifier limites", "Modifier délais de réaction"};
    const auto all = [](std::initializer_list<std::set<std::string>> parts) {
        std::set<std::string> names;
        for (const auto& p : parts)
            names.insert(p.begin(), p.end());
        return names;
    };
    // What a row expects is always plus offered, plus "Performance" with an open station. For the
    // row of the operator that is 8 + 4 + 1 = 13 names. Names that are neither expected nor
    // offered do not show, so a new command counts only once it is listed in followed.
    struct row {
        const char* name;
        bool open;
        bool everything; // the station has something for every operator command
        who user;
        remote remoteKind;
        int screens;
        // Level 2 still lets the operator have "Ports série" and level 3 no longer does; the other
        // operator command does not depend on it.
        int32_t diagnosticsLevel;
        std::set<std::string> offered; // beyond those always offered
        // The dots tell that a dialog will ask for the computer. They appear while a remote
        // station is followed that has not ended, even if its link is down.
        const char* signOffText;
    } rows[] = {
        {"no station: only what does not need one, whatever the level", false, true, who::administrator, remote::none, 0, 2,
         all({signedOnHere, security}), "&Sortir"},
        {"a station with everything and nobody signed on", true, true, who::nobody, remote::none, 0, 2, {}, "&Sortir"},
        {"an operator", true, true, who::operatorUser, remote::none, 0, 2, all({signedOnHere, operatorsOwn}), "&Sortir"},
        {"a supervisor", true, true, who::supervisor, remote::none, 0, 2, all({signedOnHere, operatorsOwn, supervisorsOwn}),
         "&Sortir"},
        {"an administrator", true, true, who::administrator, remote::none, 0, 2,
         all({signedOnHere, operatorsOwn, supervisorsOwn, security, {"Configurer données"}}), "&Sortir"},
        {"the built-in user is an administrator", true, true, who::builtIn, remote::none, 0, 2,
         all({signedOnHere, operatorsOwn, supervisorsOwn, security, {"Configurer données"}}), "&Sortir"},
        {"a station with nothing an operator command changes", true, false, who::administrator, remote::none, 0, 2,
         all({signedOnHere, security}), "&Sortir"},
        {"ports série follows the diagnostics level", true, true, who::operatorUser, remote::none, 0, 3,
         all({signedOnHere, {"Masquer données"}}), "&Sortir"},
        {"a sign-on through a serial-bus port is not this console's",
         true,
         true,
         who::busPort,
         remote::none,
         0,
         2,
         {},
         "&Sortir"},
        {"a linked remote station, nobody signed on anywhere",
         false,
         false,
         who::nobody,
         remote::linked,
         0,
         2,
         {"Nouvelle fenêtre", "Stations à distance"},
         "&Sortir..."},
        {"a user signed on at a linked station",
         false,
         false,
         who::nobody,
         remote::linkedSignedOn,
         0,
         2,
         {"Nouvelle fenêtre", "Stations à distance", "Sortir"},
         "&Sortir..."},
        {"a remote station whose link is down is still followed", false, false, who::operatorUser, remote::down, 0, 2,
         all({signedOnHere, {"Nouvelle fenêtre", "Stations à distance"}}), "&Sortir..."},
        {"an ended remote station offers no sign-off there",
         false,
         false,
         who::nobody,
         remote::ended,
         0,
         2,
         {"Nouvelle fenêtre", "Stations à distance"},
         "&Sortir"},
        {"one screen: nowhere to move to", true, false, who::nobody, remote::none, 1, 2, {"Nouvelle fenêtre"}, "&Sortir"},
        {"two screens",
         true,
         false,
         who::nobody,
         remote::none,
         2,
         2,
         {"Nouvelle fenêtre", "Écran suivant", "Écran précédent"},
         "&Sortir"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // First of all, because it would undo everything set below, the level for diagnostics
        // included.
        reset();
        localSecurityLevels().levels[actionDiagnostics] = r.diagnosticsLevel;
        openStation(r.everything);
        // Without an open station, what the last one had may still be noted.
        if (!r.open)
            gstationIsOpen = 0;
        signOn(r.user);
        followRemoteStation(r.remoteKind);
        listScreens(r.screens);
        std::set<std::string> expected = always;
        expected.insert(r.offered.begin(), r.offered.end());
        // Added by rule and not row by row: an open station is all that this command needs,
        // whoever is signed on.
        if (r.open)
            expected.insert("Performance");
        EXPECT_EQ(joined(expected), joined(offered()));
        // The text is read even where the item is grey, since the wording must be right in both
        // cases.
        const gcommandUi signOff = frame->queryCommand(32796);
        EXPECT_TRUE(signOff.hasText);
        EXPECT_EQ(r.signOffText, std::string(signOff.text.c_str()));
    }
}

// The sign-off asks where only while there is somewhere else to sign off.
TEST_F(frameCommands, SignOffChoosesTheComputerOnlyWhileRemoteStationsExist)
{
    std::vector<std::string> dialogs;
    // The hook stands in for the operator: it notes the title of a dialog that would open, then
    // cancels it with command 2. It also keeps the test from waiting for input. The previous hook
    // is put back once the dialogs are done.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        dialogs.push_back(d.qwidget()->windowTitle().toStdString());
        d.runCommand(2);
    });
    signOn(who::operatorUser);
    ASSERT_TRUE(frame->runCommand(32796));
    EXPECT_FALSE(isSignedOn()) << "signed off at once";
    EXPECT_TRUE(dialogs.empty());

    // Signed on again, because the first sign-off succeeded. With a remote station the same
    // command now opens a dialog, and cancelling it must leave the operator signed on.
    signOn(who::operatorUser);
    followRemoteStation(remote::linked);
    ASSERT_TRUE(frame->runCommand(32796));
    gdialog::setModalHook(previous);
    EXPECT_EQ(1u, dialogs.size()) << "the dialog that chooses the computer";
    EXPECT_TRUE(isSignedOn()) << "cancelled";

    // SetUp bound this command to a counter, so one run shows as 1. The remote station entered
    // above is still followed, and without one the command is not offered.
    ASSERT_TRUE(frame->runCommand(idRemoteStations));
    EXPECT_EQ(1, remoteStationsDialogs);
}

// The keys of the table reach their commands while these are enabled, and only then.
TEST_F(frameCommands, TheAcceleratorsRunTheirCommands)
{
    struct key {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        uint32_t command;
    } keys[] = {
        {Qt::Key_B, Qt::ControlModifier, 32792}, {Qt::Key_D, Qt::ControlModifier, 32793},
        {Qt::Key_C, Qt::ControlModifier, 32818}, {Qt::Key_N, Qt::ControlModifier, 57648},
        {Qt::Key_O, Qt::ControlModifier, 32790}, {Qt::Key_P, Qt::ControlModifier, 57607},
        {Qt::Key_F1, Qt::NoModifier, 57667},     {Qt::Key_F2, Qt::NoModifier, 32885},
        {Qt::Key_F4, Qt::NoModifier, 32771},     {Qt::Key_PageDown, Qt::NoModifier, 57682},
        {Qt::Key_PageUp, Qt::NoModifier, 57683},
    };
    // The sizes being equal and each of the eleven keys working below together show that the
    // window has exactly these accelerators.
    EXPECT_EQ(std::size(keys), frame->accelerators().size()) << "no key beyond the table";
    std::vector<uint32_t> ran;
    bool enabled = true;
    for (const key& k : keys) {
        // Recording handlers take the place of the real commands, so no dialog opens. k refers to
        // an element of keys and not to a copy made by the loop, so the handler can still use it
        // when a key is pressed later.
        frame->onCommand(k.command, [&ran, &k] { ran.push_back(k.command); });
        frame->onUpdate(k.command, [&enabled](gcommandUi& ui) { ui.enable(enabled); });
    }
    frame->showWindow(swShowNormal);
    QCoreApplication::processEvents();
    std::vector<uint32_t> expected;
    for (const key& k : keys) {
        QTest::keyClick(frame->qwidget(), static_cast<Qt::Key>(k.qtKey), k.modifiers);
        expected.push_back(k.command);
    }
    // Compares the order as well as the commands, so two keys that had changed places would be
    // noticed.
    EXPECT_EQ(expected, ran);
    // The update handlers refer to this variable, so one assignment disables all the commands. The
    // second round must leave the eleven recorded runs as they are.
    enabled = false;
    for (const key& k : keys)
        QTest::keyClick(frame->qwidget(), static_cast<Qt::Key>(k.qtKey), k.modifiers);
    EXPECT_EQ(expected, ran) << "a disabled command's key does nothing";
}

TEST_F(frameCommands, TheAlarmKeyWorksWhileADialogIsOpenOverTheWindow)
{
    std::vector<uint32_t> ran;
    for (uint32_t command : {32771u, 32885u}) {
        // Both commands are recorded and enabled, so F2 staying without effect below can only come
        // from the open dialog.
        frame->onCommand(command, [&ran, command] { ran.push_back(command); });
        frame->onUpdate(command, [](gcommandUi& ui) { ui.enable(true); });
    }
    frame->showWindow(swShowNormal);
    // Names the frame as the application's main window for as long as the dialog runs. It is
    // cleared again below, before TearDown destroys the frame.
    setApplicationMainWindow(frame.get());
    CUsersDialog users(frame.get());
    runModal(users, [&](gdialog& d) {
        // In the list of users and in the name's edit, which leave both keys alone.
        for (uint32_t control : {CUsersDialog::idUsers, CUsersDialog::idName}) {
            // F4 and F2 are pressed in each of the two controls. The two presses of F4 give 32771
            // twice, and 32885 must not appear. The dialog must also stay open, since neither key
            // may close it.
            d.item(control)->setFocus();
            QTest::keyClick(d.item(control), Qt::Key_F4);
            QTest::keyClick(d.item(control), Qt::Key_F2);
        }
        EXPECT_FALSE(d.ended());
    });
    setApplicationMainWindow(nullptr);
    EXPECT_EQ((std::vector<uint32_t>{32771, 32771}), ran) << "F4 acknowledges; the window's other keys wait";
}

// Every key a menu item shows is one the window takes, and no letter chooses two items of one
// menu.
TEST_F(frameCommands, EachMenuItemsKeyWorksAndEachLetterChoosesOneItem)
{
    const gmenuTemplate* menu = findMenuTemplate(idrMainFrame);
    ASSERT_NE(nullptr, menu);
    // Holds the commands that have an accelerator; the walk through the menus below looks up in it
    // the items that show a key.
    std::set<uint32_t> keyed;
    for (const gaccelerator& a : frame->accelerators())
        keyed.insert(a.command);
    // A std::function and not a plain lambda, because it calls itself for a submenu.
    std::function<void(const gmenuTemplate&)> look = [&](const gmenuTemplate& popup) {
        // A fresh set for each popup: a letter has to be unique among the items that are open
        // together, and may return in another menu.
        std::set<QChar> letters;
        for (const gmenuTemplate& item : popup.items) {
            if (item.isSeparator())
                continue;
            const QString text = QString::fromUtf8(item.text);
            // The letter that follows & chooses the item. indexOf gives -1 without one, and the
            // second bound keeps an & at the very end from reading past the text. Small letters
            // are compared, so "&S" and "&s" count as the same.
            const int amp = text.indexOf('&');
            if (amp >= 0 && amp + 1 < text.size()) {
                const QChar letter = text.at(amp + 1).toLower();
                EXPECT_TRUE(letters.insert(letter).second)
                    << "«" << letter.toLatin1() << "» twice in " << popup.text << ": " << item.text;
            }
            // The letter of a submenu was counted among its neighbours just above; its own items
            // are then looked at with a set of their own.
            if (item.isPopup()) {
                look(item);
                continue;
            }
            // A tab separates the words of an item from the key it shows. keyed is a set, so the
            // count is 1 for a command with an accelerator and 0 for one without.
            if (text.contains("\tCtrl+") || text.contains("\tF")) {
                EXPECT_EQ(1u, keyed.count(item.command)) << item.text << " shows a key that does nothing";
            }
        }
    };
    for (const gmenuTemplate& popup : menu->items)
        look(popup);
}

// A command that lacks nothing but the level shows enabled; running it says which level it
// needs and who is signed on, and offers to sign on, after which it runs.
TEST_F(frameCommands, ACommandThatLacksOnlyTheLevelSaysSoAndOffersToSignOn)
{
    // The station has everything and nobody is signed on, so the level is the one thing these
    // commands lack.
    openStation(true);
    const struct {
        uint32_t id;
        const char* words;
        const char* level;
    } gated[] = {
        {32821, "Masquer données", "Opérateur"},
        {32816, "Ports série", "Opérateur"},
        {32817, "Matériel", "Surveillant"},
        {32803, "Calibrer", "Surveillant"},
        {32807, "Modifier limites", "Surveillant"},
        {32805, "Modifier délais de réaction", "Surveillant"},
        {32823, "Configurer données", "Administrateur"},
        {32810, "Usagers", "Administrateur"},
        {32811, "Privilèges", "Administrateur"},
        {32814, "Réseau", "Administrateur"},
    };
    for (const auto& g : gated) {
        const gcommandUi ui = frame->queryCommand(g.id);
        EXPECT_TRUE(ui.enabled) << g.id;
        EXPECT_EQ("«\u00a0" + std::string(g.words) + "\u00a0» demande le niveau «\u00a0" + g.level +
                      "\u00a0» et personne n'est entré.",
                  cp1252ToUtf8(ui.refusal.c_str()));
    }
    // Signing on cannot make up for a station that is not open, so the command is then plainly
    // disabled and gives no refusal text.
    gstationIsOpen = 0;
    EXPECT_FALSE(frame->queryCommand(32821).enabled) << "without a station nothing to mask: grey";
    EXPECT_TRUE(frame->queryCommand(32821).refusal.isNull());
    openStation(true);

    std::vector<uint32_t> opened;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        opened.push_back(d.dialogTemplate().id);
        // Dialog 162 is where the name and the password are typed. The hook acts on no other
        // dialog, yet notes them all, which gives the order 2300, 162, 269 expected below.
        if (d.dialogTemplate().id != 162)
            return; // the administrator's password later; the command's own dialog cancelled
        d.setItemText(1058, gstr(operatorName));
        d.setItemText(1057, gstr(password));
        QTest::mouseClick(d.item(1158), Qt::LeftButton);
    });
    // Declining still counts as handled: runCommand returns true, although no dialog opened.
    answers.answer(messageAnswer::no);
    ASSERT_TRUE(frame->runCommand(32821));
    EXPECT_TRUE(opened.empty()) << "No: nothing runs";
    answers.answer(messageAnswer::yes);
    ASSERT_TRUE(frame->runCommand(32821));
    EXPECT_EQ((std::vector<uint32_t>{2300, 162, 269}), opened) << "signed on, the dialog opens";
    // One question for each of the two runs; the sign-on that followed the second asked nothing
    // more.
    ASSERT_EQ(2u, answers.questions().size());
    // The question starts with the same sentence as the refusal. The paragraph about the
    // administrator is there because that password has not been given yet, and it announces the
    // dialog 2300 that comes first.
    EXPECT_EQ("«\u00a0Masquer données\u00a0» demande le niveau «\u00a0Opérateur\u00a0» et personne n'est entré.\n\n"
              "L'administrateur du système n'a pas encore de mot de passe\u00a0: vous le lui donnerez d'abord, puis vous "
              "entrerez sous son nom.\n\nVoulez-vous entrer maintenant\u00a0?",
              cp1252ToUtf8(answers.questions()[0].text));

    // The operator signed on lacks the supervisor's level; the sign-on of a bus port gives this
    // keyboard none.
    EXPECT_EQ("«\u00a0Matériel\u00a0» demande le niveau «\u00a0Surveillant\u00a0»\u00a0; «\u00a0Opérateur\u00a0» est entré avec "
              "le niveau «\u00a0Opérateur\u00a0».",
              cp1252ToUtf8(frame->queryCommand(32817).refusal.c_str()));
    // reset() also closes the station and clears what it has, so the station must be opened again
    // before the command can be refused for the sign-on alone.
    reset();
    openStation(true);
    // "Admin" would have the level for this command at the console. The text therefore names the
    // port of the sign-on instead of a level that is too low.
    signOn(who::busPort);
    EXPECT_EQ("«\u00a0Masquer données\u00a0» demande le niveau «\u00a0Opérateur\u00a0»\u00a0; «\u00a0Admin\u00a0» est entré à "
              "partir du port série "
              "/dev/ttyS7, ce qui ne donne aucun droit à ce poste.",
              cp1252ToUtf8(frame->queryCommand(32821).refusal.c_str()));
    gdialog::setModalHook(previous);
}

// Each menu of the bar opened over the window, with a station, an administrator and a linked
// remote station, for a person to read.
TEST_F(frameCommands, PicturesOfEachMenuOpened)
{
    // A full station, an administrator, a remote station and two screens together enable nearly
    // all the commands, so the pictures show the menus mostly in their enabled state.
    openStation(true);
    signOn(who::administrator);
    followRemoteStation(remote::linkedSignedOn);
    listScreens(2);
    frame->moveWindow({0, 0, 900, 620});
    frame->showWindow(swShowNormal);
    frame->RecalcLayout();
    // Panes and buttons are brought up to date here by hand, so that the pictures do not depend on
    // when a refresh would come.
    frame->statusBar().updatePanes();
    frame->toolBar().updateButtons();
    QCoreApplication::processEvents();
    gmenuBar* bar = frame->menuBar();
    ASSERT_NE(nullptr, bar);
    // files has one name for each menu and is indexed by the menu's place, so the count must be
    // right before the loop runs.
    ASSERT_EQ(5u, bar->popupCount());
    const char* files[] = {"fichier", "affichage", "options", "fenetre", "aide"};
    // The picture of the window with the menu, and its sub-menu when one is given, over it.
    const auto picture = [&](gmenu& menu, QMenu* submenu, const std::string& file) {
        QMenuBar* qbar = bar->qmenuBar();
        QMenu* q = menu.qmenu();
        // Brings the items to the present state before they are shown, those of the submenus
        // included.
        menu.update();
        for (size_t i = 0; i < menu.popupCount(); ++i)
            menu.popup(i).update();
        const QPoint under = qbar->mapToGlobal(qbar->actionGeometry(q->menuAction()).bottomLeft());
        // popup() returns at once, where exec() would wait for a choice. The events run next so
        // that the menu is really on the screen when it is drawn.
        q->popup(under);
        QCoreApplication::processEvents();
        if (submenu) {
            // Marks the item as chosen and opens the submenu at its upper right corner, as it
            // would stand under the pointer.
            q->setActiveAction(submenu->menuAction());
            submenu->popup(q->mapToGlobal(q->actionGeometry(submenu->menuAction()).topRight()));
            QCoreApplication::processEvents();
        }
        // A menu is a window of its own and not part of the frame's picture, so the open menus are
        // painted over it afterwards.
        QImage image = renderWindow(*frame);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&image);
            for (QMenu* shown : {q, submenu}) {
                if (!shown)
                    continue;
                EXPECT_TRUE(shown->isVisible()) << file;
                // The menu's corner goes through screen coordinates into those of the frame, which
                // puts the menu where it stood over the window.
                shown->render(&p, frame->qwidget()->mapFromGlobal(shown->mapToGlobal(QPoint(0, 0))));
            }
        }
        if (submenu)
            submenu->hide();
        q->hide();
        const std::filesystem::path path = testOutputPath(("morvik-main-menu-" + file + ".png").c_str());
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        std::cout << "PNG: " << path.string() << "\n";
    };
    for (size_t i = 0; i < bar->popupCount(); ++i)
        picture(bar->popup(i), nullptr, files[i]);
    // The third menu, "options", is the one with a submenu; it gets a second picture with that
    // submenu open.
    gmenu& options = bar->popup(2);
    ASSERT_EQ(1u, options.popupCount());
    picture(options, options.popup(0).qmenu(), "options-securite");
}

TEST_F(frameCommands, PreferencesAndPerformanceOpenTheirDialogs)
{
    std::vector<std::string> dialogs;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        dialogs.push_back(d.qwidget()->windowTitle().toStdString());
        d.runCommand(2);
    });
    // The command is disabled without a station, so runCommand returns false and the hook notes no
    // dialog.
    EXPECT_FALSE(frame->runCommand(idPerformance)) << "no station";
    // A station that has nothing is enough here, since "Performance" asks only for an open one.
    openStation(false);
    EXPECT_TRUE(frame->runCommand(idPreferences));
    EXPECT_TRUE(frame->runCommand(idPerformance));
    gdialog::setModalHook(previous);
    EXPECT_EQ((std::vector<std::string>{"Préférences", "Performance"}), dialogs);
}

TEST_F(frameCommands, PageSetupOpensItsDialogWithOrWithoutAStation)
{
    // A catalogue with one printer, one paper and one tray, so that the dialog does not depend on
    // the printers of the machine. The paper size is in thousandths of an inch: 210 mm / 25.4 =
    // 8.268 inches, hence 8268.
    struct onePrinter final : gprinterCatalogue {
        std::vector<std::string> printers() const override { return {"Bureau"}; }
        std::string defaultPrinter() const override { return "Bureau"; }
        std::vector<gpaperChoice> papers(const std::string&) const override { return {{"A4", {8268, 11693}}}; }
        std::vector<std::string> sources(const std::string&) const override { return {"Bac 1"}; }
    } printers;
    // The catalogue is installed by address and is a local of this test, so the previous one has
    // to be back before the test returns.
    const gprinterCatalogue* previousPrinters = gprinterCatalogue::install(&printers);
    // The printer setup is a global that the dialog may change; it is saved here and put back
    // below, so that later tests find it as it was.
    const std::optional<gprinterSetup> savedPrinter = currentPrinterSetup;
    std::vector<std::string> dialogs;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        dialogs.push_back(d.qwidget()->windowTitle().toStdString());
        d.runCommand(2);
    });
    EXPECT_TRUE(frame->runCommand(idFilePageSetup));
    openStation(false);
    EXPECT_TRUE(frame->runCommand(idFilePageSetup));
    gdialog::setModalHook(previous);
    gprinterCatalogue::install(previousPrinters);
    currentPrinterSetup = savedPrinter;
    EXPECT_EQ((std::vector<std::string>{"Mise en page", "Mise en page"}), dialogs);
}

// "Brancher à..." is offered in every state and runs the connection dialog that
// "RedundantConnect" names.
TEST_F(frameCommands, ConnectingRunsTheDialogThatTheSettingNames)
{
    // The dialog's probe stays on an address of this machine where nothing answers.
    gregistryKey(gstr("Settings")).writeString(gstr("BroadcastAddress"), gstr("127.0.73.19"));
    // Called after the address was written, so that the table of hosts is loaded with it and the
    // probe does not go out to the network.
    loadRemoteHostAddresses();
    std::vector<uint32_t> shown;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        // The template's id tells the two connection dialogs apart, whatever their titles are.
        shown.push_back(d.dialogTemplate().id);
        d.runCommand(2);
    });
    EXPECT_TRUE(frame->queryCommand(idRemoteConnect).enabled);
    EXPECT_TRUE(frame->runCommand(idRemoteConnect));
    // Nothing is reloaded between the two runs, so the setting must be read each time the command
    // runs: without it dialog 1550 opens, with 1 it is 141.
    gregistryKey::profileSection(gstr("Settings")).writeInt(gstr("RedundantConnect"), 1);
    EXPECT_TRUE(frame->runCommand(idRemoteConnect));
    gdialog::setModalHook(previous);
    EXPECT_EQ((std::vector<uint32_t>{1550, 141}), shown);
}

TEST_F(frameCommands, ImageLibraryAndAboutOpenTheirDialogs)
{
    std::vector<std::string> dialogs;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        dialogs.push_back(d.qwidget()->windowTitle().toStdString());
        d.runCommand(2);
    });
    // Neither command needs a station or a sign-on, so both are run on the empty console that
    // SetUp leaves.
    EXPECT_TRUE(frame->runCommand(idImageLibrary));
    EXPECT_TRUE(frame->runCommand(idAppAbout));
    gdialog::setModalHook(previous);
    EXPECT_EQ((std::vector<std::string>{"Collection d'images", "À propos de M.O.R.V.I.K."}), dialogs);
}
