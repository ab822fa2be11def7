#include "app/consoleWindows.h"

#include <QApplication>
#include <QWidget>

#include "app/gstationCommands.h"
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
    // The console runs as long as its main window: once the frame's close went through, the
    // loop ends (a close refused by the operator keeps the window).
    QObject::connect(frame->qwidget(), &QObject::destroyed, [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    frame->restorePlacement();
    frame->updateWindow();
    return true;
}

void consoleWindows::destroyMainWindow()
{
    if (!frame)
        return;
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
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    } else {
        frame->bringToFront();
    }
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
