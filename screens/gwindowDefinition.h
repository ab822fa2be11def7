#pragma once
// A control window of a screen (a CONTROL or CONTROL2 block): a push button placed over the
// screen's drawing that opens another screen or runs a program. This base holds what every
// control has: where it stands, its caption, whether its face takes the screen's background
// when the screen is drawn as an image, and who may use it. The kinds are in gscreenControls.h.
#include <atomic>
#include <cstdint>

#include "base/grectangle.h"
#include "base/gstr.h"
#include "base/gyesNo.h"
#include "definition/gparseObject.h"
#include "platform/windowpost.h"
#include "screens/guserLevel.h"

class gbyteStream;
class gindObject;
class gscreen;
class gsignOnState;

class gwindowDefinition : public gparseObject {
public:
    explicit gwindowDefinition(gscreen& owner) : owner(owner) {}

    gscreen& owner;
    // BOUNDS as written (controls keep their corner order); null until given.
    grectangle bounds;
    gyesNo screenColour = gyesNo::notGiven; // SCREEN_COLOR; NO after END when not given
    gstr caption;                           // CAPTION; null until given
    guserLevel userLevel;
    // The indicator a CONTROL2 bound the control to; its face is drawn after that indicator.
    gindObject* boundIndicator = nullptr;
    // The control's push button while the screen has a window (set on the user-interface thread).
    std::atomic<gwindowHandle> button{noWindow};
    // 1 while the program the control started runs: its button shows pushed and takes no click.
    std::atomic<int32_t> running{0};

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;

    // Kinds 0 and 1 let everybody use the control, whatever their level; the others require
    // their level, kind 5 the level of its action in the record.
    virtual bool isAllowed(const gsignOnState& levels) const;
    // While busy the button ignores clicks.
    virtual bool isBusy() const { return running.load() != 0; }
    // A click: press, then run.
    virtual void press() {}
    virtual void run() {}
    // The control's whole record (its tag first), or nothing for a control that is not sent.
    virtual void writeTo(gbyteStream& stream) const = 0;
    // The control's record after its tag.
    virtual void readFrom(gbyteStream& stream) = 0;
    // Whether the control counts as an item of the station image.
    virtual int isTransmitted() const { return 1; }

    // Repaints the control's button, from any thread; nothing while it has none.
    void redrawButton() const;

protected:
    // The window-definition part of a record: bounds, caption, the screen-colour byte, the
    // user-level kind byte and, for kind 5, the action index byte.
    void writeDefinition(gbyteStream& stream) const;
    void readDefinition(gbyteStream& stream);
};
