#pragma once
// The main frame's side of what workers post for the console's own windows: bringing the
// console to the front on an alarm, running a modal window made on another thread, and the
// run-time dialogs of linked computers. Each
// payload is the message's: it is freed once, whether the handler ran it or not.
#include <cstdint>

#include "base/gwindowMessages.h"

class CMainFrame;
class gconsoleActivation;

// Posts msgActivateConsole to the registered main frame (nothing without one); installed while
// the frame is registered.
gconsoleActivation& frameActivation();

// msgActivateConsole: a minimised console is restored; otherwise its last active pop-up (the
// modal dialog when one is open, else the frame) is brought to the front.
// msgScriptError: the modal window it carries runs, then is deleted.
// msgShowRuntimeDialog, msgUpdateRuntimeDialog, msgCloseRuntimeDialog: for a dialog that its
// station still has registered only (network/gremoteRuntimeDialogs.h).
// False for another message.
bool handleFrameWindowMessage(CMainFrame& frame, gwindowMessage& message);
