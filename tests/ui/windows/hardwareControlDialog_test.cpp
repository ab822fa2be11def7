// The hardware control dialog on a running station: its ports and their devices in chain
// order, the requests its checks queue (last entry first), a port without devices, and the
// port change with checks not applied.
#include <string>
#include <vector>

#include <QListWidget>

#include "drivers/gdevice.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "ui/controls/widthListBox.h"
#include "ui/windows/hardwareControlDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
constexpr uint32_t idPorts = 1073, idDevices = 1185;

// The order of declaration differs from the orders checked. LIGNE_B comes first, but its title
// sorts after "Autre ligne", which puts it on row 1; POMPE is the first driver, but VANNE is the
// first device on the port. With /dev/null as the path, no serial line is needed.
const char hardwareStation[] =
    "DRIVER POMPE\n    TITLE \"Pompe\"\nEND\n"
    "DRIVER VANNE\n    TITLE \"Vanne\"\nEND\n"
    "PORT LIGNE_B\n    TITLE \"Ligne B\"\n    DEVICE_PATH \"/dev/null\"\n    SETTINGS 9600,8,NONE,1\n"
    "    LINE_TERM CR\n    DEVICE VANNE\n    END\n    DEVICE POMPE\n    END\nEND\n"
    "PORT AUTRE\n    TITLE \"Autre ligne\"\n    DEVICE_PATH \"/dev/null\"\n    SETTINGS 9600,8,NONE,1\n"
    "    LINE_TERM CR\nEND\n";

struct hardwareControlDialog : registerDialogFixture {
    // Looks in the station's own port table, not in the dialog, so a test sees what the requests
    // really changed. An unknown name records a failure and yields the first device, which
    // requires LIGNE_B to be open with at least one.
    static gdevice& device(const char* name)
    {
        jserialPort* port = gportTable.findElement(gstr("LIGNE_B"));
        for (gdevice* d : port->deviceList)
            if (d->name == gstr(name))
                return *d;
        ADD_FAILURE() << name;
        return *port->deviceList.front();
    }
    static QListWidget* ports(gdialog& d) { return qobject_cast<QListWidget*>(d.item(idPorts)); }
    // Puts check mark and name in one string, such as "[x] Vanne", so that a single comparison
    // covers order, names and states.
    static std::vector<std::string> devicesShown(CHardwareControlDialog& d)
    {
        std::vector<std::string> shown;
        for (int i = 0; i < d.deviceList()->entryCount(); ++i)
            shown.push_back(std::string(d.deviceList()->isChecked(i) ? "[x] " : "[ ] ") + d.deviceList()->entryText(i).c_str());
        return shown;
    }
};
}

TEST_F(hardwareControlDialog, AppliedChecksAreQueuedLastEntryFirst)
{
    open(hardwareStation);
    CHardwareControlDialog dialog;
    // Marks where the journal stands, so that lines written while the station opened are left out
    // of the search below.
    const size_t before = journal.lines().size();
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  ASSERT_EQ(2, ports(d)->count());
                  EXPECT_EQ("Autre ligne", ports(d)->item(0)->text().toStdString()) << "sorted by title";
                  EXPECT_EQ(0, ports(d)->currentRow());
                  EXPECT_EQ(0, dialog.deviceList()->entryCount()) << "a port without devices";
                  // Apply on the port without devices must queue nothing; the exact list of
                  // journal lines at the end would show an extra change.
                  d.runCommand(idApply);
                  ports(d)->setCurrentRow(1);
                  EXPECT_EQ((std::vector<std::string>{"[x] Vanne", "[x] Pompe"}), devicesShown(dialog))
                      << "chain order, by the names the journal gives";
                  EXPECT_FALSE(enabled(d, idApply));
                  // Unchecks Vanne, then Pompe. The journal must name them the other way round, so
                  // the order comes from the dialog's queueing and not from the order of the
                  // clicks.
                  dialog.deviceList()->setCurrentRow(0);
                  dialog.deviceList()->setFocus();
                  QTest::keyClick(dialog.deviceList(), Qt::Key_Space);
                  dialog.deviceList()->setCurrentRow(1);
                  QTest::keyClick(dialog.deviceList(), Qt::Key_Space);
                  EXPECT_TRUE(dialog.isModified());
                  EXPECT_TRUE(enabled(d, idApply));
                  EXPECT_TRUE(enabled(d, idRevert));
                  savePicture(d, "morvik-hardware-control.png");
                  // Command 1 applies the pending checks as it closes the dialog; Apply was not
                  // pressed for this port.
                  d.runCommand(1);
              }));
    // The dialog only queues its changes, so the devices' flags and the journal are read after the
    // queue has run.
    drainRequests();
    EXPECT_EQ(0, device("VANNE").enabled);
    EXPECT_EQ(0, device("POMPE").enabled);
    std::vector<std::string> changes;
    const std::vector<std::string> lines = journal.lines();
    // "sactiv" is the plain ASCII part of "désactivé" and does not occur in "activé". What follows
    // " - " is kept, which drops the start of the line; the 3 is that separator's length.
    for (size_t i = before; i < lines.size(); ++i)
        if (lines[i].find("sactiv") != std::string::npos)
            changes.push_back(lines[i].substr(lines[i].find(" - ") + 3));
    const std::vector<std::string> expected{"Contr\xc3\xb4le de Pompe sur Ligne B d\xc3\xa9sactiv\xc3\xa9",
                                            "Contr\xc3\xb4le de Vanne sur Ligne B d\xc3\xa9sactiv\xc3\xa9"};
    EXPECT_EQ(expected, changes) << "the last entry first, and nothing for the port without devices";
}

