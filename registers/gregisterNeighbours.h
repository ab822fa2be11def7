#pragma once
// What a register reaches outside its subsystem: script tasks, the alarm counters of linked
// computers' stations and the main window (the computer links: gregisterLinkSession.h). Each
// subsystem installs its side when it starts; while none is installed the register goes on
// without it (nothing of that subsystem runs, so there is nobody to tell). The register calls them on the request-queue thread,
// never while it holds its data mutex.
#include <cstdint>

class gargumentList;
class gregister;
class gremoteStation;

// Register event tasks: a program call run as a script task on behalf of a register.
class gregisterTaskStarter {
public:
    virtual ~gregisterTaskStarter() = default;
    // False once the script tasks have been told to quit: no new task may start.
    virtual bool mayStart() = 0;
    // Starts the call's program as a register event task with no start delay; returns at once.
    virtual void startRegisterTask(const gargumentList& call, gregister& owner) = 0;

    static gregisterTaskStarter* current();
    // Null removes it; returns the previous one.
    static gregisterTaskStarter* install(gregisterTaskStarter* starter);
};

// The alarm counters of a linked computer's station, which its mirror registers keep (the
// local station's are updateStationCounters). Flags old and new: active, unacknowledged alarm.
class gstationAlarmCounters {
public:
    virtual ~gstationAlarmCounters() = default;
    virtual void update(gremoteStation* station, int32_t oldActive, int32_t oldUnacknowledged, int32_t newActive,
                        int32_t newUnacknowledged) = 0;

    static gstationAlarmCounters* current();
    static gstationAlarmCounters* install(gstationAlarmCounters* counters);
};

// The main window: bring the console to the front (the "ActivateOnAlarm" choice).
class gconsoleActivation {
public:
    virtual ~gconsoleActivation() = default;
    // Posts the request to the main window and returns at once; nothing without a main window.
    virtual void activateConsole() = 0;

    static gconsoleActivation* current();
    static gconsoleActivation* install(gconsoleActivation* activation);
};
