/*
 * Runs a serial port as a bus device: one thread reads bytes, hands them to the frame reader and
 * answers each completed payload. The first payload byte selects the sign-on functions, the alarm
 * acknowledgement or the station's requests. Replies are built and queued while the answer is
 * worked out, then written by dispatch after it has returned. Opening and closing are serialised
 * by the control mutex, and the thread must have ended before its device is closed or reopened; a
 * stop flag, an event and aborted reads bring that end about.
 */
#include "drivers/gqlbusPort.h"

#include <algorithm>
#include <utility>

#include "base/grequest.h"
#include "base/gthread.h"
#include "base/jhash.h"
#include "definition/gqlbusRequest.h"
#include "definition/gqlbusRequestTable.h"
#include "definition/gsignOnState.h"
#include "drivers/gqlbusFrameReader.h"
#include "drivers/gqlbusPorts.h"
#include "platform/charclass.h"
#include "platform/clock.h"
#include "registers/gactionAuthor.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"

namespace {

using namespace qlbusRefusal;

// A failed device (hung up, unplugged) is looked at again after this pause.
constexpr uint32_t failedDevicePauseMs = 1000;

constexpr int textFromSerialPort = 60329; // "^1 (à partir du port série ^2)"

// Every register of the station acknowledged, on the request-queue thread, by the bus's user.
class acknowledgeEveryRegister : public grequest {
public:
    explicit acknowledgeEveryRegister(gstr who) : who(std::move(who)) {}
    void execute() override
    {
        // Kept alive for the whole walk, so that each acknowledgement is made under this author.
        gactionAuthor author(who);
        jhashIterator walk(gregisterTable);
        gregister* r = nullptr;
        while (walk.get(r))
            r->acknowledge();
    }

private:
    gstr who;
};

}

gqlbusPort::gqlbusPort(const gstr& deviceName) : name(deviceName), session(deviceName, current.userLevel) {}

gqlbusPort::~gqlbusPort()
{
    gmutexLock hold(control);
    stopThread();
    gserialDevice::close();
}

gbusPortSettings gqlbusPort::settings() const
{
    gmutexLock hold(control);
    return current;
}

void gqlbusPort::readSettings(gbusPortSettings& out) const
{
    if (!readBusPortSettings(name, out, true))
        out = gbusPortSettings();
}

int gqlbusPort::open(const gbusPortSettings& s, int store)
{
    gmutexLock hold(control);
    // Read before stopThread, since the thread clears running as it ends.
    const bool wasRunning = running.load();
    stopThread();
    gserialDevice::close();
    if (!gserialDevice::open(name, s.baud, s.dataBits, s.parity, s.stopBits, s.flow)) {
        // current still holds the previous settings, so they can bring the port back; the caller
        // gets 0 all the same.
        if (wasRunning &&
            gserialDevice::open(name, current.baud, current.dataBits, current.parity, current.stopBits, current.flow))
            startThread();
        return 0;
    }
    current = s;
    // Set before the thread starts, because run reads it once to build its frame reader.
    address = s.address;
    {
        gmutexLock signOnHold(localSecurityLevels().signOnLock);
        session.user.level = s.userLevel;
    }
    if (!startThread()) {
        gserialDevice::close();
        return 0;
    }
    if (store)
        writeBusPortSettings(name, s, 1);
    return 1;
}

void gqlbusPort::close()
{
    signOff(busOwner(), &session);
    gmutexLock hold(control);
    stopThread();
    gserialDevice::close();
    markBusPortClosed(name);
}

void gqlbusPort::askToStop()
{
    // Set first, so that a thread released by the event or by the aborted read finds it when it
    // tests the loop condition.
    stop = 1;
    wake.set();
    abortReads();
}

void gqlbusPort::closeDevice()
{
    gmutexLock hold(control);
    gserialDevice::close();
}

bool gqlbusPort::startThread()
{
    // Counted before the start: a thread that ended at once would otherwise lower the count before
    // it was raised.
    ++busPortThreads();
    threadEnded.reset();
    stop = 0;
    wake.reset();
    // An abort left from an earlier stop would end the new thread's first read.
    clearAbort();
    running = true;
    gthread thread;
    if (thread.start(&gqlbusPort::threadMain, this)) {
        threadStarted(threadUse::busPort, name);
        return true;
    }
    running = false;
    threadEnded.set();
    --busPortThreads();
    journalRefusedThread(threadUse::busPort, name);
    return false;
}

