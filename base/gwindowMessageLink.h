#pragma once
// Hands data from a worker thread to one window that may or may not exist, without ever blocking
// on the window and without letting data pile up in its message queue.
//
// The worker posts items; while a window is bound and fewer than pendingLimit of its posts are
// waiting, the item goes to the window as captureMessage (wParam: the count the poster gave);
// otherwise it is destroyed: data is lost rather than queued. A post that the platform refuses
// (the window is gone) destroys the item and is not counted as pending.
//
// The window side binds when it is set up, calls taken() for each captureMessage it handles and
// unbind() when it is destroyed; unbind removes the posts still waiting in its queue, so once
// close() has returned no item is left anywhere. Lock order: binding, then pending.
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "base/gwindowMessages.h"
#include "platform/windowpost.h"

class gwindowMessageLink {
public:
    static constexpr uint32_t captureMessage = msgLinkedWindowItem;
    static constexpr int32_t pendingLimit = 10;

    gwindowMessageLink() = default;
    gwindowMessageLink(const gwindowMessageLink&) = delete;
    gwindowMessageLink& operator=(const gwindowMessageLink&) = delete;

    // Any thread. True when the item was handed to the window.
    bool post(std::unique_ptr<gmessagePayload> item, int32_t count);
    // Asks the bound window's frame to close and returns once no window is bound. Returns at once
    // when none is bound. A frame that cannot be told (gone without unbinding) is let go here.
    void close();

    // Window side, on the user-interface thread. view receives the posts; frame gets the close.
    void bind(gwindowHandle view, gwindowHandle frame);
    void taken();
    void unbind();

    bool isBound() const;
    int32_t pendingCount() const;

private:
    mutable grankedMutex binding{glockRank::windowLinkBinding};
    mutable grankedMutex pendingLock{glockRank::windowLinkPending};
    gwindowHandle window = noWindow;
    gwindowHandle frameWindow = noWindow;
    int32_t pending = 0;
    gevent unbound{false, false};
};
