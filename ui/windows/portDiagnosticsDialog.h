#pragma once
// The maintainer's view of the station's serial ports (dialog 209, "Diagnostic des ports
// série"): the ports in table order, the chosen one's line settings and live status, its
// commands of one of three sequences with the one being sent marked, and the switches that
// close and reopen the port, suspend and resume it, open its capture window and a terminal.
//
// Modal to the main window only: the terminal and the capture window that it opens are used
// beside it.
//
// The chosen port is the one whose progress the port thread posts (setSelectedPort); the main
// window hands each post's copy to showActiveCommand or showCommandState, which ignore any
// other port. Leaving a port (another choice, the dialog's end, the station's close) never
// leaves it closed, and leaves it suspended only while its capture window stays open. The
// station's close ends the dialog first, before the ports go.
//
// User-interface thread. The port's status, suspension and device are read without a lock
// every refreshInterval: a stale value shows for one tick at most.
#include <cstdint>

#include "base/gwindowMessages.h"
#include "ui/controls/extentListBox.h"
#include "ui/dialogs/registerDialog.h"

class CPortListBox;
class gtabStrip;
class jserialPort;

constexpr uint32_t iddPortDiagnostics = 209;
constexpr uint32_t idPortDiagnostics = 32816; // "P&orts série..."

class CPortDiagnosticsDialog : public CRegisterDialog {
public:
    static constexpr uint32_t refreshTimer = timerPortDialogRefresh;
    static constexpr uint32_t refreshInterval = 200;

    // Controls of the template.
    static constexpr uint32_t idPortList = 1073;
    static constexpr uint32_t idDevicePath = 1164;
    static constexpr uint32_t idBaudRate = 1159;
    static constexpr uint32_t idDataBits = 1161;
    static constexpr uint32_t idParity = 1162;
    static constexpr uint32_t idFlowControl = 1160;
    static constexpr uint32_t idStopBits = 1163;
    static constexpr uint32_t idStatus = 1155;
    static constexpr uint32_t idSequenceTabs = 1360;
    static constexpr uint32_t idCommandList = 1156;
    static constexpr uint32_t idClosePort = 1263;
    static constexpr uint32_t idSuspend = 1264;
    static constexpr uint32_t idCapture = 1266;
    static constexpr uint32_t idTerminal = 1265;

    // Without a parent, over the application's main window.
    explicit CPortDiagnosticsDialog(gwindow* parent = nullptr);
    ~CPortDiagnosticsDialog() override;

    // The dialog whose window exists, null when none: the main window's destination for the
    // ports' progress.
    static CPortDiagnosticsDialog* shown();
    // The main window's side of a port's progress post (portRequestStarted, portRequestEnded):
    // its copy goes to the dialog shown, if any, and is freed with the message either way.
    // False for any other message.
    static bool forwardProgress(const gwindowMessage& message);

    // The port started the command at that position of the sequence.
    void showActiveCommand(const jserialPort* port, int32_t position, int32_t sequence);
    // A command of the sequence ended with that state (an exchangeOutcome's number).
    void showCommandState(const jserialPort* port, int32_t position, int32_t sequence, int32_t state);

    jserialPort* selectedPort() const { return port; }
    CPortListBox* commandList() const { return commands; }
    gtabStrip* sequenceTabs() const { return tabs; }
    CExtentListBox& portList() { return ports; }
    // The timer's work, also run when a port is chosen.
    void refresh();

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;

private:
    void selectPort();
    // Resumes the port unless its capture window is open, and has its thread reopen it.
    void releasePort();
    void closeOrReopen();
    void suspendOrResume();
    void showSuspended(bool suspended);
    void openCapture();
    void openTerminal();
    void stopRefreshing();

    CExtentListBox ports;
    CPortListBox* commands = nullptr; // children of the dialog's window, which deletes them
    gtabStrip* tabs = nullptr;
    jserialPort* port = nullptr;
    int32_t shownStatus = -1;
    bool shownSuspended = false;
    bool closedByDialog = false;
    bool refreshing = false;
};
