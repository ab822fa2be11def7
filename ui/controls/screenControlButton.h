#pragma once
// The push button of a screen's control (a CONTROL or CONTROL2 block), a child of the window
// that shows the screen. Its face is the screen itself: the indicators that lie beneath the
// button (a CONTROL2's only those drawn after the indicator it belongs to), on the screen's
// background when the control says SCREEN_COLOR YES, with the caption centred on top. It looks
// pushed while it is pressed and while the program the control started runs; a pushed face
// shows its content one pixel right and down.
//
// A click runs the control's press, then its run, and only for a user the control allows and
// while its program is not running. On a screen without a menu entry (IN_MENU NO, shown in the
// screen dialog) the space bar clicks it too and its focus shows; elsewhere the space bar does
// nothing to it. A button destroyed while it is clicked (its screen closed by the click) runs
// nothing more.
#include <cstdint>
#include <memory>

#include "ui/controls/forwardingButton.h"

class gwindowDefinition;

// A window whose Enter runs the control of the button that last took the focus (the screen
// dialog): such a button tells it so.
class gdefaultControlHost {
public:
    virtual ~gdefaultControlHost() = default;
    virtual void setDefaultControl(gwindowDefinition* control) = 0;
};

class CScreenControlButton : public CForwardingButton {
public:
    // The id every control's button is made with.
    static constexpr uint32_t controlId = 1064;

    ~CScreenControlButton() override;

    // The control the button stands for; the keyboard follows its screen's IN_MENU.
    void setControl(gwindowDefinition* control);
    gwindowDefinition* control() const { return shown; }
    bool handlesKeyboard() const { return keyboard != 0; }

protected:
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnLButtonUp(uint32_t flags, gpoint at) override;
    bool handleKeyDown(uint32_t key) override;
    bool handleKeyUp(uint32_t key) override;
    void OnSetFocus() override;
    void OnDestroy() override;

private:
    // The control's user may click it now.
    bool mayRun() const;
    // press, the default release (which may destroy the button), then run unless it did.
    template <class releaseType>
    void runAround(releaseType&& release);

    int32_t keyboard = 0;
    gwindowDefinition* shown = nullptr;
    // Lives as long as the button's window: a click that outlives it sees it gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// A control's button as the screen's window makes it: a tab stop, shown when the user may use
// the control, at place (window pixels, right and bottom excluded), bound to the control.
// Null when the window cannot be made.
std::unique_ptr<CScreenControlButton> createScreenControlButton(gwindow& parent, gwindowDefinition& control, const grect& place,
                                                                bool visible);
