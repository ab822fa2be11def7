// "Stations à distance": which buttons the selected station allows (its link, the operator's
// disconnect, the level its removal needs), what disconnecting, reconnecting and removing do to
// the station and its settings, the details of the selected station (its button and a double
// click), and the end of the dialog with its last station. Three stations (linked with alarms
// to acknowledge, linked, down) are drawn to a picture for review.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "definition/gsignOnState.h"
#include "platform/registry.h"
#include "support/qt/dialogItems.h"
#include "support/qt/modalRun.h"
#include "support/qt/ownerDrawEntries.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/remoteStationEntries.h"
#include "support/tempdir.h"
#include "ui/controls/computerListBox.h"
#include "ui/controls/connectionListBox.h"
#include "ui/dialogs/remoteStationDetailsDialog.h"
#include "ui/dialogs/remoteStationsDialog.h"

namespace {
using dialog = CRemoteStationsDialog;

// Unchecked cast. In the details test the same callback also receives the details dialog, so the
// template id is looked at before this is used.
CRemoteStationsDialog& of(gdialog& d) { return static_cast<CRemoteStationsDialog&>(d); }

struct remoteStationsDialog : ::testing::Test {
    // Runs after the members are built, so the registry is closed once the isolated environment is
    // in place.
    remoteStationsDialog() { registryClose(); }
    ~remoteStationsDialog() override
    {
        // The user level is shared by the whole program; it goes back to 0 so that a test which
        // raised it does not change the next one.
        localSecurityLevels().userLevel = 0;
        registryClose();
    }
    // A station kept in the settings, as the connection dialog leaves it.
    gremoteStation* remembered(const char* name, remoteStationEntries::state s, int32_t disconnectLevel = 0)
    {
        gremoteStation* station = stations.add(name, s);
        station->computers().setAddress(0, 0x0100007F);
        // Only the disconnect level is named; the other settings keep their defaults. With the
        // default level of 0, the station can be removed without raising the user level.
        station->setSettings({.disconnectLevel = disconnectLevel});
        // Writes the settings just set, so that the tests can read the station's key and see it
        // change or go.
        station->saveSettings(station->settings());
        station->setRemembered(true);
        return station;
    }

    // Declared before the stations, so it is destroyed after them and their settings stay in the
    // isolated environment to the end.
    isolatedEnvironment env;
    remoteStationEntries stations;
};
}

TEST_F(remoteStationsDialog, TheButtonsFollowTheSelectedStation)
{
    gremoteStation* centrale = remembered("Centrale", remoteStationEntries::linked, userLevelSupervisor);
    // Not trying any more (its last load failed): idle until asked.
    remembered("Nord", remoteStationEntries::down)->link().setTryEntry(-1);
    gremoteStation* sud = remembered("Sud", remoteStationEntries::linked);
    // The link itself stays up here: only the operator's wish differs from Centrale, and that
    // alone turns the disconnect button off.
    sud->link().setStayDisconnected(true);
    remembered("Ouest", remoteStationEntries::down); // trying its computer
    localSecurityLevels().userLevel = userLevelOperator;

    CRemoteStationsDialog shown;
    runModal(shown, [&](gdialog& d) {
        CConnectionListBox& list = *of(d).connections();
        // The list is in order of name, not of adding: Ouest was added last and stands before Sud.
        // The line numbers in the table below depend on it, so a mismatch stops the test.
        ASSERT_EQ((std::vector<std::string>{"Centrale", "Nord", "Ouest", "Sud"}), entries(list));
        EXPECT_EQ(0, list.currentRow()) << "the first line is selected";
        struct row {
            const char* name;
            int line;
            bool disconnect;
            bool remove;
        } rows[] = {
            {"linked; its removal needs a supervisor", 0, true, false},
            {"not linked, not trying", 1, false, true},
            {"trying its computers: the operator may stop it", 2, true, true},
            {"linked but disconnected by the operator", 3, false, true},
        };
        for (const row& r : rows) {
            SCOPED_TRACE(r.name);
            // Each row selects another line, and the buttons are checked at once, without waiting
            // for the timer.
            list.setCurrentRow(r.line);
            EXPECT_EQ(r.disconnect, enabled(d, dialog::idDisconnect));
            EXPECT_EQ(r.remove, enabled(d, dialog::idRemove));
            EXPECT_TRUE(enabled(d, dialog::idReconnect));
            EXPECT_TRUE(enabled(d, dialog::idDetails));
        }
        localSecurityLevels().userLevel = userLevelSupervisor;
        list.setCurrentRow(0);
        EXPECT_TRUE(enabled(d, dialog::idRemove));

        // The link goes (the station idle) and comes back while the dialog shows: the button
        // follows within its 100 ms.
        showStationLinked(*centrale, false);
        // Needed as well as the lost link: a station that is down but still trying keeps its
        // disconnect button, as Ouest shows above.
        centrale->link().setTryEntry(-1);
        EXPECT_TRUE(processEventsUntil([&] { return !enabled(d, dialog::idDisconnect); }));
        centrale->link().setTryEntry(0);
        showStationLinked(*centrale, true);
        EXPECT_TRUE(processEventsUntil([&] { return enabled(d, dialog::idDisconnect); }));
    });
}

