// The uplink dialog over bus ports on pseudo-terminals: each port's use and settings, the
// check box that starts the uplink through the port dialog or stops it, and the pictures.
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>

#include "base/gregistryKey.h"
#include "drivers/gbusPortSettings.h"
#include "drivers/gqlbusPort.h"
#include "drivers/gqlbusPorts.h"
#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "ui/qt/screens.h"
#include "platform/textcodec.h"
#include "support/deviceSimulator.h"
#include "ui/controls/imageListBox.h"
#include "ui/dialogs/uplinkDialog.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
constexpr uint32_t idUse = 1186;
constexpr uint32_t labelIds[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340};
// Listed in the order values() returns the texts: rate, data bits, parity, stop bits, flow
// control, address, level. It is not numeric order: 1160, the flow control, comes fifth.
constexpr uint32_t valueIds[] = {1159, 1161, 1162, 1163, 1160, 1164, 1165};
const gcolour uplinkGreen = rgbColour(0, 128, 0);
const gcolour stationGrey = rgbColour(128, 128, 128);

// Each test gets two bus ports, each on its own simulated device: `up` is the one that runs as an
// uplink, `taken` the one a test marks as used by the station. Tests change port state directly,
// drive the dialog from a lambda inside runModal, then compare what the dialog shows with the
// state of the port.
struct uplinkDialog : ::testing::Test {
    uplinkDialog()
    {
        // The two device paths, separated by a semicolon, must be in the registry before
        // setUpBusPorts() runs, or findBusPort() has nothing to find. A null result is not caught
        // here, so tests assert both pointers first.
        registryClose();
        gregistryKey(gstr("Settings"))
            .writeString(gstr("ExtraSerialPorts"), gstr((uplink.devicePath() + ";" + station.devicePath()).c_str()));
        setUpBusPorts();
        up = findBusPort(gstr(uplink.devicePath().c_str()));
        taken = findBusPort(gstr(station.devicePath().c_str()));
    }
    // The body runs before the members are destroyed, so the ports are closed while the
    // pseudo-terminals of both simulators still exist.
    ~uplinkDialog() override
    {
        closeAllBusPorts();
        resetSignOn();
        registryClose();
    }
    // The cast is unchecked: pass the uplink dialog only, not the port dialog that the check box
    // opens.
    static CImageListBox& list(gdialog& d) { return *static_cast<CUplinkDialog&>(d).portList(); }
    // Finds the row by port pointer, so tests need not know the order of the list. A failing
    // ASSERT here leaves only this helper; the calling test goes on.
    static void select(gdialog& d, const gqlbusPort* port)
    {
        for (int i = 0; i < list(d).count(); ++i)
            if (list(d).port(i) == port)
                list(d).setCurrentRow(i);
        ASSERT_EQ(port, list(d).port(list(d).selectedIndex()));
    }
    // The dialog's texts are in code page 1252 and the literals in UTF-8. Without the conversion
    // "Opérateur" would not compare equal.
    static std::vector<std::string> values(gdialog& d)
    {
        std::vector<std::string> shown;
        for (uint32_t id : valueIds)
            shown.push_back(cp1252ToUtf8(std::string(d.itemText(id).c_str())));
        return shown;
    }
    // True only if all 14 controls are in the expected state. Passing false therefore checks that
    // every one is disabled, which is stronger than negating a call with true.
    static bool labelsEnabled(gdialog& d, bool expected)
    {
        for (uint32_t id : labelIds)
            if (d.item(id)->isEnabled() != expected)
                return false;
        for (uint32_t id : valueIds)
            if (d.item(id)->isEnabled() != expected)
                return false;
        return true;
    }
    // Pixels of the colour in the port's picture place.
    static int pictureColour(gdialog& d, const gqlbusPort* port, gcolour colour)
    {
        CImageListBox& l = list(d);
        for (int i = 0; i < l.count(); ++i)
            if (l.port(i) == port) {
                // visualItemRect() gives viewport coordinates, so it is the viewport that is
                // rendered, not the whole list. The area ends at textIndent, which keeps anything
                // drawn further right out of the count.
                const QRect r = l.visualItemRect(l.item(i));
                const QImage shown = renderWidget(l.viewport());
                return countColour(shown, {r.left(), r.top(), r.left() + CImageListBox::textIndent, r.bottom()}, colour);
            }
        // A port that is not listed gives -1, so both a check for more than 0 and a check for
        // exactly 0 fail.
        return -1;
    }
    // The port dialog that the check box opens is answered by act (null: never expected).
    static gdialog::modalHook answerPortDialog(std::function<void(gdialog&)> act, int* runs)
    {
        return gdialog::setModalHook([act, runs](gdialog& d) {
            ++*runs;
            if (act)
                act(d);
            // Cancels if act was null or left the dialog open, so that the nested dialog cannot
            // stay up and block the test.
            if (!d.ended())
                d.runCommand(2);
        });
    }

