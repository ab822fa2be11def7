/*
 * Keeps each screen in alarm linked into one of three queues and moves a single current pointer
 * round them. gscreen::setAlarm is the way in and out, and removeFromAlarmLists takes out a screen
 * that goes away; both lock the in-menu queue's mutex before they touch a link or the pointer.
 * getNextScreenInAlarm hands out the current screen and steps on.
 */
#include "screens/gscreenAlarmLists.h"

#include "base/glockOrder.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"

std::atomic<gscreen*> currentAlarmScreen{nullptr};

namespace {
struct alarmLists {
    gqueue shown{glockRank::alarmLists};
    gqueue inMenu{glockRank::alarmLists};
    gqueue hidden{glockRank::alarmLists};
};

alarmLists& lists()
{
    // Never destroyed: screens leave the lists in their destructors, which may run at exit.
    static alarmLists* l = new alarmLists;
    return *l;
}

gqueue& nextList(const gqueue& list)
{
    alarmLists& l = lists();
    if (&list == &l.shown)
        return l.inMenu;
    if (&list == &l.inMenu)
        return l.hidden;
    return l.shown;
}

gscreen* newestOf(const gqueue& list) { return list.newest ? list.newest->get<gscreen>() : nullptr; }

// Under the lists' mutex.
void leaveList(gscreen& screen)
{
    if (!screen.alarmLink.owner)
        return;
    // The rotation steps on while the link still stands in its list, because advanceAlarmRotation
    // finds the next screen through it. A screen alone in alarm comes back as its own successor,
    // and the pointer then becomes null.
    if (currentAlarmScreen.load() == &screen) {
        advanceAlarmRotation();
        if (currentAlarmScreen.load() == &screen)
            currentAlarmScreen = nullptr;
    }
    screen.alarmLink.remove();
}
}

gqueue& screensInAlarmShown() { return lists().shown; }
gqueue& screensInAlarmInMenu() { return lists().inMenu; }
gqueue& screensInAlarmHidden() { return lists().hidden; }

gqueue& alarmListOf(const gscreen& screen)
{
    // IN_MENU NO wins over SHOW YES.
    if (screen.inMenu == gyesNo::no)
        return lists().hidden;
    return isYes(screen.showAtOpen) ? lists().shown : lists().inMenu;
}

void advanceAlarmRotation()
{
    gscreen* current = currentAlarmScreen.load();
    if (!current || !current->alarmLink.owner)
        return;
    if (gqueueObject* older = current->alarmLink.older) {
        currentAlarmScreen = older->get<gscreen>();
        return;
    }
    gqueue& own = *current->alarmLink.owner;
    gqueue& next = nextList(own);
    gqueue& afterNext = nextList(next);
    if (gscreen* s = newestOf(next))
        currentAlarmScreen = s;
    else if (gscreen* s2 = newestOf(afterNext))
        currentAlarmScreen = s2;
    else
        currentAlarmScreen = newestOf(own);
}

bool hasScreenInAlarm() { return currentAlarmScreen.load() != nullptr; }

gscreen* getNextScreenInAlarm(gremoteStation* station)
{
    gmutexLock lock(lists().inMenu.mutex);
    if (!station) {
        gscreen* taken = currentAlarmScreen.load();
        advanceAlarmRotation();
        return taken;
    }
    gscreen* first = nullptr;
    for (;;) {
        gscreen* taken = currentAlarmScreen.load();
        if (!taken)
            return nullptr;
        advanceAlarmRotation();
        if (taken->station == station)
            return taken;
        // With A, B and C in alarm and none of them of the station, the loop takes A, B, C and A
        // again, then returns null with the rotation left at B.
        if (!first)
            first = taken;
        else if (taken == first)
            return nullptr;
    }
}

void gscreen::setAlarm(int32_t flag)
{
    alarmLists& l = lists();
    gmutexLock lock(l.inMenu.mutex);
    if (flag) {
        // A repeated alarm of the newest screen leaves the rotation where it stands.
        if (alarmLink.owner && alarmLink.owner->newest == &alarmLink)
            return;
        alarmLink.remove();
        alarmLink.queue(alarmListOf(*this));
        // Any other alarm restarts the rotation at the newest screen of the first list that has
        // one: a hidden screen that joins while a shown one is in alarm does not become current.
        gscreen* current = newestOf(l.shown);
        if (!current)
            current = newestOf(l.inMenu);
        if (!current)
            current = newestOf(l.hidden);
        currentAlarmScreen = current;
        return;
    }
    if (!alarmLink.owner)
        return;
    for (gindBlinkableObject* i = alarmIndicators; i; i = i->nextAlarm)
        if (i->isAlarmPending())
            return;
    leaveList(*this);
}

void removeFromAlarmLists(gscreen& screen)
{
    gmutexLock lock(lists().inMenu.mutex);
    leaveList(screen);
}
