#include "base/plogPrinter.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "base/glockOrder.h"
#include "base/grankedMutex.h"
#include "base/gthread.h"
#include "platform/clock.h"

namespace {
enum : int {
    textNotPrinting = 59071,
    textPrintingAgain = 59072,
    textClosedUnprinted = 59073,
};

struct queuedLine {
    std::string bytes; // the entry's text and the line terminator, the system's bytes
    // Lines not printed just before this one: a count line goes first.
    uint32_t unprintedBefore = 0;
    // The keep-alive's: no entry of the journal, not counted when it is not printed.
    bool keepAlive = false;
};

struct printerState {
    grankedMutex lock{glockRank::journalPrinter};
    // The thread waits on it for lines, a count line or its stop; the stop for its end.
    std::condition_variable changed;
    // The thread's alone while it runs; changed only while none runs.
    std::unique_ptr<plogPortDevice> device;
    gstr lineTerm;
    int32_t loadDelay = -1;
    // All fields -1: earlier than any real time, so printing is open until the gate is armed.
    gdateTime gate{-1, -1, -1, -1, -1, -1, -1};
    // The device opened and its thread runs: lines are taken.
    bool printing = false;

    std::deque<queuedLine> lines;
    size_t bytes = 0;
    size_t waiting = 0; // the queued lines and the one in the thread's hands
    // Lines not printed that no queued line carries yet: the next one queued does, or the
    // thread prints their count once nothing else waits.
    uint32_t unprinted = 0;
    // The last count line did not go (a failed printer): the next queued line carries it.
    bool countHeld = false;
    // A loss began a spell: the thread journals it, once until a count line goes.
    bool lossToJournal = false;
    bool inSpell = false;

    bool running = false;
    bool stopping = false;
    uint32_t drainEnd = 0; // the tick count past which a stopping thread prints no more
};

printerState& state()
{
    // Never destroyed: the thread may still be ending while the program's statics go.
    static printerState* s = new printerState;
    return *s;
}

using guard = std::lock_guard<grankedMutex>;

gstr countText(int textId, uint32_t count)
{
    gstr text;
    text.appendFormatNumber(gstr::loaded(textId), static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)));
    return text;
}

// With the lock held: a line that will not be printed.
void lose(printerState& p, uint32_t lines = 1)
{
    p.unprinted = p.unprinted > UINT32_MAX - lines ? UINT32_MAX : p.unprinted + lines;
    if (!p.inSpell) {
        p.inSpell = true;
        p.lossToJournal = true;
        p.changed.notify_all();
    }
}

// On the thread, with the lock held: journals a spell's first loss, the lock released meanwhile.
void journalLoss(printerState& p, grankedLock& l)
{
    if (!p.lossToJournal)
        return;
    p.lossToJournal = false;
    l.unlock();
    plog::write(gstr::loaded(textNotPrinting), plogKind::fault, plogWindow::shown, plogReach::local);
    l.lock();
}

enum class printOutcome { printed, failed, stopped };

// On the thread, without the lock: the bytes to the device, slice after slice while the
// printer holds them back. A stop ends the wait; a failed device loses the rest.
printOutcome print(printerState& p, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(bytes.size() - at, INT32_MAX));
        const int32_t taken = p.device->write(bytes.data() + at, count, plogPrinter::sliceMs);
        if (taken < 0)
            return printOutcome::failed;
        at += static_cast<size_t>(taken);
        if (at < bytes.size()) {
            grankedLock l(p.lock);
            if (p.stopping)
                return printOutcome::stopped;
            journalLoss(p, l);
        }
    }
    return printOutcome::printed;
}

void run(void*)
{
    printerState& p = state();
    grankedLock l(p.lock);
    for (;;) {
        p.changed.wait(l, [&] { return p.stopping || p.lossToJournal || !p.lines.empty() || (p.unprinted > 0 && !p.countHeld); });
        journalLoss(p, l);
        const bool drained = p.lines.empty() && (p.unprinted == 0 || p.countHeld);
        if (p.stopping && (drained || static_cast<int32_t>(getTickCount() - p.drainEnd) >= 0))
            break;
        if (drained)
            continue;
        queuedLine line;
        if (!p.lines.empty()) {
            line = std::move(p.lines.front());
            p.lines.pop_front();
            p.bytes -= line.bytes.size();
        } else {
            // Nothing waits after the lines it did not print: their count alone.
            line.unprintedBefore = p.unprinted;
            p.unprinted = 0;
        }
        l.unlock();

        printOutcome outcome = printOutcome::printed;
        if (line.unprintedBefore > 0) {
            const gstr message = countText(textPrintingAgain, line.unprintedBefore);
            const gstr text = journalEntryTextNow(message);
            std::string counted(text.c_str(), static_cast<size_t>(text.length));
            counted.append(p.lineTerm.c_str(), static_cast<size_t>(p.lineTerm.length));
            outcome = print(p, counted);
            if (outcome == printOutcome::printed)
                plog::write(message, plogKind::recovered, plogWindow::shown, plogReach::local);
        }
        const bool countPrinted = line.unprintedBefore > 0 && outcome == printOutcome::printed;
        if (outcome == printOutcome::printed && !line.bytes.empty())
            outcome = print(p, line.bytes);

        l.lock();
        if (line.unprintedBefore > 0 && !countPrinted) {
            p.unprinted = p.unprinted > UINT32_MAX - line.unprintedBefore ? UINT32_MAX : p.unprinted + line.unprintedBefore;
            p.countHeld = true;
        }
        if (countPrinted)
            p.inSpell = false;
        if (!line.bytes.empty())
            --p.waiting;
        if (outcome == printOutcome::stopped) {
            // Left to the close, which counts it with the rest.
            if (!line.bytes.empty() && !line.keepAlive)
                p.unprinted = p.unprinted == UINT32_MAX ? p.unprinted : p.unprinted + 1;
            break;
        }
        if (outcome == printOutcome::printed)
            p.countHeld = false;
        else if (!line.bytes.empty() && !line.keepAlive)
            lose(p);
    }
    p.running = false;
    p.changed.notify_all();
}

