#pragma once
// Every message of this program's own that goes to one of its windows, in one list, so that
// no two share a number: a window that handles one message must never take another's for it.
#include <cstdint>

#include "platform/windowpost.h"

enum windowMessage : uint32_t {
    // The log window. wParam 1: redraw; 0: the colours changed.
    msgPaletteChanged = msgUser,
    // The log window: lines wait for it (no payload).
    msgLogWindowText = msgUser + 1,
    // The station-closing dialog. wParam: 1 every task ended, 0 not.
    msgTasksEnded = msgUser + 2,
    // Sent (not posted) to a screen's view when its station closes: the view closes its document.
    msgCloseScreenView = msgUser + 3,

    // The main window.
    // A remote station's link came up: its SHOW screens are opened. Payload: the station's
    // counted reference (gpayload<std::unique_ptr<gremoteStationRef>>).
    msgOpenLinkedScreens = msgUser + 4,
    // A message box: the text (gpayload<gstr>, Windows-1252); lParam: its style (messageStyle).
    msgShowMessageBox = msgUser + 5,
    // Payload: the gsignOnConflict (gpayload<std::unique_ptr<gsignOnConflict>>).
    msgSignOnConflict = msgUser + 6,
    // Payload: the glinkEvent (gpayload<std::unique_ptr<glinkEvent>>).
    msgLinkEvent = msgUser + 7,
    // Progress of the selected serial port, passed on to the diagnostics dialog: wParam the
    // port, a gportProgress copy as payload.
    portRequestStarted = msgUser + 8,
    portRequestEnded = msgUser + 9,
    // wParam and lParam 0; posted by the registers' activation while "ActivateOnAlarm" is set.
    msgActivateConsole = msgUser + 10,
    // Payload: a script error's report (gpayload<std::unique_ptr<gdialog>>), to run.
    msgScriptError = msgUser + 11,
    // Payload: gpayload<std::unique_ptr<gremoteStationRef>>; lParam: the gruntimeDialog.
    // Show lays the dialog out and runs it (the handler returns when it ended), update and
    // close act on the shown dialog only.
    msgShowRuntimeDialog = msgUser + 12,
    msgUpdateRuntimeDialog = msgUser + 13,
    msgCloseRuntimeDialog = msgUser + 14,
    // The sign-on dialog's answer from the computer; wParam: 1 accepted (it closes), 0 refused
    // (it takes another try).
    msgSignOnAnswer = msgUser + 15,
    // The session timer set (wParam 1, lParam its milliseconds) or killed (wParam 0) from
    // another thread.
    msgSessionTimer = msgUser + 17,
    // The local signed-on user changed: every screen of this computer checks its controls' rights.
    msgUpdateControlAccess = msgUser + 23,
    // offerAdministratorPasswordSoon's question, posted to the frame itself.
    msgOfferAdministratorPassword = msgUser + 41,

    // Sent by a forwarding button to its parent with a key pressed on it.
    msgForwardedKey = msgUser + 19,
    // A worker's item for the window bound to its message link (the port diagnostics' capture).
    msgLinkedWindowItem = msgUser + 16,
    // Posted to a screen's window with the areas that wait to be redrawn.
    msgRedrawAreas = msgUser + 18,
    // Posted to a screen's window when the signed-on user of its station changed: the window
    // shows again the control buttons that the user may use, and hides the others.
    msgCheckControls = msgUser + 24,
    // Sent to an open register dialog when its station closes: it lets go and ends.
    msgCloseRegisterDialog = msgUser + 31,
    // Posted by a screen view to itself: the areas queued so far are drawn.
    msgRedrawQueuedAreas = msgUser + 101,
};

// Every message above, once: a new one is added here too, and the check below holds them apart.
inline constexpr windowMessage everyWindowMessage[] = {
    msgPaletteChanged,    msgLogWindowText,       msgTasksEnded,          msgCloseScreenView,
    msgOpenLinkedScreens, msgShowMessageBox,      msgSignOnConflict,      msgLinkEvent,
    portRequestStarted,   portRequestEnded,       msgActivateConsole,     msgScriptError,
    msgShowRuntimeDialog, msgUpdateRuntimeDialog, msgCloseRuntimeDialog,  msgSignOnAnswer,
    msgSessionTimer,      msgUpdateControlAccess, msgOfferAdministratorPassword,
    msgForwardedKey,      msgRedrawAreas,         msgCheckControls,       msgCloseRegisterDialog,
    msgRedrawQueuedAreas, msgLinkedWindowItem,
};

constexpr bool windowMessagesAreDistinct()
{
    constexpr auto count = sizeof(everyWindowMessage) / sizeof(everyWindowMessage[0]);
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (everyWindowMessage[i] == everyWindowMessage[j])
                return false;
    return true;
}
static_assert(windowMessagesAreDistinct(), "two window messages share a number");
