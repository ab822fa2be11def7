#pragma once
// An alarm-capable indicator whose alarm the test sets, for views that mark screens in alarm.
#include <memory>

#include "screens/gindObject.h"
#include "screens/gscreen.h"

class alarmIndicator : public gindBlinkableObject {
public:
    explicit alarmIndicator(gscreen& owner) : gindBlinkableObject(owner) {}
    void draw(gdrawContext&) override {}
    void acknowledge() override { pending = 0; }
    int isInAlarm() override { return pending; }
    int isAlarmPending() override { return pending; }
    void refresh() override {}
    int pending = 0;
};

// A new one on the screen, not in alarm.
inline alarmIndicator& alarmOn(gscreen& s)
{
    return static_cast<alarmIndicator&>(s.appendIndicator(std::make_unique<alarmIndicator>(s)));
}
