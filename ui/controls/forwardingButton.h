#pragma once
// A push button of the program's own drawing, whose keys its parent sees first: every key
// pressed on it (and its context menu) is sent to the parent as msgForwardedKey, the key in
// wParam and the message it came as in lParam; a parent that answers non-zero has handled it.
//
// The button is pushed while the left button is held over it (it follows the mouse out and
// back in) and while the space bar is held on it; releasing it pushed tells the parent with
// the click notification of the button's id. Kinds draw its face in OnPaint and may take
// over the release and the keys: the default handling stays reachable through the protected
// operations.
#include <cstdint>

#include "base/gwindowMessages.h"
#include "ui/qt/window.h"

// What a forwarded key came as.
constexpr int64_t forwardedKeyDown = 0x0100;
constexpr int64_t forwardedContextMenu = 0x007B;
// The parent's notification of a click (OnControlNotify).
constexpr uint32_t buttonClicked = 0;

class CForwardingButton : public gwindow {
public:
    // Registers the window class when it is not yet.
    CForwardingButton();

    static const char className[];

    bool isPushed() const { return pushed; }

protected:
    void OnLButtonDown(uint32_t flags, gpoint at) override;
    void OnMouseMove(uint32_t flags, gpoint at) override;
    void OnLButtonUp(uint32_t flags, gpoint at) override;
    // The parent first; then handleKeyDown and handleKeyUp.
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnContextMenu(gpoint screenAt) override;
    void OnKillFocus() override;

    // The default handling: the space bar pushes the button, its release clicks it.
    virtual bool handleKeyDown(uint32_t key);
    virtual bool handleKeyUp(uint32_t key);
    // Ends a press of the mouse: the button released, and a click when it was pushed and the
    // point lies inside.
    void releaseMouse(gpoint at);
    // Ends a press of the space bar: released, and a click when it was pushed.
    void releaseKey();

private:
    void setPushed(bool on);
    void click();
    // True when the parent handled the forwarded message.
    bool offerToParent(uint64_t key, int64_t message);

    bool pushed = false;
    bool mouseHeld = false;
    bool spaceHeld = false;
};