TEST_F(hardwareControlDialog, NoOnAPortChangeDiscardsTheChecksAndRevertRestoresThem)
{
    open(hardwareStation);
    CHardwareControlDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        ports(d)->setCurrentRow(1);
        CWidthListBox& devices = *dialog.deviceList();
        devices.setFocus();
        devices.setCurrentRow(1);
        QTest::keyClick(&devices, Qt::Key_Space);
        d.runCommand(idRevert);
        EXPECT_EQ((std::vector<std::string>{"[x] Vanne", "[x] Pompe"}), devicesShown(dialog));
        EXPECT_FALSE(dialog.isModified());
        EXPECT_FALSE(enabled(d, idRevert));
        // Unchecks Pompe again after the revert, so that leaving the port has a change to ask
        // about.
        QTest::keyClick(&devices, Qt::Key_Space);
        // Scripted before the row changes, because the question is asked inside setCurrentRow.
        answers.answer(messageAnswer::cancel);
        ports(d)->setCurrentRow(0);
        EXPECT_EQ(1, ports(d)->currentRow()) << "Cancel stays";
        EXPECT_EQ((std::vector<std::string>{"[x] Vanne", "[ ] Pompe"}), devicesShown(dialog));
        answers.answer(messageAnswer::no);
        ports(d)->setCurrentRow(0);
        EXPECT_EQ(0, ports(d)->currentRow());
        EXPECT_FALSE(dialog.isModified());
        // Coming back fills the list from the devices. Nothing was applied, so Pompe is checked
        // again.
        ports(d)->setCurrentRow(1);
        EXPECT_EQ((std::vector<std::string>{"[x] Vanne", "[x] Pompe"}), devicesShown(dialog)) << "the devices' real states";
        d.runCommand(2);
    });
    // One question for Cancel and one for No: the return to Ligne B asked nothing, since no change
    // was pending.
    ASSERT_EQ(2u, answers.questions().size());
    // Compared in Latin-1, where à is the single byte \xe0 and the no-break space \xa0, whereas
    // the journal lines above are compared in UTF-8.
    EXPECT_EQ("Appliquer les modifications \xe0 Ligne B\xa0?", answers.questions()[0].text);
    // Runs whatever is queued first, so that a change queued in spite of the No would show in the
    // flag.
    drainRequests();
    EXPECT_EQ(1, device("POMPE").enabled);
}

TEST_F(hardwareControlDialog, YesOnAPortChangeAppliesAndTheStationsCloseEndsTheDialog)
{
    open(hardwareStation);
    CHardwareControlDialog dialog;
    // The hook issues no closing command; the result 2 comes from the station's close ending the
    // dialog.
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  ports(d)->setCurrentRow(1);
                  dialog.deviceList()->setFocus();
                  dialog.deviceList()->setCurrentRow(0);
                  QTest::keyClick(dialog.deviceList(), Qt::Key_Space);
                  answers.answer(messageAnswer::yes);
                  ports(d)->setCurrentRow(0);
                  drainRequests();
                  EXPECT_EQ(0, device("VANNE").enabled);
                  // Returns to the port with devices so that the list is filled when the station
                  // closes; on the empty port the last check would hold anyway.
                  ports(d)->setCurrentRow(1);
                  closeStation();
                  EXPECT_TRUE(d.ended());
                  EXPECT_EQ(0, dialog.deviceList()->entryCount()) << "no device pointer left";
              }));
}

TEST_F(hardwareControlDialog, AStationWithoutPortsDimsTheDeviceList)
{
    // A station with just a register: there is no port to select, so the device list has nothing
    // to show and must be disabled.
    open("BISTATE_REG R\nEND\n");
    CHardwareControlDialog dialog;
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  EXPECT_EQ(0, ports(d)->count());
                  EXPECT_FALSE(dialog.deviceList()->isEnabled());
                  EXPECT_FALSE(enabled(d, 1187));
                  d.runCommand(1);
              }));
}
