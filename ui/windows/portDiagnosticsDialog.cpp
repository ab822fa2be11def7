/*
 * Lists the station's serial ports and lets a maintainer watch one, pause it, close it or open
 * further windows on it. Choosing a row sends control to selectPort, which releases the previous
 * port, shows the new one's settings and fills the command list; a timer then keeps the status and
 * buttons current through refresh. Progress messages come in through forwardProgress and change
 * the command list if they concern the chosen port. The member port is shared by these paths and
 * may be null, so releasePort must run before it is replaced or cleared.
 */
#include "ui/windows/portDiagnosticsDialog.h"

#include "base/jhash.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "ui/qt/fieldcontrols.h"
#include "ui/qt/tabstrip.h"
#include "resources/dialogs.h"
#include "ui/controls/portListBox.h"
#include "ui/windows/portDiagnosticsThread.h"
#include "ui/windows/terminalDialog.h"

namespace {
// The texts have consecutive ids in code order, so status 3 loads string 57671. The count is the
// bound that codeText checks and must grow with the texts.
constexpr int textFirstStatus = 57668; // "Fermé" .. "Transmet une réplique", codes 0 to 10
constexpr int32_t statusCount = 11;
constexpr int textFirstParity = 57744; // "aucune", "paire", "impaire"
constexpr int32_t parityCount = 3;
constexpr int textFirstFlowControl = 57740; // "aucun", "RTS/CTS", "XON/XOFF", "DTR/DSR"
constexpr int32_t flowControlCount = 4;

const char suspendText[] = "Inter&rompre";
const char resumeText[] = "&Reprendre";
const char closeText[] = "Fermer p&ort";
const char openText[] = "&Ouvrir port";

// In the order of the sequences' numbers.
const char* const sequenceTabTexts[] = {"Séquence d'invitation à émettre", "Première initialisation", "Réinitialisation"};

// Set when the window initialises. It is cleared only by the dialog it points to, so the end of
// another dialog leaves it alone.
CPortDiagnosticsDialog* shownDialog = nullptr;

gstr unsignedText(uint32_t n)
{
    gstr text("");
    text.appendUnsigned(n);
    return text;
}

// The table's text for a code, or the code itself when the table has none for it.
gstr codeText(int firstId, int32_t count, int32_t code)
{
    // With the parity table, code 1 loads string 57745, while code 3 or -1 falls outside it and
    // appears as the bare number.
    if (code >= 0 && code < count)
        return gstr::loaded(firstId + code);
    gstr text("");
    text.appendInteger(code);
    return text;
}
}

CPortDiagnosticsDialog::CPortDiagnosticsDialog(gwindow* parent)
    : CRegisterDialog(dialogTemplateOrEmpty(iddPortDiagnostics), parent ? parent : applicationMainWindow())
{
    // The terminal and the capture window it opens are used while it stays open.
    blockParentOnly();
    onCommand(idClosePort, [this] { closeOrReopen(); });
    onCommand(idSuspend, [this] { suspendOrResume(); });
    onCommand(idCapture, [this] { openCapture(); });
    onCommand(idTerminal, [this] { openTerminal(); });
}

// Repeats the clearing done in OnDestroy, so shown() cannot return an object that ended without
// passing through there.
CPortDiagnosticsDialog::~CPortDiagnosticsDialog()
{
    if (shownDialog == this)
        shownDialog = nullptr;
}

CPortDiagnosticsDialog* CPortDiagnosticsDialog::shown() { return shownDialog; }

bool CPortDiagnosticsDialog::forwardProgress(const gwindowMessage& message)
{
    if (message.message != portRequestStarted && message.message != portRequestEnded)
        return false;
    // The cast gives null for an absent payload or one of another type. Such a message is dropped
    // but still counts as handled, as it does when no dialog is shown.
    auto* progress = dynamic_cast<const gpayload<gportProgress>*>(message.payload.get());
    CPortDiagnosticsDialog* dialog = shown();
    if (!progress || !dialog)
        return true;
    // Compared, never followed: the port may be gone by the time its post is handled.
    const auto* port = reinterpret_cast<const jserialPort*>(message.wParam);
    const gportProgress& p = progress->value;
    if (message.message == portRequestStarted)
        dialog->showActiveCommand(port, p.position, p.sequence);
    else
        dialog->showCommandState(port, p.position, p.sequence, static_cast<int32_t>(p.result));
    return true;
}

