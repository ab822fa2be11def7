#pragma once
// The serial terminal on one port of the station: dialog 289 with its text window, started by
// a thread of its own (CTerminalThread) that holds the port's worker at its check point for as
// long as the terminal uses the device.
//
// The thread first holds the port (waiting without limit for the worker to park: a second
// terminal on the port waits there until the first one's hold has ended), which holds its
// polling (jserialPort::pollingHeld), then has the dialog built and shown in front on the
// user-interface thread, and waits. The dialog is modeless and a window of its own, not the
// main window's, kept above the window it was opened from (the port diagnostics dialog) while
// both show: that dialog, modal to the main window only, leaves it usable and keyed. The hold ends as soon as the
// terminal no longer uses the device: when the dialog ends (its close box, Escape, the
// station's close) or when the device fails, in which case the dialog says so and stays open
// until the operator closes it. The thread then has the dialog destroyed and ends.
//
// Enter in the dialog sends the edit's text and a carriage return while "Entrée par &lignes"
// is checked, and does nothing otherwise: the dialog never closes on Enter.
#include <atomic>
#include <cstdint>
#include <functional>

#include "base/gthread.h"
#include "ui/dialogs/registerDialog.h"
#include "ui/windows/terminalWindow.h"

class jserialPort;

constexpr uint32_t iddTerminal = 289;
constexpr uint32_t idTerminalWindow = 1265;
constexpr uint32_t idTerminalSettings = 1273;
constexpr uint32_t idTerminalEcho = 1268;
constexpr uint32_t idTerminalLineInput = 1269;
constexpr uint32_t idTerminalTextLabel = 1272;
constexpr uint32_t idTerminalText = 1270;

class CTerminalDialog : public CRegisterDialog {
public:
    // Registers the text window's class (gresourceException when it cannot). openedFrom: the
    // window the terminal is kept above, if any.
    explicit CTerminalDialog(jserialPort& port, gwindow* openedFrom = nullptr);
    ~CTerminalDialog() override;

    // The terminal dialog shown for the port, if any (user-interface thread).
    static CTerminalDialog* findFor(const jserialPort& port);

    CTerminalWindow& window() { return terminal; }
    jserialPort& terminalPort() { return port; }

    // The terminal no longer uses the device (the device failed, or the dialog ended); once.
    std::function<void()> onDeviceFree;
    // The dialog ended; once.
    std::function<void()> onEnded;

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void layout();
    void deviceLost();
    void freeDevice();
    void finish();

    jserialPort& port;
    CTerminalWindow terminal;
    bool freed = false;
    bool finished = false;
};

class CTerminalThread : public CGUIThread {
public:
    CTerminalThread(jserialPort& port, gwindowHandle openedFrom);
    // Starts a terminal on the port, kept above the window it is opened from (if that one still
    // shows when the terminal does); false when no thread could be made.
    static bool start(jserialPort& port, gwindowHandle openedFrom = noWindow);
    // Terminal threads that have not ended yet.
    static int32_t running() { return runningCount.load(); }

protected:
    int run() override;

private:
    jserialPort& port;
    const gwindowHandle openedFrom;
    static std::atomic<int32_t> runningCount;
};