// With nothing else running the printer: stops its thread and returns how many lines were not
// printed (queued, carried, counted).
uint32_t stopThread(printerState& p)
{
    grankedLock l(p.lock);
    p.printing = false;
    if (p.running) {
        p.stopping = true;
        p.drainEnd = getTickCount() + plogPrinter::closingDrainMs;
        p.changed.notify_all();
        p.changed.wait(l, [&] { return !p.running; });
    }
    p.stopping = false;
    uint32_t unprinted = p.unprinted;
    for (const queuedLine& line : p.lines) {
        const uint64_t more = uint64_t{line.keepAlive ? 0u : 1u} + line.unprintedBefore;
        unprinted = unprinted > UINT32_MAX - more ? UINT32_MAX : unprinted + static_cast<uint32_t>(more);
    }
    p.lines.clear();
    p.bytes = 0;
    p.waiting = 0;
    p.unprinted = 0;
    p.countHeld = false;
    p.lossToJournal = false;
    p.inSpell = false;
    return unprinted;
}
}

void plogPrinter::setDevice(std::unique_ptr<plogPortDevice> device)
{
    printerState& p = state();
    stopThread(p);
    if (p.device)
        p.device->close();
    guard l(p.lock);
    p.device = std::move(device);
}

plogPrinter::opening plogPrinter::open(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity,
                                       int32_t stopBits, int32_t flowControl, int32_t lineTermKind, int32_t loadDelay)
{
    printerState& p = state();
    stopThread(p);
    {
        guard l(p.lock);
        switch (lineTermKind) {
        case 1: p.lineTerm = "\r"; break;
        case 2: p.lineTerm = "\n"; break;
        case 3: p.lineTerm = "\r\n"; break;
        default: break;
        }
    }
    // No thread runs: the device is this one's until the thread starts.
    if (!p.device || !p.device->open(devicePath, baudRate, dataBits, parity, stopBits, flowControl))
        return opening::deviceFailed;
    {
        guard l(p.lock);
        p.loadDelay = loadDelay;
        p.running = true;
        p.printing = true;
    }
    gthread starter;
    if (starter.start(run, nullptr)) {
        threadStarted(threadUse::journalPrinter);
        return opening::printing;
    }
    {
        guard l(p.lock);
        p.running = false;
        p.printing = false;
    }
    p.device->close();
    journalRefusedThread(threadUse::journalPrinter);
    return opening::threadRefused;
}

void plogPrinter::armGate(const gdateTime& universalNow)
{
    printerState& p = state();
    guard l(p.lock);
    if (p.printing)
        p.gate = universalNow.addMilliseconds(p.loadDelay < 0 ? 0u : static_cast<uint32_t>(p.loadDelay));
}

void plogPrinter::queueLine(const gdateTime& universal, const gstr& text)
{
    printerState& p = state();
    guard l(p.lock);
    if (!p.printing || universal < p.gate)
        return;
    const size_t size = static_cast<size_t>(text.length) + static_cast<size_t>(p.lineTerm.length);
    if (p.waiting >= lineBound || (p.waiting > 0 && p.bytes + size > byteBound)) {
        lose(p);
        return;
    }
    queuedLine line;
    line.bytes.reserve(size);
    line.bytes.append(text.c_str(), static_cast<size_t>(text.length));
    line.bytes.append(p.lineTerm.c_str(), static_cast<size_t>(p.lineTerm.length));
    line.unprintedBefore = p.unprinted;
    p.unprinted = 0;
    p.countHeld = false;
    p.bytes += size;
    ++p.waiting;
    p.lines.push_back(std::move(line));
    p.changed.notify_all();
}

void plogPrinter::keepAlive(const gstr& text)
{
    printerState& p = state();
    guard l(p.lock);
    if (!p.printing || p.waiting > 0)
        return;
    queuedLine line;
    line.bytes.append(text.c_str(), static_cast<size_t>(text.length));
    line.bytes.append(p.lineTerm.c_str(), static_cast<size_t>(p.lineTerm.length));
    line.keepAlive = true;
    p.bytes += line.bytes.size();
    ++p.waiting;
    p.lines.push_back(std::move(line));
    p.changed.notify_all();
}

void plogPrinter::close()
{
    printerState& p = state();
    const uint32_t unprinted = stopThread(p);
    if (p.device)
        p.device->close();
    if (unprinted > 0)
        plog::write(countText(textClosedUnprinted, unprinted), plogKind::fault, plogWindow::shown, plogReach::local);
}

size_t plogPrinter::waiting()
{
    printerState& p = state();
    guard l(p.lock);
    return p.waiting;
}

void plogPrinter::reset()
{
    printerState& p = state();
    stopThread(p);
    if (p.device)
        p.device->close();
    guard l(p.lock);
    p.device.reset();
    p.lineTerm = gstr();
    p.loadDelay = -1;
    p.gate = gdateTime(-1, -1, -1, -1, -1, -1, -1);
}
