/*
 * Turns mouse and space bar presses into a pushed state and, on release, a click sent to the
 * parent. mouseHeld and spaceHeld record which of the two began the press, and pushed is what
 * shows; the release methods act only on their own flag. A key press goes to the parent first,
 * whereas a key release is handled here directly.
 */
#include "ui/controls/forwardingButton.h"

const char CForwardingButton::className[] = "MORVIK_Button";

CForwardingButton::CForwardingButton()
{
    gwindowClassInfo info;
    info.name = className;
    info.arrowCursor = true;
    registerWindowClass(info);
}

void CForwardingButton::setPushed(bool on)
{
    // Mouse moves call this repeatedly during a press; only a real change repaints.
    if (pushed == on)
        return;
    pushed = on;
    invalidate();
}

void CForwardingButton::click()
{
    if (gwindow* p = parent())
        p->OnControlNotify(id(), buttonClicked);
}

bool CForwardingButton::offerToParent(uint64_t key, int64_t message)
{
    gwindow* p = parent();
    // Without a parent the answer is false, so the button handles the key itself.
    return p && p->sendMessage(msgForwardedKey, key, message) != 0;
}

void CForwardingButton::OnLButtonDown(uint32_t, gpoint)
{
    if (style() & wsTabStop)
        setFocus();
    mouseHeld = true;
    setPushed(true);
}

void CForwardingButton::OnMouseMove(uint32_t, gpoint at)
{
    if (mouseHeld)
        setPushed(clientRect().contains(at.x, at.y));
}

void CForwardingButton::OnLButtonUp(uint32_t, gpoint at) { releaseMouse(at); }

void CForwardingButton::releaseMouse(gpoint at)
{
    if (!mouseHeld)
        return;
    mouseHeld = false;
    // Read before setPushed clears it. The state is fully reset before click, so the parent's
    // handler finds the button already up.
    const bool wasPushed = pushed;
    setPushed(false);
    if (wasPushed && clientRect().contains(at.x, at.y))
        click();
}

void CForwardingButton::releaseKey()
{
    if (!spaceHeld)
        return;
    spaceHeld = false;
    const bool wasPushed = pushed;
    setPushed(false);
    if (wasPushed)
        click();
}

bool CForwardingButton::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    if (offerToParent(key, forwardedKeyDown))
        return true;
    return handleKeyDown(key);
}

bool CForwardingButton::OnKeyUp(uint32_t key, uint32_t, uint32_t) { return handleKeyUp(key); }

bool CForwardingButton::handleKeyDown(uint32_t key)
{
    if (key != vkSpace)
        return false;
    // During a mouse press the space bar is swallowed without setting spaceHeld, so its release
    // finds nothing to end and cannot click.
    if (!mouseHeld) {
        spaceHeld = true;
        setPushed(true);
    }
    return true;
}

bool CForwardingButton::handleKeyUp(uint32_t key)
{
    if (key != vkSpace)
        return false;
    releaseKey();
    return true;
}

void CForwardingButton::OnContextMenu(gpoint) { offerToParent(0, forwardedContextMenu); }

void CForwardingButton::OnKillFocus()
{
    // A button that loses the focus while the space bar holds it comes up without a click.
    if (spaceHeld) {
        spaceHeld = false;
        setPushed(false);
    }
}
