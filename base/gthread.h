#pragma once
// Starting threads, counting the threads of one kind, and the thread times of the performance
// figures.
#include <cstdint>

#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "platform/clock.h"

// The one starter of worker threads. A plain thread (useMessageLoop 0) runs at below-normal
// priority; a message-loop thread runs on a CGUIThread at normal priority with a message queue
// of its own. The starter keeps nothing of the thread it started.
class gthread {
public:
    uint32_t useMessageLoop = 0;

    // Returns at once. False when the thread could not be made: the function will not run, and
    // the caller undoes whatever it counted or prepared for the thread.
    bool start(void (*function)(void*), void* argument);
};

// The thread object of a message-loop thread: runs the function once and ends when it returns.
// It deletes itself when its thread ends, or at once when the thread cannot be made.
class CGUIThread {
public:
    CGUIThread(void (*function)(void*), void* argument);
    virtual ~CGUIThread() = default;
    CGUIThread(const CGUIThread&) = delete;
    CGUIThread& operator=(const CGUIThread&) = delete;

    // False when the thread could not be made; the object is gone either way.
    bool createThread();

protected:
    // The thread's body; its result is the thread's exit code.
    virtual int run();

private:
    void* argument;
    void (*function)(void*);
};

// What a thread is for, where the console starts one: the journal line of a refused thread says
// what the console goes without (journalRefusedThread).
enum class threadUse {
    requestQueue,    // the model thread of the open station
    timerService,    // INTERVAL programs and PING probes
    outboxSender,    // the writer of one link connection
    stationPort,     // a PORT of the station (subject: its name)
    busPort,         // a serial-bus port (subject: its device)
    hostProbe,       // one PING of a register (subject: the register)
    delayedStates,   // the bistate delay timer
    scheduler,       // SCHEDULE programs
    errorReports,    // reports of script errors made before the main window
    linkServer,      // the link's listener
    linkSession,     // a connection from another computer (subject: its address)
    rtsRequests,     // the watch of a connection that runs programs for another computer
    linkDeadlines,   // the watch of what peers owe in a link's opening
    followedStation, // the link and watchdog of a followed station (subject: its name)
    remoteValues,    // SOURCE NETWORK2 values (subject: the station)
    linkAnswers,     // answers to a followed station's questions (subject: the station)
    remoteCommand,   // a CALLRMT or RUNRMT (subject: the command)
    probeResponder,  // the answer to other consoles' search
    signalWatch,     // the orderly end on a termination signal
    closingWait,     // the window that waits for the programs while the station closes
    terminal,        // a port's terminal window (subject: the port)
    journalPrinter,  // the journal printer's lines
    journalWriter,   // the journal file's writes
};

// Journals in French that the system refused a thread, with what the console goes without
// (subject: what that use names, if anything): once for a spell of refusals of one use and
// subject, since a use that asks again and again for it (a probe at each expiry, a connection
// at each attempt) would otherwise fill the journal; the spell ends when a thread of that use
// and subject starts (threadStarted). Each subject is news of its own (two connections refused
// are two lines), up to namedRefusalsPerUse at once for one use: past them the next line says
// that the others go unnamed, and the next thread of the use that starts counts them.
void journalRefusedThread(threadUse use, const gstr& subject = gstr());
void threadStarted(threadUse use, const gstr& subject = gstr());
inline constexpr size_t namedRefusalsPerUse = 10;
// The line journalRefusedThread writes, for tests and for the standard error stream before the
// journal opens.
gstr refusedThreadText(threadUse use, const gstr& subject = gstr());

// A count whose event is signalled exactly while the count is 0. Threads of one kind count
// themselves in and out; their owner waits for zero before it goes on.
class gthreadSynchCounter {
public:
    gthreadSynchCounter() = default;
    gthreadSynchCounter(const gthreadSynchCounter&) = delete;

    int32_t operator=(int32_t value);
    gthreadSynchCounter& operator=(const gthreadSynchCounter& other);
    operator int32_t() const;

    int32_t operator++();
    int32_t operator++(int);
    // Throw "counter is zero in gthreadSynchCounter::operator --()" (or "--(int)") and leave the
    // counter at 0 when it already is.
    int32_t operator--();
    int32_t operator--(int);

    // True when the count was 0 within the time-out; false when the time-out passed or the wait
    // failed.
    bool waitForZero(gtimeout timeout);

    // Returns once a thread that brought the count to 0 has left the counter's own lock, so the
    // counter may be destroyed.
    void settle();

    gevent event{false, false};
    mutable gmutex mutex{glockRank::threadCounter};
    int32_t count = 0;

private:
    int32_t store(int32_t value);
};

// Times and durations in 100 ns units; times from 1601-01-01 UTC.
gfileTime getCurrentFileTime();
// CPU time, kernel plus user, used so far by the calling thread.
int64_t getThreadCpuTime();
// The calling thread's CPU time as a percentage of the time since it began.
double getThreadCpuUsage();
