/*
 * Runs a function on a new thread, counts threads in and out behind an event, and keeps repeated
 * refusals of a thread from filling the journal. Both kinds of start hand startThread a body that
 * goes through runGuarded; the message-loop kind carries its function in a heap object that ends
 * itself. The counter changes its count and its event together under one mutex. Refusals and later
 * starts meet in one table with a lock of its own: journalRefusedThread enters a subject,
 * threadStarted takes it out, and both write to the journal only after letting that lock go.
 */
#include "base/gthread.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "base/gexception.h"
#include "base/gjournalSink.h"
#include "platform/thread.h"

namespace {
constexpr int refusedThreadPattern = 60500; // "Le système refuse un nouveau fil d'exécution : ^1."
constexpr int threadEndedText = 60700;
constexpr int othersUnnamedPattern = 60728;
constexpr int othersCountedText = 60729;

// What each use goes without, a text of the string table whose ^1 is the subject.
int lostText(threadUse use)
{
    switch (use) {
    case threadUse::requestQueue: return 60501;
    case threadUse::timerService: return 60502;
    case threadUse::outboxSender: return 60503;
    case threadUse::stationPort: return 60504;
    case threadUse::busPort: return 60505;
    case threadUse::hostProbe: return 60506;
    case threadUse::delayedStates: return 60507;
    case threadUse::scheduler: return 60508;
    case threadUse::errorReports: return 60509;
    case threadUse::linkServer: return 60510;
    case threadUse::linkSession: return 60511;
    case threadUse::rtsRequests: return 60512;
    case threadUse::followedStation: return 60513;
    case threadUse::remoteValues: return 60514;
    case threadUse::linkAnswers: return 60515;
    case threadUse::remoteCommand: return 60516;
    case threadUse::probeResponder: return 60517;
    case threadUse::closingWait: return 60519;
    case threadUse::terminal: return 60520;
    case threadUse::linkDeadlines: return 60526;
    case threadUse::signalWatch: return 60527;
    case threadUse::journalPrinter: return 60540;
    case threadUse::journalWriter: return 60541;
    }
    // Reached only by a value outside the enumeration; an enumerator added without a case would
    // get the text of requestQueue.
    return 60501;
}

// The spells of one use: the subjects refused and named, and past them those left unnamed.
struct useSpells {
    std::set<std::string> named;
    bool othersUnnamed = false;
    // Refusals that came after othersUnnamed was set; the one that set it has a journal line of
    // its own.
    int32_t unnamed = 0;
};

struct refusalSpells {
    std::mutex lock;
    std::map<threadUse, useSpells> byUse;
};

refusalSpells& spells()
{
    // Built on the first call, which the language makes safe between threads, so no start-up order
    // matters.
    static refusalSpells s;
    return s;
}

// A function that lets an exception escape would end the program; it ends only its thread.
void runGuarded(void (*function)(void*), void* argument)
{
    try {
        function(argument);
    } catch (...) {
        gstr text("");
        text.appendFormat(gstr::loaded(threadEndedText), describeCurrentException());
        writeJournalEntry(text, journalFaultKind);
    }
}
}

bool gthread::start(void (*function)(void*), void* argument)
{
    if (useMessageLoop)
        return (new CGUIThread(function, argument))->createThread();
    return startThread([function, argument] { runGuarded(function, argument); }, threadPriority::belowNormal, false);
}

CGUIThread::CGUIThread(void (*function)(void*), void* argument) : argument(argument), function(function) {}

bool CGUIThread::createThread()
{
    bool started = startThread(
        [this] {
            // An override of run that does not go through runGuarded loses its catch.
            run();
            delete this;
        },
        threadPriority::normal, true);
    // A started thread may already have deleted this object, so only the local result is read
    // here; a refused one leaves the deletion to this call.
    if (!started)
        delete this;
    return started;
}

int CGUIThread::run()
{
    runGuarded(function, argument);
    return 0;
}

// The caller holds the mutex, so no other thread sees a count that disagrees with the event: going
// from 1 to 0 sets it, from 0 to 1 resets it.
int32_t gthreadSynchCounter::store(int32_t value)
{
    count = value;
    if (count == 0)
        event.set();
    else
        event.reset();
    return count;
}

int32_t gthreadSynchCounter::operator=(int32_t value)
{
    gmutexLock lock(mutex);
    return store(value);
}

gthreadSynchCounter& gthreadSynchCounter::operator=(const gthreadSynchCounter& other)
{
    if (&other != this) {
        // Each counter's lock on its own, so that two assignments in opposite directions cannot
        // deadlock.
        int32_t value = other;
        gmutexLock lock(mutex);
        store(value);
    }
    return *this;
}

