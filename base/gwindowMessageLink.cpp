/*
 * Counts the worker's posts against the window's taken() calls, while bind() and unbind() switch
 * delivery on and off. The binding lock is held across each platform post, so a post either lands
 * before unbind() clears the window and is then removed, or is refused. close() sleeps until
 * unbind() sets the event.
 */
#include "base/gwindowMessageLink.h"

bool gwindowMessageLink::post(std::unique_ptr<gmessagePayload> item, int32_t count)
{
    std::lock_guard b(binding);
    if (window == noWindow)
        return false;
    std::lock_guard p(pendingLock);
    if (pending >= pendingLimit)
        return false;
    // A refused post has already freed the item; counting it would leave a slot that no taken()
    // ever returns.
    if (!postWindowMessage(window, captureMessage, static_cast<uint64_t>(count), 0, std::move(item)))
        return false;
    ++pending;
    return true;
}

void gwindowMessageLink::close()
{
    bool told = true;
    {
        std::lock_guard b(binding);
        if (window != noWindow)
            told = postWindowMessage(frameWindow, msgClose);
    }
    // Runs after binding is released, because unbind() locks it again.
    if (!told)
        unbind();
    while (!unbound.wait(gtimeout::forever)) {
    }
}

void gwindowMessageLink::bind(gwindowHandle view, gwindowHandle frame)
{
    unbound.reset();
    std::lock_guard b(binding);
    window = view;
    frameWindow = frame;
}

void gwindowMessageLink::taken()
{
    std::lock_guard p(pendingLock);
    // A late taken() after unbind() zeroed the count must not make it -1, which would admit eleven
    // waiting posts.
    if (pending > 0)
        --pending;
}

void gwindowMessageLink::unbind()
{
    gwindowHandle was;
    {
        std::lock_guard b(binding);
        std::lock_guard p(pendingLock);
        was = window;
        window = noWindow;
        frameWindow = noWindow;
        pending = 0;
    }
    if (was != noWindow)
        gwindowPoster::current().removePosted(was, captureMessage);
    unbound.set();
}

bool gwindowMessageLink::isBound() const
{
    std::lock_guard b(binding);
    return window != noWindow;
}

int32_t gwindowMessageLink::pendingCount() const
{
    std::lock_guard p(pendingLock);
    return pending;
}
