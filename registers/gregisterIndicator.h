#pragma once
// What a register asks of an indicator that shows it on a screen. The screens implement it;
// the register calls it on the request-queue thread only.
#include <cstdint>

class gregister;

class gregisterIndicator {
public:
    virtual ~gregisterIndicator() = default;
    // Queues the indicator's area for redraw on its screen.
    virtual void markChanged() = 0;
    // 1 joins the blinking indicators, 0 leaves them.
    virtual void setBlinking(int32_t flag) = 0;
    // Sets or clears the alarm mark of the indicator's screen.
    virtual void setScreenAlarm(int32_t flag) = 0;
    // Draws the indicator again (its register's name or texts changed).
    virtual void redraw() = 0;
    // A script gave the register's indicators a range (an analog register's); indicators that
    // scale the register's value take it, and go back to their own with resetRange.
    virtual void setRange(gregister* reg, double low, double high) = 0;
    virtual void resetRange(gregister* reg) = 0;
};