bool CPortDiagnosticsDialog::OnInitRegisterDialog()
{
    shownDialog = this;
    tabs = new gtabStrip();
    // A control that could not be put in place still belongs to this code and is deleted here. The
    // later uses of tabs and commands test for null, so the dialog works without either.
    if (!replaceItem(idSequenceTabs, tabs)) {
        delete tabs;
        tabs = nullptr;
    } else {
        // The tab's index doubles as the sequence number given to refill, so the order of these
        // texts matters.
        for (const char* text : sequenceTabTexts)
            tabs->addTab(text);
        tabs->select(0);
    }
    auto* list = new CPortListBox();
    if (replaceItem(idCommandList, list))
        commands = list;
    else
        delete list;
    // The last argument of refill is false here because the port stays the same; the calls that
    // change the port pass true.
    if (tabs)
        tabs->onChange = [this](int32_t tab) {
            if (commands && port)
                commands->refill(port, tab, false);
        };

    if (!ports.subclassDlgItem(idPortList, *this))
        return true;
    QWidget* shownPorts = ports.list();
    jhashIterator it(gportTable);
    jhashKeyedObject* e = nullptr;
    while (it.get(e)) {
        // Each row carries its port's pointer as data, which selectPort casts back to the same
        // type.
        jserialPort* p = gportTable.elementOf(e);
        listAdd(shownPorts, p->displayName(), p);
    }
    if (listCount(shownPorts) > 0) {
        listSetCurrent(shownPorts, 0);
        enableItem(idSuspend, true);
        enableItem(idClosePort, true);
        enableItem(idCapture, true);
        // Comes after the tabs and the command list are in place, because selectPort fills them.
        selectPort();
    }
    setTimer(refreshTimer, refreshInterval);
    refreshing = true;
    ports.updateHorizontalExtent();
    return true;
}

bool CPortDiagnosticsDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idPortList && code == notifySelectionChanged) {
        selectPort();
        return true;
    }
    return CRegisterDialog::OnControlNotify(controlId, code);
}

void CPortDiagnosticsDialog::selectPort()
{
    QWidget* shownPorts = ports.list();
    const int32_t current = shownPorts ? listCurrent(shownPorts) : -1;
    // Once the station has closed, the pointers kept in the rows must no longer be followed.
    if (stationClosed() || current < 0)
        return;
    auto* chosen = static_cast<jserialPort*>(listData(shownPorts, current));
    // Choosing the same row again must stop here, or releasePort would resume and reopen a port
    // that the user had just suspended or closed.
    if (chosen == port)
        return;
    // releasePort acts on the member, so it has to run before the new port is stored.
    if (port)
        releasePort();
    port = chosen;

    setItemText(idDevicePath, port->devicePath.isNull() ? gstr("") : port->devicePath);
    setItemText(idBaudRate, unsignedText(port->baudRate));
    setItemText(idFlowControl, codeText(textFirstFlowControl, flowControlCount, port->flowControl));
    setItemText(idDataBits, unsignedText(static_cast<uint32_t>(port->dataBits)));
    setItemText(idParity, codeText(textFirstParity, parityCount, port->parity));
    setItemText(idStopBits, unsignedText(static_cast<uint32_t>(port->stopBits)));

    // Written without comparing, since shownSuspended and closedByDialog still describe the
    // previous port.
    showSuspended(port->suspended.load() != 0);
    closedByDialog = false;
    setItemText(idClosePort, gstr(closeText));
    enableItem(idTerminal, port->isDeviceOpen());

    int32_t tab = 0;
    if (tabs) {
        // A port that only listens sends no initialisation of its own worth showing apart.
        const bool listening = port->waitForDataMode == gyesNo::yes;
        if (listening)
            tabs->select(0);
        tabs->setEnabled(!listening);
        // Read after the forced selection, so a listening port gets sequence 0 whatever tab was
        // chosen before.
        tab = tabs->selectedTab();
    }
    if (commands)
        commands->refill(port, tab, true);
    refresh();
}

