#pragma once
// Every message of this program's own that goes to one of its windows, in one list that the
// compiler numbers, so that no two share a number: a window that handles one message must never
// take another's for it. A new message is added to the list, never given a number of its own.
#include <cstdint>

#include "platform/windowpost.h"

enum windowMessage : uint32_t {
    // The log window (wParam 1: redraw; 0: the colours changed) and a screen's dialog (redraw).
    msgPaletteChanged = msgUser,
    // The log window: lines wait for it (no payload).
    msgLogWindowText,
    // The station-closing dialog. wParam: 1 every task ended, 0 not.
    msgTasksEnded,
    // Sent (not posted) to a screen's view when its station closes: the view closes its document.
    msgCloseScreenView,

    // The main window.
    // A remote station's link came up: its SHOW screens are opened. Payload: the station's
    // counted reference (gpayload<std::unique_ptr<gremoteStationRef>>).
    msgOpenLinkedScreens,
    // A message box: the text (gpayload<gstr>, Windows-1252); lParam: its style (messageStyle).
    msgShowMessageBox,
    // Payload: the gsignOnConflict (gpayload<std::unique_ptr<gsignOnConflict>>).
    msgSignOnConflict,
    // Payload: the glinkEvent (gpayload<std::unique_ptr<glinkEvent>>).
    msgLinkEvent,
    // Progress of the selected serial port, passed on to the diagnostics dialog: wParam the
    // port, a gportProgress copy as payload.
    portRequestStarted,
    portRequestEnded,
    // wParam and lParam 0; posted by the registers' activation while "ActivateOnAlarm" is set.
    msgActivateConsole,
    // Payload: a script error's report (gpayload<std::unique_ptr<gdialog>>), to run.
    msgScriptError,
    // Payload: gpayload<std::unique_ptr<gremoteStationRef>>; lParam: the gruntimeDialog.
    // Show lays the dialog out and runs it (the handler returns when it ended), update and
    // close act on the shown dialog only.
    msgShowRuntimeDialog,
    msgUpdateRuntimeDialog,
    msgCloseRuntimeDialog,
    // The sign-on dialog's answer from the computer; wParam: 1 accepted (it closes), 0 refused
    // (it takes another try).
    msgSignOnAnswer,
    // The session timer set (wParam 1, lParam its milliseconds) or killed (wParam 0) from
    // another thread.
    msgSessionTimer,
    // The local signed-on user changed: every screen of this computer checks its controls' rights.
    msgUpdateControlAccess,
    // offerAdministratorPasswordSoon's question, posted to the frame itself.
    msgOfferAdministratorPassword,

    // Sent by a forwarding button to its parent with a key pressed on it.
    msgForwardedKey,
    // A worker's item for the window bound to its message link (the port diagnostics' capture).
    msgLinkedWindowItem,
    // Posted to a screen's window with the areas that wait to be redrawn.
    msgRedrawAreas,
    // Posted to a screen's window when the signed-on user of its station changed: the window
    // shows again the control buttons that the user may use, and hides the others.
    msgCheckControls,
    // Sent to an open register dialog when its station closes: it lets go and ends.
    msgCloseRegisterDialog,
    // Posted by a screen view to itself: the areas queued so far are drawn.
    msgRedrawQueuedAreas,
};

// Every timer of this program's windows, in one list that the compiler numbers: a window that
// runs several, or a part that runs one on its owner's window, never takes one for another. They
// start past the ids that the platform's own windows use for their timers.
enum windowTimer : uint32_t {
    timerFrameClock = 0x1000,
    timerFrameSession,
    timerLogShow,
    timerScreenFrame,
    timerSplashClose,
    timerProgramErrorStay,
    timerTerminalReceive,
    timerTerminalAutoScroll,
    timerPortFrameClock,
    timerPortDialogRefresh,
    timerPortViewDrag,
    timerSignOnWait,
    timerUserVerificationLook,
    timerPerformanceRefresh,
    timerStationsButtons,
    timerStationDetailsRefresh,
    timerCalibrationValues,
    timerPreferencesSample,
    timerConnectMerge,
    timerNewWindowRefresh,
};