    isolatedEnvironment env;
    scriptedAnswers answers;
    deviceSimulator uplink;
    deviceSimulator station;
    gqlbusPort* up = nullptr;
    gqlbusPort* taken = nullptr;
};
}

TEST_F(uplinkDialog, ShowsEachPortsUseAndTheSettingsOfAnUplink)
{
    ASSERT_TRUE(up && taken);
    taken->usedByStation = 1;
    // The settings are in the order rate, data bits, parity, stop bits, flow control, level,
    // address. The addresses are the two ends of the permitted range: 32 is 2 * 16, shown as 20h,
    // and 126 is 7 * 16 + 14, shown as 7Eh.
    struct row {
        gbusPortSettings settings;
        std::vector<std::string> shown;
        const char* picture;
    } rows[] = {
        {{9600, 7, 1, 2, 2, 4, 32},
         {"9600", "7", "paire", "2", "XON/XOFF", "20h (32)", "Administrateur"},
         "morvik-uplink-dialog.png"},
        {{38400, 8, 0, 1, 3, 2, 126}, {"38400", "8", "aucune", "1", "DTR/DSR", "7Eh (126)", "Opérateur"}, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.shown[5]);
        const gbusPortSettings& s = r.settings;
        // Nothing in the loop closes the port, so the second pass also checks that open() takes
        // new settings on a port opened before.
        ASSERT_EQ(1, up->open(s, 0));
        CUplinkDialog dialog;
        runModal(dialog, [&](gdialog& d) {
            // The expected first selection is worked out from busPorts() instead of being assumed
            // to be `up`, since other ports may come earlier in the list. A running port qualifies
            // even if the station uses it.
            const gqlbusPort* first = nullptr;
            for (gqlbusPort* p : busPorts())
                if (!first && (p->isRunning() || !p->usedByStation.load()))
                    first = p;
            EXPECT_EQ(first, list(d).port(list(d).selectedIndex())) << "the first uplink or free port";
            select(d, up);
            EXPECT_TRUE(d.isChecked(idUse));
            EXPECT_TRUE(labelsEnabled(d, true));
            EXPECT_EQ(r.shown, values(d));
            EXPECT_GT(pictureColour(d, up, uplinkGreen), 0) << "picture 0";
            EXPECT_GT(pictureColour(d, taken, stationGrey), 0) << "picture 1";
            if (r.picture)
                savePicture(d, r.picture);

            // Going from a running port to one that is not must clear all seven values, not leave
            // those of the previous selection.
            select(d, taken);
            EXPECT_FALSE(d.isChecked(idUse));
            EXPECT_TRUE(labelsEnabled(d, false));
            EXPECT_EQ(std::vector<std::string>(7, ""), values(d));
            d.runCommand(1);
        });
    }
}

