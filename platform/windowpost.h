#pragma once
// Posting to a window from any thread. A window is known by its handle, never reused while
// the program runs, so a worker may keep one after the window is gone. The user-interface
// layer installs the implementation; without it (model tests, no windows) every post fails
// and frees its payload at once.
#include <cstdint>
#include <memory>

#include "platform/drawing.h"

using gwindowHandle = uint64_t;
constexpr gwindowHandle noWindow = 0;

constexpr uint32_t msgClose = 0x0010;
constexpr uint32_t msgCommand = 0x0111;
constexpr uint32_t msgTimer = 0x0113;
constexpr uint32_t msgUser = 0x0400;

// What a message carries on the heap. From a successful post on it belongs to the receiver;
// a failed post, a message whose window is destroyed before it is handled and a removed
// message free it.
class gmessagePayload {
public:
    virtual ~gmessagePayload() = default;
};

template <class T>
class gpayload : public gmessagePayload {
public:
    explicit gpayload(T v) : value(std::move(v)) {}
    T value;
};

struct gwindowMessage {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::unique_ptr<gmessagePayload> payload;
};

class gwindowPoster {
public:
    virtual ~gwindowPoster() = default;
    // Queues the message for the user-interface thread; false when there is no such window.
    virtual bool post(gwindowHandle window, gwindowMessage message) = 0;
    // Hands the message to the window and waits until it is handled; on the user-interface
    // thread it is handled at once. 0 when the window is gone before it is handled.
    virtual int64_t send(gwindowHandle window, gwindowMessage message) = 0;
    // Takes the window's queued messages of that number out of the queue and frees their
    // payloads; returns how many were taken.
    virtual int32_t removePosted(gwindowHandle window, uint32_t message) = 0;
    virtual bool isWindow(gwindowHandle window) = 0;
    // Marks the area (null: the whole window) for painting; any thread.
    virtual void invalidate(gwindowHandle window, const grect* area) = 0;

    // The poster in force; the one that has no windows unless the user interface installed one.
    static gwindowPoster& current();
    // Installs a poster (null: none); returns the previous one.
    static gwindowPoster* install(gwindowPoster* poster);
};

bool postWindowMessage(gwindowHandle window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0,
                       std::unique_ptr<gmessagePayload> payload = nullptr);
int64_t sendWindowMessage(gwindowHandle window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0,
                          std::unique_ptr<gmessagePayload> payload = nullptr);
