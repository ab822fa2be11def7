#include "ui/windows/terminalDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/gsync.h"
#include "drivers/jserialPort.h"
#include "network/goperatorJournal.h"
#include "network/gsignOn.h"
#include "platform/textcodec.h"
#include "platform/uithread.h"
#include "resources/dialogs.h"

namespace {
// The dialogs shown, for findFor; user-interface thread.
std::vector<CTerminalDialog*>& shownDialogs()
{
    static std::vector<CTerminalDialog*> dialogs;
    return dialogs;
}

enum : int {
    textPollingStoppedBy = 60306,
    textPollingStopped = 60307,
    textPollingResumedBy = 60308,
    textPollingResumed = 60309,
};

const gdialogTemplate& terminalTemplate()
{
    CTerminalWindow::registerClass();
    return dialogTemplateOrEmpty(iddTerminal);
}
}

std::atomic<int32_t> CTerminalThread::runningCount{0};

CTerminalDialog::CTerminalDialog(jserialPort& port, gwindow* openedFrom)
    : CRegisterDialog(terminalTemplate(), nullptr), port(port), terminal(port)
{
    // The main window's, it would be blocked with it by the port diagnostics dialog, and the
    // window manager would keep the keys from it.
    ownWindowAbove(openedFrom);
    shownDialogs().push_back(this);
}

CTerminalDialog::~CTerminalDialog()
{
    auto& dialogs = shownDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

CTerminalDialog* CTerminalDialog::findFor(const jserialPort& port)
{
    for (CTerminalDialog* d : shownDialogs())
        if (&d->port == &port && !d->finished)
            return d;
    return nullptr;
}

bool CTerminalDialog::OnInitRegisterDialog()
{
    terminal.subclassDlgItem(idTerminalWindow, *this);
    terminal.onDeviceLost = [this] { deviceLost(); };
    layout();
    gstr title("Terminal - ");
    title.append(port.displayName());
    title.append(" (");
    title.append(port.devicePath);
    title.append(")");
    setWindowText(title);
    checkItem(idTerminalEcho, true);
    terminal.setFocus();
    return true;
}

// The text window takes its ideal size; the dialog and the controls below make room for it.
void CTerminalDialog::layout()
{
    const gsize ideal = terminal.getIdealSize();
    const grect now = itemRect(idTerminalWindow);
    const int32_t dx = std::max(0, ideal.cx - now.width());
    const int32_t dy = std::max(0, ideal.cy - now.height());
    if (dx == 0 && dy == 0)
        return;
    const grect client = clientRect();
    resizeClient(client.width() + dx, client.height() + dy);
    moveItem(idTerminalWindow, {now.left, now.top, now.left + ideal.cx, now.top + ideal.cy});
    grect group = itemRect(idTerminalSettings);
    moveItem(idTerminalSettings, {group.left, group.top + dy, group.left + ideal.cx, group.bottom + dy});
    for (uint32_t id : {idTerminalEcho, idTerminalLineInput, idTerminalTextLabel}) {
        const grect r = itemRect(id);
        moveItem(id, {r.left, r.top + dy, r.right, r.bottom + dy});
    }
    const grect edit = itemRect(idTerminalText);
    moveItem(idTerminalText, {edit.left, edit.top + dy, edit.right + dx, edit.bottom + dy});
}

bool CTerminalDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (code == notifyClicked && controlId == idTerminalEcho) {
        terminal.setLocalEcho(isChecked(idTerminalEcho));
        return true;
    }
    if (code == notifyClicked && controlId == idTerminalLineInput) {
        const bool on = isChecked(idTerminalLineInput);
        terminal.setLineInput(on);
        enableItem(idTerminalText, on);
        enableItem(idTerminalTextLabel, on);
        if (on)
            focusItem(idTerminalText);
        else
            terminal.setFocus();
        return true;
    }
    return CRegisterDialog::OnControlNotify(controlId, code);
}

void CTerminalDialog::OnOK()
{
    if (!isChecked(idTerminalLineInput) || terminal.deviceLost())
        return;
    terminal.sendLine(itemText(idTerminalText));
    selectItemText(idTerminalText);
}

void CTerminalDialog::OnCancel()
{
    endDialog(2);
    finish();
}

void CTerminalDialog::OnStationClosing()
{
    // The base ends the dialog after this.
    finish();
}

void CTerminalDialog::deviceLost()
{
    gstr title = windowText();
    title.append(utf8ToCp1252(" - le port ne répond plus").c_str());
    setWindowText(title);
    freeDevice();
}

void CTerminalDialog::freeDevice()
{
    if (freed)
        return;
    freed = true;
    if (onDeviceFree)
        onDeviceFree();
}

void CTerminalDialog::finish()
{
    if (finished)
        return;
    finished = true;
    terminal.killTimer(CTerminalWindow::receiveTimer);
    freeDevice();
    if (onEnded)
        onEnded();
}

CTerminalThread::CTerminalThread(jserialPort& port, gwindowHandle openedFrom)
    : CGUIThread(nullptr, nullptr), port(port), openedFrom(openedFrom)
{}

bool CTerminalThread::start(jserialPort& port, gwindowHandle openedFrom)
{
    ++runningCount;
    if ((new CTerminalThread(port, openedFrom))->createThread())
        return true;
    --runningCount;
    return false;
}

int CTerminalThread::run()
{
    {
        gportHold hold;
        hold.objects.append(&port);
        // Without the worker parked the device is not the terminal's to use.
        const bool held = hold.hold();
        // Set from the user-interface thread; shared, since the dialog may outlive a wait here.
        struct signals {
            gevent deviceFree{true, false};
            gevent ended{true, false};
        };
        auto s = std::make_shared<signals>();
        CTerminalDialog* dialog = nullptr;
        guiThread& ui = guiThread::current();
        // The dialog is built on the user-interface thread; a window class that cannot be
        // registered leaves no dialog, and the hold ends at once.
        auto build = [&] {
            // The window it was opened from may have gone while the port was being held.
            auto made = std::make_unique<CTerminalDialog>(port, windowFromHandle(openedFrom));
            made->onDeviceFree = [s] { s->deviceFree.set(); };
            made->onEnded = [s] { s->ended.set(); };
            if (!made->createModeless())
                return;
            // What the operator types next is meant for the terminal.
            made->bringToFront();
            dialog = made.release();
        };
        // The registers of what the port polls show that their values are not current while
        // the terminal keeps the port.
        if (held)
            port.pollingHeld();
        try {
            if (held)
                ui.call(build, nullptr);
        } catch (const std::exception&) {
            dialog = nullptr;
        }
        if (dialog) {
            // The registers read DÉFAUT COMM. while the terminal keeps the port: the journal
            // says why, who opened it, and when polling goes on again.
            const gstr portName = port.displayName();
            const gstr openedBy = signedOnName();
            journalChangeBy(openedBy, portName, {.anonymous = textPollingStopped, .by = textPollingStoppedBy}, {}, true);
            s->deviceFree.wait();
            hold.release();
            journalChangeBy(openedBy, portName, {.anonymous = textPollingResumed, .by = textPollingResumedBy}, {}, true);
            s->ended.wait();
            ui.call([dialog] { delete dialog; }, nullptr);
        }
    }
    --runningCount;
    return 0;
}