void gqlbusPort::stopThread()
{
    askToStop();
    threadEnded.wait(gtimeout::forever);
    // Cleared only after the thread ended; any earlier, a thread not yet in its read could miss
    // the abort and keep this wait from ending.
    clearAbort();
}

void gqlbusPort::threadMain(void* port) { static_cast<gqlbusPort*>(port)->run(); }

void gqlbusPort::run()
{
    gqlbusFrameReader reader(address.load());
    uint32_t lastByteAt = 0;
    while (!stop.load()) {
        uint8_t byte = 0;
        const int got = nextByte(byte, reader.insideFrame(), lastByteAt);
        if (got < 0) {
            reader.timedOut();
            // The pause keeps a failed device from spinning this loop; askToStop cuts it short
            // through wake.
            if (!stop.load() && lastReadEnd() == serialEnd::failed)
                wake.wait(gtimeout(failedDevicePauseMs));
            continue;
        }
        if (got == 0) {
            reader.timedOut();
            continue;
        }
        // The byte came after the gap: the frame under way is gone, the byte may start another.
        if (got == 2)
            reader.timedOut();
        // Stamped before the byte is counted: a test that moves the clock once it sees the count
        // must find the gap running from this byte, not from whenever the loop comes round.
        lastByteAt = getTickCount();
        ++taken;
        if (reader.take(byte))
            dispatch(reader.payload());
    }
    running = false;
    // Last: closeAllBusPorts may delete the port once the count is 0.
    threadEnded.set();
    --busPortThreads();
}

int gqlbusPort::nextByte(uint8_t& byte, bool insideFrame, uint32_t lastByteAt)
{
    // Between frames there is no deadline, so a read without a byte is passed on as an ended read,
    // not as a gap.
    if (!insideFrame)
        return readByte(byte, 0) ? 1 : -1;
    // The gap is measured on the clock facade, which a test moves by hand.
    const uint32_t deadline = lastByteAt + gqlbusFrameReader::byteGapMs;
    for (;;) {
        // The signed difference stays right when the tick count wraps: a last byte at 0xFFFFFF00
        // puts the deadline at 0x2E8, and at 0xFFFFFFF0, 240 ms later, the subtraction gives
        // 0x2F8, the 760 ms that are left.
        const int32_t left = static_cast<int32_t>(deadline - getTickCount());
        if (left <= 0)
            return 0;
        // Long waits may be cut into slices, so a read that timed out need not mean that the gap
        // is over; the loop then measures again.
        const uint32_t wait = std::min(static_cast<uint32_t>(left), gclock::current().longestBlindWait());
        if (readByte(byte, wait))
            return static_cast<int32_t>(getTickCount() - deadline) >= 0 ? 2 : 1;
        if (lastReadEnd() != serialEnd::timedOut)
            return -1;
    }
}

void gqlbusPort::sendReply(int32_t kind, uint8_t valueByte, const gstr& text)
{
    gstr frame;
    frame.appendCharacter(static_cast<char>(kind == acknowledgement ? ack : nak));
    frame.appendCharacter(static_cast<char>(address.load()));
    frame.appendCharacter(static_cast<char>(valueByte));
    frame.append(text);
    frame.appendCharacter(static_cast<char>(gqlbusFrameReader::etx));
    uint8_t sum = 0;
    // Covers the frame from ACK or NAK to ETX, before the sum itself is added: 0x06, 0x30, 0x55,
    // 0x03 give 0x60.
    for (int32_t i = 0; i < frame.length; ++i)
        sum ^= static_cast<uint8_t>(frame.data[i]);
    frame.appendCharacter(static_cast<char>(sum));
    std::lock_guard<std::mutex> hold(replyLock);
    replies.push_back(std::move(frame));
}

void gqlbusPort::writeReplies()
{
    std::vector<gstr> taken;
    {
        std::lock_guard<std::mutex> hold(replyLock);
        // Emptied under the lock and written outside it, so a slow device does not hold up a
        // thread in sendReply.
        taken.swap(replies);
    }
    for (const gstr& frame : taken)
        write(frame);
}

void gqlbusPort::dispatch(const gstr& payload)
{
    answer(payload);
    writeReplies();
}

void gqlbusPort::answer(const gstr& payload)
{
    // Comes before the switch, which reads the first byte.
    if (payload.length == 0) {
        sendReply(refusal, noOpcode, gstr(unknownOpcode));
        return;
    }
    switch (payload.data[0]) {
    case 'U': userFunctions(payload); break;
    case 'A': acknowledgeAlarms(payload); break;
    default: stationRequest(payload); break;
    }
}

