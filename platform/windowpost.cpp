/*
 * Routes window messages through one process-wide poster held in an atomic pointer. The two free
 * functions pack their arguments into a gwindowMessage and hand it to the poster in force at that
 * moment. While none is installed, a fallback that knows no window takes the calls, so callers
 * need no null check.
 */
#include "platform/windowpost.h"

#include <atomic>

namespace {
class windowlessPoster : public gwindowPoster {
public:
    // The message arrives by value, so its payload is freed when the refused call ends.
    bool post(gwindowHandle, gwindowMessage) override { return false; }
    int64_t send(gwindowHandle, gwindowMessage) override { return 0; }
    int32_t removePosted(gwindowHandle, uint32_t) override { return 0; }
    bool isWindow(gwindowHandle) override { return false; }
    void invalidate(gwindowHandle, const grect*) override {}
};

windowlessPoster windowless;
std::atomic<gwindowPoster*> installed{nullptr};
}

gwindowPoster& gwindowPoster::current()
{
    // Acquire pairs with the release in install: a thread that sees the pointer also sees the
    // poster fully built.
    gwindowPoster* p = installed.load(std::memory_order_acquire);
    return p ? *p : windowless;
}

// The pointer is not owned: a replaced poster is not deleted here, and another thread may still be
// using the reference current gave it.
gwindowPoster* gwindowPoster::install(gwindowPoster* poster) { return installed.exchange(poster, std::memory_order_acq_rel); }

namespace {
gwindowMessage messageOf(uint32_t message, uint64_t wParam, int64_t lParam, std::unique_ptr<gmessagePayload> payload)
{
    gwindowMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.payload = std::move(payload);
    return m;
}
}

bool postWindowMessage(gwindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                       std::unique_ptr<gmessagePayload> payload)
{
    return gwindowPoster::current().post(window, messageOf(message, wParam, lParam, std::move(payload)));
}

int64_t sendWindowMessage(gwindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                          std::unique_ptr<gmessagePayload> payload)
{
    return gwindowPoster::current().send(window, messageOf(message, wParam, lParam, std::move(payload)));
}
