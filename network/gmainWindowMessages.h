#pragma once
// What workers of the model post to the main window, and where they post it. The main window
// registers its handle while it runs and handles these messages; a worker posts through the
// platform's window poster and goes on. Without a registered window (before the main window is
// made, once its shutdown began, in model tests that register none) a post fails and frees
// its payload, which is all a late post needs.
#include <cstdint>
#include <memory>

#include "base/gwindowMessages.h"
#include "platform/windowpost.h"

void registerMainWindow(gwindowHandle window);
gwindowHandle mainWindow();
// Whether a main window has registered since the program started, even one gone since.
bool mainWindowWasMade();
bool postToMainWindow(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0,
                      std::unique_ptr<gmessagePayload> payload = nullptr);
