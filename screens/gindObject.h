#pragma once
// Indicators: everything a screen draws. gindObject is the base of every kind: it belongs to
// one screen, has an area, may be hidden from users below a level, draws itself and travels in
// the screen's record. gindBlinkableObject is the base of the kinds bound to a register: it
// adds acknowledging, the alarm queries, a refresh from the register, queuing its own area for
// redraw, and membership of the blinking list (gblinkThread.h).
#include <cstddef>
#include <cstdint>

#include "base/gobjectArena.h"
#include "base/gqueue.h"
#include "base/grectangle.h"
#include "definition/gparseObject.h"
#include "registers/gregisterIndicator.h"
#include "screens/guserLevel.h"

class gbyteStream;
class gdrawContext;
class gregister;
class gscreen;
class gsignOnState;

// Capability bits of an indicator under the cursor: the actions the context menu offers for
// its register.
namespace capability {
constexpr int32_t calibrate = 1;
constexpr int32_t setLimits = 2;
constexpr int32_t reactionDelay = 4;
constexpr int32_t mask = 8;
constexpr int32_t configure = 0x10;
}

class gindObject : public gparseObject {
public:
    // Made by the thousand with a linked station's image, side by side in its arena
    // (base/gobjectArena.h).
    static void* operator new(std::size_t size) { return takeObjectMemory(size); }
    static void operator delete(void* object) noexcept { giveObjectMemory(object); }

    explicit gindObject(gscreen& owner) : owner(owner) {}

    gscreen& owner;
    guserLevel userLevel;
    // Set when a CONTROL2 bound a control to this indicator.
    int32_t hasControl = 0;
    // The area the indicator draws in, in screen coordinates; null until set.
    grectangle bounds;

    // USER_LEVEL; anything else goes to the parse base (END, else 2).
    int setAttribute(int32_t token, const gstr& value) override;

    // 0 hides the indicator (a register-bound kind while its register is hidden).
    virtual int isVisible() { return 1; }
    virtual void draw(gdrawContext& context) = 0;
    // A kind writes its tag and its fields, or nothing; this base writes the common part:
    // the bounds, the user-level kind byte and, for an action, its index byte.
    virtual void transmitState(gbyteStream& stream);
    // The common part of a record.
    virtual void receiveState(gbyteStream& stream);
    // 0 for what linked computers must not see (a LOCAL register's indicators).
    virtual int isTransmitted() { return 1; }
    // The register the context menu acts on and its capability bits; null and 0 here.
    virtual gregister* getCapabilities(int32_t& bits);
    // The image library changed: kinds that show images look them up again.
    virtual void reloadImages() {}
    // Alarm-capable kinds stand in their screen's alarm-indicator chain.
    virtual bool isAlarmCapable() const { return false; }

    // Draws the indicator when the user signed on in the record reaches its USER_LEVEL, the
    // indicator is visible and its bounds meet the area being painted; tested in that order.
    void drawIfAllowed(gdrawContext& context, const gsignOnState& levels);
};

class gindBlinkableObject : public gindObject, public gregisterIndicator {
public:
    explicit gindBlinkableObject(gscreen& owner) : gindObject(owner) {}
    // Leaves the blinking list (waiting for a blink step in progress).
    ~gindBlinkableObject() override;

    // The link in the blinking list.
    gqueueObject blinkLink{this};
    // The next alarm-capable indicator of the owner screen (its chain runs newest first).
    gindBlinkableObject* nextAlarm = nullptr;

    bool isAlarmCapable() const override { return true; }

    // The register's alarm.
    virtual void acknowledge() = 0;
    // The register is in an alarm state (its level is above 2 and it is active).
    virtual int isInAlarm() = 0;
    // The register's alarm still keeps the screen in the lists of screens in alarm.
    virtual int isAlarmPending() = 0;
    // Recomputes what the indicator shows from its register; queues a redraw when that changed.
    virtual void refresh() = 0;
    // Kinds that scale a value take a register's new range (when the register is theirs) and
    // go back to their defined one.
    void setRange(gregister* reg, double low, double high) override;
    void resetRange(gregister* reg) override;
    // Appends the normalised bounds, in the screen window's coordinates, to the owner's
    // changed areas. Nothing is merged: an area may stand several times.
    virtual void queueRedraw(int32_t reason);

    // 1 joins the blinking list (once), 0 leaves it.
    void setBlinking(int32_t flag) override;

    // What the register asks of its indicators.
    void markChanged() override { queueRedraw(0); }
    void setScreenAlarm(int32_t flag) override;
    void redraw() override { refresh(); }
};
