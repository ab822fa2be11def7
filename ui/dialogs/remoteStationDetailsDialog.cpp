/*
 * Polls the link status of one station and turns it into an arrow in the list, a line of text and
 * a progress bar. Each timer tick takes one snapshot, compares it with the last one shown and
 * leaves the controls alone when nothing relevant differs. The texts must be loaded before the
 * first refresh, because setStateText picks from them by index. With no station to watch, the list
 * stays empty and refresh does nothing.
 */
#include "ui/dialogs/remoteStationDetailsDialog.h"

#include <algorithm>

#include "resources/dialogs.h"
#include "ui/controls/computerListBox.h"

namespace {
constexpr int textConnecting = 32886;
constexpr int textTransfer = 32888;
constexpr int textLinked = 32890;
constexpr int textObjectsReceived = 32813;

// The station's size is not known while it gave none yet: 0, or the -1 of a computer that
// sends no count before its first object came (a new station starts at -1 too).
bool countKnown(const glinkProgress& status)
{
    // A total of -1 with 0 received is still unknown, but -1 with 3 received counts as a transfer
    // under way. A total of 0 is unknown whatever was received.
    return status.totalItems > 0 || (status.totalItems < 0 && status.receivedItems > 0);
}
}

CRemoteStationDetailsDialog::CRemoteStationDetailsDialog(gremoteStation* watched, gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(iddRemoteStationDetails), parent), station(watched)
{}

CRemoteStationDetailsDialog::~CRemoteStationDetailsDialog() = default;

bool CRemoteStationDetailsDialog::OnInitDialog()
{
    // The template's own text is read first, since the state line is overwritten later and this
    // text must come back when the link ends.
    texts[stateNotLinked] = itemText(idStateText);
    texts[stateConnecting] = gstr::loaded(textConnecting);
    texts[stateTransfer] = gstr::loaded(textTransfer);
    texts[stateLinked] = gstr::loaded(textLinked);

    list = new CComputerListBox;
    if (replaceItem(idComputers, list)) {
        // The list only shows; the arrow and the colours say everything.
        list->setSelectionMode(QAbstractItemView::NoSelection);
        if (station.isRemote())
            list->fill(*station.station);
    } else {
        delete list;
        list = nullptr;
    }
    bar.subclassDlgItem(idProgress, *this);
    bar.setText(textObjectsReceived);

    // The first look is taken at once, so the dialog does not open with a state that is one
    // interval old.
    refresh();
    setTimer(refreshTimer, refreshInterval);
    return true;
}

void CRemoteStationDetailsDialog::OnTimer(uint32_t timerId)
{
    if (timerId == refreshTimer)
        refresh();
    else
        gdialog::OnTimer(timerId);
}

bool CRemoteStationDetailsDialog::statusChanged(const glinkProgress& shown, const glinkProgress& now)
{
    // The order of these tests matters. While linked, only the computer linked to is compared, so
    // a growing item count returns false. A link just lost is a change whatever the other fields
    // say, and with nothing tried before or now the counts are ignored.
    if (now.connectedIndex != -1)
        return now.connectedIndex != shown.connectedIndex;
    if (shown.connectedIndex != -1)
        return true;
    if (now.tryIndex == -1 && shown.tryIndex == -1)
        return false;
    return now.tryIndex != shown.tryIndex || now.totalItems != shown.totalItems || now.receivedItems != shown.receivedItems;
}

void CRemoteStationDetailsDialog::refresh()
{
    if (!station.isRemote())
        return;
    const glinkProgress now = gremoteStationView(*station.station).linkProgress();
    if (!statusChanged(last, now))
        return;

    const bool connected = now.connectedIndex != -1;
    // The index is that of the linked computer or, without a link, of the one being tried; the
    // second argument tells the two apart.
    if (list)
        list->setState(connected ? now.connectedIndex : now.tryIndex, connected ? 1 : 0);
    // No computer being tried means a settled state, linked or not, and the bar is hidden.
    if (now.tryIndex == -1) {
        setStateText(connected ? stateLinked : stateNotLinked, false);
    } else if (!countKnown(now)) {
        bar.setPosAndRange(0, connectingRange);
        setStateText(stateConnecting, true);
    } else {
        // Without a count the bar shows how many came.
        const uint32_t expected = static_cast<uint32_t>(std::max<int32_t>(now.totalItems, 0));
        // Negative values are raised to 0 before the cast, as -1 would become 4294967295. With 50
        // of 200 received the bar gets 50 and 200; with a total of -1 and 3 received it gets 3 and
        // 0.
        bar.setPosAndRange(static_cast<uint32_t>(std::max<int32_t>(now.receivedItems, 0)), expected);
        setStateText(stateTransfer, true);
    }
    // The snapshot that was compared and shown is kept, not a fresh reading, so a change made
    // meanwhile is found at the next tick.
    last = now;
}

void CRemoteStationDetailsDialog::setStateText(int32_t index, bool showProgress)
{
    if (showProgress != progressVisible) {
        showItem(idProgress, showProgress);
        progressVisible = showProgress;
    }
    // The index is checked against the four texts before it is used, and an unchanged one does not
    // rewrite the line.
    if (index != textIndex && index >= 0 && index < static_cast<int32_t>(texts.size())) {
        setItemText(idStateText, texts[static_cast<size_t>(index)]);
        textIndex = index;
    }
}
