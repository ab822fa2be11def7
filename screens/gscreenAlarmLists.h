#pragma once
// The lists of screens in alarm, and the rotation through them that the "next alarm" command
// follows. A screen in alarm stands in one of three lists by its flags: shown (in the menu and
// SHOW), in the menu only, or hidden (IN_MENU NO). The rotation visits a list from its newest
// screen to its oldest, then the next list in the order shown, in menu, hidden, and round again.
//
// One mutex (the in-menu list's) guards the three lists and the current screen; the current
// screen is also kept in an atomic so that hasScreenInAlarm reads it without the lock.
#include <atomic>

#include "base/gqueue.h"

class gremoteStation;
class gscreen;

gqueue& screensInAlarmShown();
gqueue& screensInAlarmInMenu();
gqueue& screensInAlarmHidden();
// The list a screen in alarm stands in.
gqueue& alarmListOf(const gscreen& screen);
// The screen the next-alarm command shows next, or null.
extern std::atomic<gscreen*> currentAlarmScreen;

// The command "Alarme suivante" is enabled while this is true.
bool hasScreenInAlarm();
// Without a station: the current screen (null when none), and the rotation advances once.
// With a station: the first screen of that station the rotation passes, or null after a full
// round without one.
gscreen* getNextScreenInAlarm(gremoteStation* station = nullptr);

// For the screen code, under the lists' mutex: the rotation moves one screen on.
void advanceAlarmRotation();
// A screen that goes away leaves its list (the rotation first moving past it).
void removeFromAlarmLists(gscreen& screen);
