/*
 * Fills one list with the ports of gportTable and shows the selected port's devices as check
 * boxes. selectPort moves the dialog to another port and keeps currentIndex and currentPort in
 * step with the device entries, whose data are gdevice pointers. A check sets the modified flag,
 * which selectPort consults before it replaces the entries. apply turns the checks into queued
 * requests, while revert reads the devices' enabled state back into them.
 */
#include "ui/windows/hardwareControlDialog.h"

#include "base/jhash.h"
#include "drivers/gdevice.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "ui/qt/fieldcontrols.h"
#include "resources/dialogs.h"
#include "ui/controls/widthListBox.h"
#include "ui/windows/applyChanges.h"

namespace {
constexpr uint32_t idPortList = 1073;
constexpr uint32_t idDeviceList = 1185;
constexpr uint32_t idDeviceLabel = 1187;
constexpr uint32_t idApply = 1078;
constexpr uint32_t idRevert = 1164;
}

CHardwareControlDialog::CHardwareControlDialog(gwindow* parent)
    : CRegisterDialog(dialogTemplateOrEmpty(iddHardwareControl), parent)
{
    onCommand(idApply, [this] {
        apply();
        setModified(false);
    });
    onCommand(idRevert, [this] { revert(); });
}

CHardwareControlDialog::~CHardwareControlDialog() = default;

bool CHardwareControlDialog::OnInitRegisterDialog()
{
    devices = CWidthListBox::inPlaceOf(item(idDeviceList));
    if (devices) {
        devices->onCheckChange = [this](int) {
            if (!modified)
                setModified(true);
        };
    }
    if (!ports.subclassDlgItem(idPortList, *this) || !devices)
        return true;
    QWidget* list = ports.list();
    jhashIterator it(gportTable);
    jhashKeyedObject* e = nullptr;
    while (it.get(e)) {
        jserialPort* port = gportTable.elementOf(e);
        listAdd(list, port->displayName(), port);
    }
    if (listCount(list) > 0) {
        // The first port is loaded by a direct call. currentIndex is still -1 here, so index 0
        // counts as a change of port.
        listSetCurrent(list, 0);
        selectPort();
    } else {
        devices->setEnabled(false);
        devices->setDimmed(true);
        enableItem(idDeviceLabel, false);
    }
    ports.updateHorizontalExtent();
    return true;
}

void CHardwareControlDialog::OnStationClosing()
{
    // The entries carry device pointers of the closing station, so they go together with
    // currentPort.
    if (devices)
        devices->removeAllEntries();
    currentPort = nullptr;
    currentIndex = -1;
    modified = false;
}

void CHardwareControlDialog::OnDestroy()
{
    // The window owns the list control, so the pointer is cleared before the base class runs;
    // apply, revert and selectPort then skip the device list.
    devices = nullptr;
    CRegisterDialog::OnDestroy();
}

bool CHardwareControlDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idPortList && code == notifySelectionChanged) {
        selectPort();
        return true;
    }
    return CRegisterDialog::OnControlNotify(controlId, code);
}

void CHardwareControlDialog::setModified(bool on)
{
    modified = on;
    enableItem(idApply, on);
    enableItem(idRevert, on);
}

void CHardwareControlDialog::selectPort()
{
    QWidget* list = ports.list();
    const int selected = listCurrent(list);
    // Selecting the port already shown must not rebuild the list, which would lose checks not yet
    // applied.
    if (stationClosed() || !devices || selected < 0 || selected == currentIndex)
        return;
    if (modified) {
        const auto applyChecks = [this] {
            apply();
            return true;
        };
        // currentIndex still names the port being left, so apply works on its entries; a false
        // result leaves them in place.
        if (!mayLeaveEntry(list, currentIndex, applyChecks, [this] { return stationClosed(); }))
            return;
        setModified(false);
    }
    currentIndex = selected;
    currentPort = static_cast<jserialPort*>(listData(list, selected));
    devices->setUpdatesEnabled(false);
    devices->removeAllEntries();
    // The chain's order, although the list sorts what it is given by addEntry.
    for (gdevice* device : currentPort->deviceList)
        devices->appendEntry(device->displayName(), device, device->enabled != 0);
    devices->updateHorizontalExtent();
    devices->setUpdatesEnabled(true);
}

void CHardwareControlDialog::apply()
{
    if (!devices)
        return;
    // With 3 entries this visits 2, 1, 0; with none the body does not run.
    for (int i = devices->entryCount(); i-- > 0;) {
        auto* device = static_cast<gdevice*>(devices->entryData(i));
        (new gdeviceEnableRequest(*device, devices->isChecked(i) ? 1 : 0, 1))->queue(grequestWait::senderGoesOn);
    }
}

void CHardwareControlDialog::revert()
{
    if (devices)
        for (int i = devices->entryCount(); i-- > 0;)
            devices->setChecked(i, static_cast<gdevice*>(devices->entryData(i))->enabled != 0);
    // Cleared after the checks are set, so a change reported by setChecked cannot leave the
    // buttons enabled.
    setModified(false);
}

void CHardwareControlDialog::OnOK()
{
    apply();
    endDialog(1);
}
