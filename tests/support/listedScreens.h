#pragma once
// Screens for the tests of the views that list them and mark those in alarm: made from their
// keywords, with indicators whose alarm the test sets.
#include <gtest/gtest.h>

#include <memory>

#include "base/gstr.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "support/keywordLines.h"

// A new screen of the station as its file would describe it (no title: none given).
inline gscreen& listedScreen(const char* name, const char* title, const char* inMenu = "YES")
{
    auto* s = dynamic_cast<gscreen*>(screenType.createObject(gstr(name)));
    EXPECT_NE(nullptr, s);
    keywordLines lines{{kwBOUNDS, "0,0,199,99"}, {kwIN_MENU, inMenu}};
    if (title)
        lines.push_back({kwTITLE, title});
    lines.push_back({kwEND, ""});
    feed(*s, lines);
    return *s;
}

// An alarm-capable indicator whose alarm the test sets.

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
