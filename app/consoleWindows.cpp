#include "app/consoleWindows.h"

#include "app/gstationCommands.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/window.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/networkWindow.h"
#include "ui/windows/stationClosingDialog.h"
#include "ui/windows/stationLoadingDialog.h"

namespace {
class loadingWindow : public gconsoleWindows::scope {
public:
    loadingWindow() { dialog.create(); }

private:
    CStationLoadingDialog dialog;
};
}

consoleWindows::consoleWindows() = default;

consoleWindows::~consoleWindows() { destroyMainWindow(); }

bool consoleWindows::createMainWindow(gstationCommands& stations)
{
    frame = std::make_unique<CMainFrame>();
    frame->setStationCommands(stations.frameHooks());
    if (!frame->LoadFrame()) {
        frame.reset();
        return false;
    }
    // The console runs as long as its main window: once the frame's close went through, the
    // loop ends (a close refused by the operator keeps the window).
    setApplicationMainWindow(frame.get());
    frame->restorePlacement();
    frame->updateWindow();
    return true;
}

void consoleWindows::destroyMainWindow()
{
    if (!frame)
        return;
    // The loop is over by now: the frame's end must not end the loop of a later question.
    if (applicationMainWindow() == frame.get())
        setApplicationMainWindow(nullptr);
    // Still registered: the loop ended without the frame's own close (a termination signal),
    // which would have saved its state.
    if (CMainFrame::getMainFrame() == frame.get())
        frame->shutDown();
    frame->destroyWindow();
    frame.reset();
}

void consoleWindows::bringToFront()
{
    if (!frame || !frame->exists())
        return;
    if (frame->isMinimized())
        frame->showWindow(swRestore);
    // The last active pop-up: a question or dialog that is up goes in front of the frame.
    if (!bringModalWindowForward())
        frame->bringToFront();
}

void consoleWindows::updateTitle()
{
    if (frame && frame->exists())
        frame->updateTitle();
}

void consoleWindows::repaintMainWindow()
{
    if (frame && frame->exists())
        frame->redrawNow();
}

void consoleWindows::openNetworkWindowAtStart() { ::openNetworkWindowAtStart(); }

void consoleWindows::offerAdministratorPassword()
{
    // Without a screen nobody could answer, and the question would hold every other one up.
    if (frame && frame->exists() && !gqtLayer::headless())
        frame->offerAdministratorPasswordSoon();
}

void consoleWindows::refreshNetworkWindow() { ::refreshNetworkWindow(); }

std::unique_ptr<gconsoleWindows::scope> consoleWindows::showLoadingWindow() { return std::make_unique<loadingWindow>(); }

bool consoleWindows::runClosingDialog()
{
    CStationClosingDialog dialog;
    return dialog.doModal() == 1;
}
