#pragma once
// What workers of the model post to the main window, and where they post it. The main window
// registers its handle while it runs and handles these messages; a worker posts through the
// platform's window poster and goes on. Without a registered window (before the main window is
// made, once its shutdown began, in model tests that register none) a post fails and frees
// its payload, which is all a late post needs.
#include <cstdint>
#include <memory>

#include "platform/windowpost.h"

// A remote station's link came up: its SHOW screens are opened. Payload: the station's counted
// reference (gpayload<std::unique_ptr<gremoteStationRef>>).
constexpr uint32_t msgOpenLinkedScreens = msgUser + 4;
// A message box: the text (gpayload<gstr>, Windows-1252); lParam: its style (messageStyle).
constexpr uint32_t msgShowMessageBox = msgUser + 5;
// Payload: the gsignOnConflict (gpayload<std::unique_ptr<gsignOnConflict>>).
constexpr uint32_t msgSignOnConflict = msgUser + 6;
// Payload: the glinkEvent (gpayload<std::unique_ptr<glinkEvent>>).
constexpr uint32_t msgLinkEvent = msgUser + 7;
// The sign-on dialog's answer from the computer; wParam: 1 accepted (it closes), 0 refused
// (it takes another try).
constexpr uint32_t msgSignOnAnswer = msgUser + 15;
// The local signed-on user changed: every screen of this computer checks its controls' rights.
constexpr uint32_t msgUpdateControlAccess = msgUser + 23;

void registerMainWindow(gwindowHandle window);
gwindowHandle mainWindow();
// Whether a main window has registered since the program started, even one gone since.
bool mainWindowWasMade();
bool postToMainWindow(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0,
                      std::unique_ptr<gmessagePayload> payload = nullptr);
