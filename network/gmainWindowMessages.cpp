#include "network/gmainWindowMessages.h"

#include <atomic>

namespace {
std::atomic<gwindowHandle> registered{noWindow};
std::atomic<bool> everRegistered{false};
}

void registerMainWindow(gwindowHandle window)
{
    if (window != noWindow)
        everRegistered = true;
    registered = window;
}

bool mainWindowWasMade() { return everRegistered.load(); }

gwindowHandle mainWindow() { return registered.load(); }

bool postToMainWindow(uint32_t message, uint64_t wParam, int64_t lParam, std::unique_ptr<gmessagePayload> payload)
{
    // A handle is never reused: one read before the window went only makes the post fail.
    return postWindowMessage(registered.load(), message, wParam, lParam, std::move(payload));
}
