/*
 * Manages the remote stations through a list whose selection decides what each button does and
 * whether it is enabled. Selection changes update all the buttons, while a timer updates only the
 * disconnect button, because a link can change with no action by the operator. The actions go
 * through the list by index, and selectedStation filters out the local station before any of them
 * runs. If the list cannot be made, the dialog still opens, but without callbacks or a timer.
 */
#include "ui/dialogs/remoteStationsDialog.h"

#include "base/gwindowMessages.h"
#include "definition/gsignOnState.h"
#include "network/gremoteStationView.h"
#include "resources/dialogs.h"
#include "ui/controls/connectionListBox.h"
#include "ui/dialogs/remoteStationDetailsDialog.h"
#include "ui/windows/networkWindow.h"

namespace {
constexpr uint32_t buttonTimer = timerStationsButtons;
}

CRemoteStationsDialog::CRemoteStationsDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddRemoteStations), parent) {}

CRemoteStationsDialog::~CRemoteStationsDialog() = default;

bool CRemoteStationsDialog::OnInitDialog()
{
    list = new CConnectionListBox;
    if (!replaceItem(idConnections, list)) {
        delete list;
        list = nullptr;
        return true;
    }
    list->fill();
    list->watchChangeCount(listRedrawMs);
    // The first station is selected before the callback is set, so the buttons are brought in line
    // by the explicit updateButtons call below.
    if (list->entryCount() > 0)
        list->selectEntry(0);
    list->onSelectionChanged([this] { updateButtons(); });
    // A double click on a station shows its details, as the button does.
    list->onDoubleClick([this](int index) {
        // A double click takes the same way as a control notification, so OnControlNotify alone
        // decides what it does.
        if (index >= 0)
            OnControlNotify(idConnections, notifyDoubleClicked);
    });
    updateButtons();
    setTimer(buttonTimer, buttonTimerMs);
    return true;
}

gremoteStation* CRemoteStationsDialog::selectedStation() const
{
    if (!list)
        return nullptr;
    gremoteStation* station = list->stationAt(list->selectedEntry());
    // The local station counts as no selection, which disables the buttons and makes the actions
    // return early.
    return station == localStation ? nullptr : station;
}

void CRemoteStationsDialog::updateDisconnectButton()
{
    // Linked, or still trying its computers: the operator may stop either.
    const gremoteStation* station = selectedStation();
    if (!station) {
        enableItem(idDisconnect, false);
        return;
    }
    const gremoteStationView view(*station);
    // An index of -1 means none: no link but a try at index 0 still gives true. A station already
    // set to stay disconnected keeps the button off even so.
    const bool current = view.connectedEntry() != -1 || view.tryEntry() != -1;
    enableItem(idDisconnect, current && !view.staysDisconnected());
}

void CRemoteStationsDialog::updateButtons()
{
    const gremoteStation* station = selectedStation();
    updateDisconnectButton();
    enableItem(idReconnect, station != nullptr);
    // Removal also needs a signed-on level that reaches the station's own, unlike reconnecting and
    // details, which need only a selection.
    enableItem(idRemove, station && localSecurityLevels().reaches(gremoteStationView(*station).disconnectLevel()));
    enableItem(idDetails, station != nullptr);
}

void CRemoteStationsDialog::OnTimer(uint32_t timerId)
{
    if (timerId == buttonTimer)
        updateDisconnectButton();
    else
        gdialog::OnTimer(timerId);
}

void CRemoteStationsDialog::disconnectSelected()
{
    if (!list || !selectedStation())
        return;
    list->applyToItem(list->selectedEntry(), false);
    // The button changes at once instead of waiting up to 100 ms for the timer, which then sets it
    // again from the link's real state.
    enableItem(idDisconnect, false);
}

void CRemoteStationsDialog::reconnectSelected()
{
    if (!list || !selectedStation())
        return;
    list->applyToItem(list->selectedEntry(), true);
    // Set ahead of the link's first try; the next tick corrects it if the link is not trying yet.
    enableItem(idDisconnect, true);
}

void CRemoteStationsDialog::showDetails()
{
    gremoteStation* station = selectedStation();
    if (!station)
        return;
    // The details dialog runs modally inside this call and keeps its own reference to the station.
    CRemoteStationDetailsDialog details(station, this);
    details.doModal();
}

void CRemoteStationsDialog::removeSelected()
{
    if (!list || !selectedStation())
        return;
    // The position is kept because the removal changes the list and its selection is set anew
    // below.
    const int at = list->selectedEntry();
    list->removeItem(at);
    refreshNetworkWindow();
    // An empty list must leave here, since the selection below would otherwise be given -1.
    if (list->entryCount() == 0) {
        endDialog(1);
        return;
    }
    // The station that moved up into the gap is selected, or the new last one: removing index 2 of
    // three leaves two, and min(2, 1) selects 1.
    list->selectEntry(std::min(at, list->entryCount() - 1));
    updateButtons();
}

bool CRemoteStationsDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (code == notifyClicked) {
        switch (controlId) {
        case idDisconnect: disconnectSelected(); return true;
        case idReconnect: reconnectSelected(); return true;
        case idRemove: removeSelected(); return true;
        case idDetails: showDetails(); return true;
        default: break;
        }
    }
    // Every other notification from the list ends here as handled; the selection reaches
    // updateButtons through its own callback.
    if (controlId == idConnections) {
        if (code == notifyDoubleClicked)
            showDetails();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}