TEST_F(uplinkDialog, TheCheckBoxStartsTheUplinkThroughThePortDialogOrStopsIt)
{
    ASSERT_TRUE(up && taken);
    taken->usedByStation = 1;
    CUplinkDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        select(d, taken);
        // Cancelled: nothing starts.
        int runs = 0;
        gdialog::modalHook outer = answerPortDialog(nullptr, &runs);
        // click() toggles the box before the dialog reacts, so finding it unchecked afterwards
        // shows that the dialog took the tick back.
        qobject_cast<QCheckBox*>(d.item(idUse))->click();
        EXPECT_EQ(1, runs);
        EXPECT_FALSE(d.isChecked(idUse));
        EXPECT_FALSE(taken->isRunning());
        EXPECT_TRUE(gregistryKey::profileSection(gstr("Settings")).valueExists(gstr("UplinkAddressHex")))
            << "the port dialog stored its base";

        // Confirmed: the port dialog opened the port; the settings and picture 0 follow.
        answerPortDialog([](gdialog& port) { port.runCommand(1); }, &runs);
        qobject_cast<QCheckBox*>(d.item(idUse))->click();
        EXPECT_EQ(2, runs);
        EXPECT_TRUE(taken->isRunning());
        EXPECT_TRUE(d.isChecked(idUse));
        EXPECT_TRUE(labelsEnabled(d, true));
        // Nothing was stored for this port, so the port dialog confirmed its fallback values. The
        // address is the character '0', 48 or 3 * 16, hence 30h.
        EXPECT_EQ((std::vector<std::string>{"19200", "8", "aucune", "1", "aucun", "30h (48)", "Aucune"}), values(d));
        EXPECT_GT(pictureColour(d, taken, uplinkGreen), 0);

        // Stopped: the station's port is grey with picture 1 again, and stored as closed.
        qobject_cast<QCheckBox*>(d.item(idUse))->click();
        EXPECT_EQ(2, runs) << "stopping asks nothing";
        EXPECT_FALSE(taken->isRunning());
        EXPECT_FALSE(d.isChecked(idUse));
        EXPECT_TRUE(labelsEnabled(d, false));
        EXPECT_EQ(0, pictureColour(d, taken, uplinkGreen));
        EXPECT_GT(pictureColour(d, taken, stationGrey), 0);
        EXPECT_TRUE(CImageListBox::greyed(*taken));
        gbusPortSettings s;
        EXPECT_EQ(0, readBusPortSettings(taken->name, s, false)) << "\"Open\" 0";
        // Must happen before the lambda returns, because the installed hook points to its local
        // `runs`.
        gdialog::setModalHook(outer);
    });
}

TEST_F(uplinkDialog, AClickOnAPortChangedMeanwhileOnlyShowsItAgain)
{
    ASSERT_TRUE(up && taken);
    CUplinkDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        select(d, up);
        ASSERT_FALSE(d.isChecked(idUse));
        // Opened behind the dialog's back: the box is still unchecked while the port already runs.
        // The click could be taken as a start or as a stop, and the checks below rule out both.
        ASSERT_EQ(1, up->open(gbusPortSettings(), 0));
        int runs = 0;
        gdialog::modalHook outer = answerPortDialog(nullptr, &runs);
        qobject_cast<QCheckBox*>(d.item(idUse))->click();
        EXPECT_EQ(0, runs) << "no port dialog";
        EXPECT_TRUE(up->isRunning()) << "not stopped either";
        EXPECT_TRUE(d.isChecked(idUse));
        EXPECT_EQ("19200", values(d)[0]);
        gdialog::setModalHook(outer);
    });
}

TEST_F(uplinkDialog, TheMainWindowsCommandNeedsTheLevelAndASerialPort)
{
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    // Only the address of the local vector is handed over, so the override is withdrawn at the
    // end, before the vector goes.
    setScreensOverride(&screens);
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    struct row {
        int32_t level;
        bool ports;
        bool enabled;
    } rows[] = {
        {userLevelAdministrator, true, true},
        {userLevelSupervisor, true, true}, // run, it says which level it needs
        {userLevelAdministrator, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.level);
        // The ports stay closed for the rest of the loop, so a row without ports has to come last.
        if (!r.ports)
            closeAllBusPorts();
        localSecurityLevels().userLevel = r.level;
        EXPECT_EQ(r.enabled, frame->queryCommand(idUplinkCommand).enabled);
    }
    // The last row closed the ports, and the command needs one to be enabled. `up` and `taken` are
    // not looked up again and must not be used from here on.
    setUpBusPorts();
    localSecurityLevels().userLevel = userLevelAdministrator;
    std::string caption;
    // The hook reads the title while the dialog is up, then ends it; otherwise runCommand() below
    // would wait in the modal dialog.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        caption = d.qwidget()->windowTitle().toStdString();
        d.runCommand(1);
    });
    EXPECT_TRUE(frame->runCommand(idUplinkCommand));
    gdialog::setModalHook(previous);
    EXPECT_EQ("Communication montante", caption);

    // The window goes and pending events are handled while the screen override is still in place.
    // The level is reset last, since it is shared state that later tests would inherit.
    frame.reset();
    QCoreApplication::processEvents();
    setScreensOverride(nullptr);
    localSecurityLevels().userLevel = userLevelNone;
}
