/*
 * Shows the computer's serial ports and starts or stops the uplink on the selected one. A change
 * of selection and a click on the check box both end in showPortSettings(), which reads the port
 * afresh and remembers in shownUsed what the box displayed. toggleUplinkPort() compares that
 * memory with the port's present state before it acts. The free function at the end ties the
 * dialog to the main window's command.
 */
#include "ui/dialogs/uplinkDialog.h"

#include <cstdio>

#include "definition/gsignOnState.h"
#include "drivers/gqlbusPort.h"
#include "drivers/gqlbusPorts.h"
#include "ui/qt/waitcursor.h"
#include "ui/qt/window.h"
#include "resources/dialogs.h"
#include "ui/controls/imageListBox.h"
#include "ui/dialogs/uplinkPortDialog.h"
#include "ui/windows/levelGate.h"

namespace {
constexpr uint32_t idPorts = 1073;
constexpr uint32_t idUse = 1186;
constexpr uint32_t idRate = 1159;
constexpr uint32_t idDataBits = 1161;
constexpr uint32_t idParity = 1162;
constexpr uint32_t idStopBits = 1163;
constexpr uint32_t idFlow = 1160;
constexpr uint32_t idAddress = 1164;
constexpr uint32_t idLevel = 1165;
constexpr uint32_t settingIds[] = {1334,   1335,       1336,     1337,       1338,   1339,      1340,
                                   idRate, idDataBits, idParity, idStopBits, idFlow, idAddress, idLevel};
// These are emptied for an unused port; settingIds also holds ids that are only enabled and
// disabled with them.
constexpr uint32_t valueIds[] = {idRate, idDataBits, idParity, idStopBits, idFlow, idAddress, idLevel};
constexpr int textAddress = 158;       // "%02Xh (%d)"
constexpr int textFirstFlow = 57740;   // "aucun", "RTS/CTS", "XON/XOFF", "DTR/DSR"
constexpr int textFirstParity = 57744; // "aucune", "paire", "impaire"
constexpr int textLevels = 57752;      // + the level, 1 "Aucune" to 4 "Administrateur"

gstr number(int32_t n)
{
    // Ten digits at most and the closing zero fit; a negative value shows as its unsigned number,
    // -1 as 4294967295.
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(n));
    return gstr(text);
}

// A code's text of a list of texts, none for a code outside it.
gstr listed(int first, int32_t code, int32_t count) { return code >= 0 && code < count ? gstr::loaded(first + code) : gstr(""); }
}

CUplinkDialog::CUplinkDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddUplink), parent) {}

CUplinkDialog::~CUplinkDialog() = default;

bool CUplinkDialog::OnInitDialog()
{
    // The template's list marks the place; the list that draws the ports' use takes it.
    if (QWidget* placeholder = item(idPorts)) {
        ports = new CImageListBox(placeholder->parentWidget());
        ports->setGeometry(placeholder->geometry());
        placeholder->hide();
        ports->show();
        // The ports are filled in before the handler is set, so the first display is made by the
        // call at the end.
        ports->fillPorts();
        ports->onSelectionChanged([this] { showPortSettings(); });
    }
    showPortSettings();
    return true;
}

gqlbusPort* CUplinkDialog::selectedPort() const { return ports ? ports->port(ports->selectedIndex()) : nullptr; }

void CUplinkDialog::enablePortSettings(bool enable)
{
    for (uint32_t id : settingIds)
        enableItem(id, enable);
}

void CUplinkDialog::showPortSettings()
{
    gqlbusPort* port = selectedPort();
    shownUsed = port && port->isRunning();
    checkItem(idUse, shownUsed);
    enablePortSettings(shownUsed);
    if (!shownUsed) {
        for (uint32_t id : valueIds)
            setItemText(id, gstr(""));
        return;
    }
    const gbusPortSettings s = port->settings();
    setItemText(idRate, number(s.baud));
    setItemText(idDataBits, number(s.dataBits));
    // Parity 1 loads text 57745, "paire"; a negative code, or one of 3 or more, leaves the field
    // empty.
    setItemText(idParity, listed(textFirstParity, s.parity, 3));
    setItemText(idStopBits, number(s.stopBits));
    setItemText(idFlow, listed(textFirstFlow, s.flow, 4));
    char address[32];
    // With the format "%02Xh (%d)", address 16 reads "10h (16)".
    std::snprintf(address, sizeof address, gstr::loaded(textAddress).c_str(), static_cast<unsigned>(s.address),
                  static_cast<int>(s.address));
    setItemText(idAddress, gstr(address));
    // Levels count from 1: 4 gives index 3 and text 57752 + 1 + 3 = 57756, while 0 gives index -1
    // and an empty field.
    setItemText(idLevel, listed(textLevels + 1, s.userLevel - 1, 4));
}

void CUplinkDialog::toggleUplinkPort()
{
    gqlbusPort* port = selectedPort();
    if (!port)
        return;
    // Another path changed the port since it was shown: the click answers what is no more.
    if (port->isRunning() == shownUsed) {
        if (shownUsed) {
            gwaitCursor busy;
            port->close();
        } else {
            CUplinkPortDialog configure(*port, this);
            configure.doModal();
        }
    }
    // The click may have changed the box itself, and the port dialog may have been cancelled, so
    // the box is set again from the port.
    showPortSettings();
    // The list draws each port's use, which may have changed too.
    if (ports)
        ports->viewport()->repaint();
}

bool CUplinkDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idUse && code == notifyClicked) {
        toggleUplinkPort();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void bindUplinkCommand(gcommandTarget& frame)
{
    frame.onCommand(idUplinkCommand, [] {
        CUplinkDialog dialog;
        dialog.doModal();
    });
    frame.onUpdate(idUplinkCommand,
                   [](gcommandUi& ui) { enableForAction(ui, !busPorts().empty(), localSecurityLevels(), actionUplinkPort); });
}
