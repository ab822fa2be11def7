#pragma once
// The frame of a port's capture window: menu 285, the capture tool bar, a status bar with the
// date and the time, and the view as its only pane. A frame deletes itself when its window is
// destroyed; the port's window link closes it when the port's thread ends or the station closes.
#include <cstdint>
#include <memory>

#include "base/gwindowMessages.h"
#include "ui/qt/controlbar.h"
#include "ui/qt/statusbar.h"
#include "ui/qt/toolbar.h"
#include "ui/windows/portDiagnosticsView.h"

class jserialPort;

class CPortDiagnosticsFrame : public gframeWindow {
public:
    static constexpr uint32_t idrCapture = 285;
    static constexpr uint32_t idIndicatorDate = 101;
    static constexpr uint32_t idIndicatorTime = 102;
    static constexpr uint32_t clockTimer = timerPortFrameClock;
    static const char className[];

    explicit CPortDiagnosticsFrame(jserialPort& port);
    ~CPortDiagnosticsFrame() override;

    // Makes the window and its view (shown); false when a part could not be made, the object
    // then being deleted already.
    bool LoadFrame();
    // The port's frame, null when it has none (user-interface thread).
    static CPortDiagnosticsFrame* findFor(const jserialPort& port);

    jserialPort& port() { return shown; }
    CPortDiagnosticsView& view() { return *pane; }
    gstatusBar& statusBar() { return status; }
    gtoolBar& toolBar() { return tools; }
    // Refreshes the menu items, buttons and panes as at an idle moment.
    void refreshCommandStates();

    void SetMessageText(const gstr& text) override;
    bool OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui) override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnTimer(uint32_t timerId) override;

private:
    bool makeBars();

    jserialPort& shown;
    gstatusBar status;
    gtoolBar tools;
    std::unique_ptr<CPortDiagnosticsView> pane;
    // Set once the window is made: from then on the frame deletes itself as its window goes.
    bool ownsItself = false;
};
