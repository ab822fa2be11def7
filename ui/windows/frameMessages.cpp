#include "ui/windows/frameMessages.h"

#include <QApplication>
#include <QWidget>

#include "platform/qt/dialog.h"
#include "registers/gregisterNeighbours.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/messageRelay.h"

namespace {
class postedActivation : public gconsoleActivation {
public:
    void activateConsole() override { postToMainFrame(msgActivateConsole); }
};

void bringConsoleForward(CMainFrame& frame)
{
    if (frame.isMinimized()) {
        frame.showWindow(swRestore);
        return;
    }
    // The pop-up the user last worked in: a modal dialog blocks the frame, so it comes first.
    QWidget* popup = QApplication::activeModalWidget();
    if (!popup)
        popup = frame.qwidget() ? frame.qwidget()->window() : nullptr;
    if (!popup || popup == QApplication::activeWindow())
        return;
    if (popup != frame.qwidget()->window())
        frame.showWindow(swShow);
    popup->raise();
    popup->activateWindow();
}
}

gconsoleActivation& frameActivation()
{
    static postedActivation activation;
    return activation;
}

bool handleFrameWindowMessage(CMainFrame& frame, gwindowMessage& message)
{
    if (message.message == msgActivateConsole) {
        bringConsoleForward(frame);
        return true;
    }
    if (message.message == msgScriptError) {
        if (auto* report = dynamic_cast<gpayload<std::unique_ptr<gdialog>>*>(message.payload.get());
            report && report->value) {
            report->value->doModal();
            report->value.reset();
        }
        return true;
    }
    return false;
}
