#include "app/consoleWindows.h"

#include <QApplication>
#include <QWidget>

#include "app/gstationCommands.h"
#include "base/plog.h"
#include "ui/windows/logWindow.h"
#include "ui/windows/mainFrame.h"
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

consoleWindows::~consoleWindows()
{
    destroyMainWindow();
}

bool consoleWindows::createMainWindow(gstationCommands& stations)
{
    frame = std::make_unique<CMainFrame>();
    frame->setStationCommands(stations.frameHooks());
    if (!frame->LoadFrame()) {
        frame.reset();
        return false;
    }
    frame->dragAcceptFiles();
    // The console runs as long as its main window: once the frame's close went through, the
    // loop ends (a close refused by the operator keeps the window).
    QObject::connect(frame->qwidget(), &QObject::destroyed, [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    frame->restorePlacement();
    frame->updateWindow();
    // The journal's entries show in the log window from now on.
    plog::setDisplay(&logWindowDisplay());
    return true;
}

void consoleWindows::destroyMainWindow()
{
    if (!frame)
        return;
    plog::setDisplay(nullptr);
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
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = frame->qwidget();
    front->raise();
    front->activateWindow();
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

std::unique_ptr<gconsoleWindows::scope> consoleWindows::showLoadingWindow()
{
    return std::make_unique<loadingWindow>();
}

bool consoleWindows::runClosingDialog()
{
    CStationClosingDialog dialog;
    return dialog.doModal() == 1;
}