// The caller must have checked that port is not null. The close request is withdrawn before the
// abort, so the flag is already clear when the port is interrupted.
void CPortDiagnosticsDialog::releasePort()
{
    if (!port->windowLink.isBound())
        port->resume(false);
    port->setCloseRequested(false);
    port->abort(0);
}

void CPortDiagnosticsDialog::refresh()
{
    if (!port)
        return;
    const int32_t status = port->currentStatus();
    // shownStatus carries over from one port to the next; an equal code has the same text, so
    // skipping the write stays right.
    if (status != shownStatus) {
        shownStatus = status;
        setItemText(idStatus, codeText(textFirstStatus, statusCount, status));
    }
    // Picks up a suspension changed by something other than this dialog's button.
    const bool suspended = port->suspended.load() != 0;
    if (suspended != shownSuspended)
        showSuspended(suspended);
    enableItem(idTerminal, !closedByDialog && port->isDeviceOpen());
}

void CPortDiagnosticsDialog::OnTimer(uint32_t timerId)
{
    if (timerId == refreshTimer)
        refresh();
    else
        CRegisterDialog::OnTimer(timerId);
}

// Sets the remembered state and the caption together, because suspendOrResume decides from the
// remembered state and so does what the button says.
void CPortDiagnosticsDialog::showSuspended(bool suspended)
{
    shownSuspended = suspended;
    setItemText(idSuspend, gstr(suspended ? resumeText : suspendText));
}

void CPortDiagnosticsDialog::closeOrReopen()
{
    if (!port)
        return;
    if (closedByDialog) {
        port->setCloseRequested(false);
        port->abort(0);
        closedByDialog = false;
        setItemText(idClosePort, gstr(closeText));
    } else {
        // The flag is set before the abort, as on reopening. The terminal button goes off at once
        // here, but after reopening it waits for refresh to find the device open.
        port->setCloseRequested(true);
        port->abort(0);
        closedByDialog = true;
        setItemText(idClosePort, gstr(openText));
        enableItem(idTerminal, false);
    }
}

void CPortDiagnosticsDialog::suspendOrResume()
{
    if (!port)
        return;
    if (shownSuspended) {
        port->resume(false);
        showSuspended(false);
    } else {
        port->suspend();
        showSuspended(true);
    }
}

void CPortDiagnosticsDialog::openCapture()
{
    if (port)
        CPortDiagnosticsThread::open(*port);
}

void CPortDiagnosticsDialog::openTerminal()
{
    // Tested again because the button may lag behind the device by up to one 200 ms tick.
    if (!port || closedByDialog || !port->isDeviceOpen())
        return;
    if (CTerminalThread::start(*port, handle()))
        threadStarted(threadUse::terminal, port->name);
    else
        journalRefusedThread(threadUse::terminal, port->name);
}

void CPortDiagnosticsDialog::showActiveCommand(const jserialPort* notified, int32_t position, int32_t sequence)
{
    // Without the null test, a null notification would match when no port is chosen.
    if (notified && notified == port && commands)
        commands->setActiveItem(position, sequence);
}

void CPortDiagnosticsDialog::showCommandState(const jserialPort* notified, int32_t position, int32_t sequence, int32_t state)
{
    if (notified && notified == port && commands)
        commands->setItemState(position, sequence, state);
}

void CPortDiagnosticsDialog::OnStationClosing()
{
    // The ports are still there: the close ends the dialogs before it stops them.
    if (port)
        releasePort();
    // From here the button handlers and refresh do nothing, and a later OnDestroy does not release
    // the port a second time.
    port = nullptr;
    stopRefreshing();
    if (commands)
        commands->refill(nullptr, 0, true);
    setSelectedPort(nullptr);
}

void CPortDiagnosticsDialog::stopRefreshing()
{
    if (refreshing)
        killTimer(refreshTimer);
    refreshing = false;
}

void CPortDiagnosticsDialog::OnDestroy()
{
    // The window's timers go with it.
    refreshing = false;
    if (port)
        releasePort();
    port = nullptr;
    setSelectedPort(nullptr);
    // The window deletes these two controls, so the pointers are dropped without a delete.
    commands = nullptr;
    tabs = nullptr;
    if (shownDialog == this)
        shownDialog = nullptr;
    CRegisterDialog::OnDestroy();
}
