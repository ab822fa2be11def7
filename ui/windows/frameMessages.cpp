#include "ui/windows/frameMessages.h"

#include "platform/qt/activation.h"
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
    bringLastActivePopupForward(frame);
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
