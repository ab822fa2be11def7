/*
 * Runs window work that was posted to the main frame. frameActivation supplies the posting side
 * for alarms, and handleFrameWindowMessage sorts the messages as they arrive. A run-time dialog
 * arrives as a bare pointer in lParam, so stillRegistered must confirm it with its station before
 * any call on it.
 */
#include "ui/windows/frameMessages.h"

#include "network/gremoteRuntimeDialogs.h"
#include "network/gremoteStationView.h"
#include "network/gremoteStationRef.h"
#include "ui/qt/activation.h"
#include "ui/qt/dialog.h"
#include "registers/gregisterNeighbours.h"
#include "script/gruntimeDialog.h"
#include "ui/windows/mainFrame.h"

namespace {
class postedActivation : public gconsoleActivation {
public:
    void activateConsole() override { postToMainWindow(msgActivateConsole); }
};

void bringConsoleForward(CMainFrame& frame)
{
    if (frame.isMinimized()) {
        frame.showWindow(swRestore);
        return;
    }
    bringLastActivePopupForward(frame);
}

// The station still has the dialog, then the reference goes, before the dialog is touched.
bool stillRegistered(gwindowMessage& message, const gruntimeDialog* dialog)
{
    // A payload of another type casts to null and counts as not registered.
    auto* reference = dynamic_cast<gpayload<std::unique_ptr<gremoteStationRef>>*>(message.payload.get());
    if (!reference || !reference->value)
        return false;
    bool known = false;
    // The pointer serves only for the lookup here and is not dereferenced, as the dialog may be
    // gone.
    if (reference->value->isRemote() && dialog) {
        known = gremoteStationView(*reference->value->station).hasRuntimeDialog(dialog);
    }
    reference->value.reset();
    return known;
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
        // Without a report to run, the message still counts as handled.
        if (auto* report = dynamic_cast<gpayload<std::unique_ptr<gdialog>>*>(message.payload.get()); report && report->value) {
            report->value->doModal();
            report->value.reset();
        }
        return true;
    }
    // Relies on the three ids being consecutive, show first and close last; the final else takes
    // whatever is neither show nor update as a close.
    if (message.message >= msgShowRuntimeDialog && message.message <= msgCloseRuntimeDialog) {
        auto* dialog = reinterpret_cast<gruntimeDialog*>(static_cast<intptr_t>(message.lParam));
        if (!stillRegistered(message, dialog))
            return true;
        if (message.message == msgShowRuntimeDialog) {
            // Its wait handles this thread's events: an update or close posted meanwhile reaches
            // the dialog while it shows.
            dialog->layOut(sclDialogMeasure());
            dialog->show(nullptr);
        } else if (message.message == msgUpdateRuntimeDialog) {
            dialog->update();
        } else {
            dialog->close();
        }
        return true;
    }
    return false;
}