void gqlbusPort::userFunctions(const gstr& payload)
{
    const uint8_t opcode = 'U';
    if (payload.length == 1) {
        const gsignOnOrigin o = signOnOriginFor(session);
        gstr text;
        switch (o.from) {
        case gsignOnOrigin::nobody: text = gstr("-"); break;
        case gsignOnOrigin::local: text = gstr("L"); break;
        case gsignOnOrigin::unnamed: text = gstr("N"); break;
        case gsignOnOrigin::thisPort: text = gstr("R"); break;
        case gsignOnOrigin::elsewhere:
            text = gstr("U");
            // Colons in the place become dashes so that the first colon ends it: place A:B and
            // name OP1 give UA-B:OP1.
            for (int32_t i = 0; i < o.place.length; ++i)
                text.appendCharacter(o.place.data[i] == ':' ? '-' : o.place.data[i]);
            text.appendCharacter(':');
            break;
        }
        text.append(o.name);
        // The reply's text is printable like every byte of the bus.
        gstr printable("");
        // Other bytes are dropped, not replaced, so the name sent can be shorter than the one
        // signed on.
        for (int32_t i = 0; i < text.length; ++i)
            if (asciiIsPrint(static_cast<unsigned char>(text.data[i])))
                printable.appendCharacter(text.data[i]);
        sendReply(acknowledgement, opcode, printable);
        return;
    }
    const char second = payload.data[1];
    if (second == '-') {
        if (payload.length > 2)
            sendReply(refusal, opcode, gstr(extraBytes));
        else if (signOff(busOwner(), &session))
            sendReply(acknowledgement, opcode, gstr(""));
        else
            sendReply(refusal, opcode, gstr(notAllowed));
        return;
    }
    if (second == 'R') {
        // The name is the second parameter, so UR alone is refused with 2 and an unknown letter
        // after U with 1; UROP1 asks to sign on OP1.
        if (payload.length == 2)
            sendReply(refusal, opcode, parameterRefusal(2));
        else if (signOnSerialBus(gstr(payload.data + 2, payload.length - 2), session))
            sendReply(acknowledgement, opcode, gstr(""));
        else
            sendReply(refusal, opcode, gstr(notAllowed));
        return;
    }
    sendReply(refusal, opcode, parameterRefusal(1));
}

void gqlbusPort::acknowledgeAlarms(const gstr& payload)
{
    const uint8_t opcode = 'A';
    if (payload.length > 1) {
        sendReply(refusal, opcode, gstr(extraBytes));
        return;
    }
    int32_t level = 0;
    gstr who;
    {
        // Level and name are copied under one hold of the lock, so that both belong to the same
        // sign-on even if it changes right after.
        gmutexLock hold(localSecurityLevels().signOnLock);
        level = session.user.level;
        who.appendFormat(gstr::loaded(textFromSerialPort), session.user.name, session.portName);
    }
    if (!busPortHoldsSignOn(session) || !levelReaches(level, localSecurityLevels().actionLevel(actionAcknowledge))) {
        sendReply(refusal, opcode, gstr(notAllowed));
        return;
    }
    // Without a station there is nothing to acknowledge: the queue does not run then.
    (new acknowledgeEveryRegister(std::move(who)))->queue(grequestWait::senderWaits);
    sendReply(acknowledgement, opcode, gstr(""));
}

void gqlbusPort::stationRequest(const gstr& payload)
{
    const uint8_t opcode = static_cast<uint8_t>(payload.data[0]);
    gmutexLock hold(busMutex());
    if (!busStationActive()) {
        sendReply(refusal, opcode, gstr(unknownOpcode));
        return;
    }
    bool known = false;
    uint32_t furthest = 0;
    jhashIterator walk(requestTable);
    gqlbusRequest* request = nullptr;
    while (walk.get(request)) {
        if (request->opcode != opcode)
            continue;
        known = true;
        // Several requests may share an opcode and differ in their prefix. Each try starts afresh
        // behind the opcode byte, and the first match answers.
        uint32_t position = 1;
        if (request->matchPrefix(payload, position)) {
            request->answer(*this, payload, position);
            return;
        }
        furthest = std::max(furthest, position);
    }
    if (!known) {
        sendReply(refusal, opcode, gstr(unknownOpcode));
        return;
    }
    // The highest position left by the failed matches gives the number: 4 gives 5, and 150 is held
    // at 98 to give 99.
    sendReply(refusal, opcode, parameterRefusal(static_cast<int32_t>(std::min<uint32_t>(furthest, 98)) + 1));
}