gthreadSynchCounter::operator int32_t() const
{
    gmutexLock lock(mutex);
    return count;
}

int32_t gthreadSynchCounter::operator++()
{
    gmutexLock lock(mutex);
    return store(count + 1);
}

int32_t gthreadSynchCounter::operator++(int)
{
    gmutexLock lock(mutex);
    int32_t old = count;
    store(count + 1);
    return old;
}

int32_t gthreadSynchCounter::operator--()
{
    {
        gmutexLock lock(mutex);
        if (count != 0)
            return store(count - 1);
    }
    // Thrown past the inner block, when the mutex is free again.
    throw gtextException("counter is zero in gthreadSynchCounter::operator --()");
}

int32_t gthreadSynchCounter::operator--(int)
{
    {
        gmutexLock lock(mutex);
        if (count != 0) {
            int32_t old = count;
            store(count - 1);
            return old;
        }
    }
    throw gtextException("counter is zero in gthreadSynchCounter::operator --(int)");
}

// Waits without the mutex, so another thread may count itself in again before the caller acts on a
// true result.
bool gthreadSynchCounter::waitForZero(gtimeout timeout) { return event.wait(timeout); }

void gthreadSynchCounter::settle()
{
    // store sets the event while its caller still holds the mutex, so a waiter can wake before
    // that thread has released it. Taking the mutex once waits that thread out; this belongs after
    // waitForZero, when no thread will count itself in any more.
    mutex.lock();
    mutex.release();
}

gstr refusedThreadText(threadUse use, const gstr& subject)
{
    gstr lost("");
    lost.appendFormat(gstr::loaded(lostText(use)), subject);
    gstr text("");
    text.appendFormat(gstr::loaded(refusedThreadPattern), lost);
    return text;
}

void journalRefusedThread(threadUse use, const gstr& subject)
{
    // A null subject becomes the empty key, so refusals without a subject share one spell per use.
    const std::string key = subject.isNull() ? std::string() : std::string(subject.c_str());
    bool named = false;
    {
        std::lock_guard<std::mutex> hold(spells().lock);
        useSpells& of = spells().byUse[use];
        if (of.named.contains(key))
            return;
        // With a limit of 10, subjects 1 to 10 get a line each, the 11th sets othersUnnamed and
        // writes the line about the others, and from the 12th on they are only counted.
        if (of.named.size() < namedRefusalsPerUse) {
            of.named.insert(key);
            named = true;
        } else if (of.othersUnnamed) {
            ++of.unnamed;
            return;
        } else {
            of.othersUnnamed = true;
        }
    }
    // Written without the spells' lock, which the journal never waits behind.
    if (named) {
        writeJournalEntry(refusedThreadText(use, subject), plogKind::fault);
        return;
    }
    gstr lost("");
    lost.appendFormat(gstr::loaded(lostText(use)), subject);
    gstr text("");
    text.appendFormat(gstr::loaded(othersUnnamedPattern), lost);
    writeJournalEntry(text, plogKind::fault);
}

void threadStarted(threadUse use, const gstr& subject)
{
    const std::string key = subject.isNull() ? std::string() : std::string(subject.c_str());
    int32_t unnamed = 0;
    {
        std::lock_guard<std::mutex> hold(spells().lock);
        // Looked up without inserting, so a use that was never refused gets no entry.
        auto it = spells().byUse.find(use);
        if (it == spells().byUse.end())
            return;
        useSpells& of = it->second;
        // Does nothing for a subject that was not named. With ten named and five unnamed, the
        // start of a named one leaves nine and journals the five; the start of an unnamed one
        // leaves ten and writes nothing.
        of.named.erase(key);
        // Room to name refusals again: those left unnamed are counted, once.
        if (!of.othersUnnamed || of.named.size() >= namedRefusalsPerUse)
            return;
        unnamed = of.unnamed;
        of.othersUnnamed = false;
        of.unnamed = 0;
    }
    if (unnamed == 0)
        return;
    gstr count("");
    count.appendInteger(unnamed);
    gstr text("");
    text.appendFormat(gstr::loaded(othersCountedText), count);
    writeJournalEntry(text, plogKind::recovered);
}

gfileTime getCurrentFileTime() { return getSystemFileTime(); }

int64_t getThreadCpuTime() { return currentThreadCpuTime(); }

double getThreadCpuUsage()
{
    int64_t age = currentThreadAge();
    // A thread too young for the clock to show an age has no ratio, and zero must not divide.
    if (age <= 0)
        return 0.0;
    double usage = 100.0 * static_cast<double>(currentThreadCpuTime()) / static_cast<double>(age);
    // The two clocks are read apart; a thread never uses more than all of its own time.
    return usage > 100.0 ? 100.0 : usage;
}