TEST_F(remoteStationsDialog, DisconnectAndReconnectAreRememberedWithTheStation)
{
    gremoteStation* nord = remembered("Nord", remoteStationEntries::linked);
    CRemoteStationsDialog shown;
    runModal(shown, [&](gdialog& d) {
        press(d, dialog::idDisconnect);
        EXPECT_TRUE(nord->link().staysDisconnected());
        EXPECT_TRUE(nord->link().requestRaised());
        EXPECT_FALSE(enabled(d, dialog::idDisconnect));
        // The default of -1 tells a stored 0 from a value that was never written.
        EXPECT_EQ(0, nord->settingsKey().readInt(gstr("ConnectNow"), -1));

        // Clears the request raised by disconnecting, so that the check after reconnecting sees a
        // new one and not the old.
        nord->link().takeRequest();
        press(d, dialog::idReconnect);
        EXPECT_FALSE(nord->link().staysDisconnected());
        EXPECT_TRUE(nord->link().requestRaised());
        EXPECT_EQ(0, nord->link().tryEntry()) << "from its first computer";
        EXPECT_TRUE(enabled(d, dialog::idDisconnect));
        EXPECT_EQ(1, nord->settingsKey().readInt(gstr("ConnectNow"), -1));
    });
}

TEST_F(remoteStationsDialog, RemovingEndsTheStationAndTheLastEndsTheDialog)
{
    gremoteStation* est = remembered("Est", remoteStationEntries::linked);
    gremoteStation* nord = remembered("Nord", remoteStationEntries::down);
    gremoteStation* sud = remembered("Sud", remoteStationEntries::linked);
    CRemoteStationsDialog shown;
    const int64_t result = runModal(shown, [&](gdialog& d) {
        CConnectionListBox& list = *of(d).connections();
        list.setCurrentRow(1);
        press(d, dialog::idRemove);
        EXPECT_TRUE(nord->hasEnded());
        EXPECT_FALSE(nord->isRemembered());
        // The default comes back because the value can no longer be read.
        EXPECT_EQ(-1, nord->settingsKey().readInt(gstr("n"), -1)) << "its settings are gone";
        EXPECT_EQ((std::vector<std::string>{"Est", "Sud"}), entries(list));
        EXPECT_EQ(1, list.currentRow()) << "the line that took its place";

        // No line is selected by hand from here on: each press acts on the line the dialog chose
        // after the last removal.
        press(d, dialog::idRemove);
        EXPECT_TRUE(sud->hasEnded());
        EXPECT_EQ(0, list.currentRow()) << "the last line, the removed one having been last";
        EXPECT_FALSE(d.ended());

        press(d, dialog::idRemove);
        EXPECT_TRUE(est->hasEnded());
        EXPECT_TRUE(d.ended());
    });
    // The value the dialog ends with when its last station is removed.
    EXPECT_EQ(1, result);
}

TEST_F(remoteStationsDialog, DetailsShowTheSelectedStationByButtonOrDoubleClick)
{
    stations.add("Est", remoteStationEntries::linked, {"est-a"});
    stations.add("Nord", remoteStationEntries::down, {"nord-a", "nord-b"});
    // Outside the callback, because the callback runs once per dialog and the result is compared
    // after the last one has closed.
    std::vector<std::vector<std::string>> detailed;
    CRemoteStationsDialog shown;
    runModal(shown, [&](gdialog& d) {
        // The details dialog opens from within the callback of the stations dialog and comes
        // through this same function; it is recorded here, and the steps below are for the outer
        // dialog only.
        if (d.dialogTemplate().id == iddRemoteStationDetails) {
            detailed.push_back(entries(*static_cast<CRemoteStationDetailsDialog&>(d).computers()));
            return;
        }
        CConnectionListBox& list = *of(d).connections();
        list.setCurrentRow(1);
        press(d, dialog::idDetails);
        // The rectangle is in the viewport's coordinates, which is why the clicks are sent to the
        // viewport and not to the list.
        const QRect first = list.visualItemRect(list.item(0));
        // Moves the selection from Nord to Est before the double click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first.center());
        EXPECT_EQ(0, list.currentRow());
    });
    // Exactly two entries, in the order asked for: Nord by the button, Est by the double click. If
    // the single click opened the details too, Est would be there twice.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"nord-a", "nord-b"}, {"est-a"}}), detailed);
}

TEST_F(remoteStationsDialog, ThreeStationsDrawnForReview)
{
    stations.add("Centrale", remoteStationEntries::linkedWithAlarms);
    stations.add("Nord", remoteStationEntries::linked);
    stations.add("Sud", remoteStationEntries::down);
    CRemoteStationsDialog shown;
    runModal(shown, [&](gdialog& d) {
        EXPECT_EQ(3, of(d).connections()->entryCount());
        // Lets the dialog paint before its picture is taken.
        processEventsFor(20);
        savePicture(d, "morvik-remote-stations-dialog.png");
    });
}
