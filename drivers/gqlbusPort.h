#pragma once
// A serial port on which the console answers as a device of a serial bus.
//
// While open, the port's thread reads request frames (gqlbusFrameReader) and answers each
// frame for the console's address with one reply frame: ACK or NAK, the address, a value byte
// (the request's opcode), a text, ETX and the XOR of every byte before it. 'U' asks who is
// signed on, signs the port's user on ("UR" and a name, at the port's "UserLevel": the bus
// carries no password, the port's wiring is its trust) or off ("U-"); 'A' acknowledges every
// alarm; any other opcode is a request of the open station's REQUEST blocks, answered under
// the bus mutex so that the station cannot close in the middle of it.
//
// Threads: open, close and readSettings run on the caller's thread (start-up, the uplink
// dialogs), one at a time; the port's own thread reads and answers. sendReply may be called
// from any thread while a frame is answered (the program that answers a request runs on a task
// thread of its own, and the answer waits for it): the reply is kept, and the port's thread
// writes it once the answer is over, out of the bus mutex, so that a device that stops taking
// bytes holds its own port alone.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "drivers/gbusPortSettings.h"
#include "drivers/gserialDevice.h"
#include "network/gsignOn.h"
#include "definition/gqlbusAnswerPort.h"

class gqlbusPort : public gserialDevice, public gqlbusAnswerPort {
public:
    static constexpr uint8_t ack = 0x06;
    static constexpr uint8_t nak = 0x15;
    // The value byte of the answer to a frame without an opcode.
    static constexpr uint8_t noOpcode = '?';

    // Closed: no device, no thread.
    explicit gqlbusPort(const gstr& deviceName);
    // Stops the thread and closes the device; neither the settings nor the sign-on change.
    ~gqlbusPort() override;

    // Opens the device with the settings and starts the port's thread (an open port is reopened).
    // 1 when it runs. Only then, when store is set, the settings are written with "Open" 1: a
    // failed open leaves the stored settings as they were, and a port that ran keeps running on
    // its previous settings.
    int open(const gbusPortSettings& settings, int store);
    // Signs the port's user off, stops the thread, closes the device and writes "Open" 0.
    void close();
    // The stored settings of the port (or the defaults), else the fallback of a new record.
    void readSettings(gbusPortSettings& out) const;
    // One reply frame, written once the frame being answered is answered.
    void sendReply(int32_t kind, uint8_t valueByte, const gstr& text) override;
    gbusSignOnPort& signOnRecord() override { return session; }

    bool isRunning() const { return running.load(); }
    // The settings of the last successful open.
    gbusPortSettings settings() const;
    // Bytes the thread has taken from the device since the port was made (tests wait on it).
    uint32_t bytesTaken() const { return taken.load(); }

    // Answers one payload as the port's thread does, then writes the reply (the fuzzer's entry;
    // on a closed port the reply is dropped).
    void dispatch(const gstr& payload);

    // For closeAllBusPorts: ends the thread without waiting for it.
    void askToStop();
    // After the thread ended: the device closes, nothing is written.
    void closeDevice();

    const gstr name;
    // 1 while the open station has a PORT on this device.
    std::atomic<int32_t> usedByStation{0};
    // The port's own sign-on record; its level is the port's "UserLevel".
    gbusSignOnPort session;

private:
    static void threadMain(void* port);
    void run();
    bool startThread();
    void stopThread();
    // 1 a byte, 2 a byte that came after the gap allowed inside a frame, 0 the gap passed
    // without one, -1 the read ended (stop, or a device that failed).
    int nextByte(uint8_t& byte, bool insideFrame, uint32_t lastByteAt);
    void answer(const gstr& payload);
    void writeReplies();
    void userFunctions(const gstr& payload);
    void acknowledgeAlarms(const gstr& payload);
    void stationRequest(const gstr& payload);

    // Serialises open, close and the destructor.
    mutable gmutex control{glockRank::busPortControl};
    // The replies made while a frame is answered, waiting for the port's thread; a leaf.
    std::mutex replyLock;
    std::vector<gstr> replies;
    gbusPortSettings current;
    std::atomic<uint8_t> address{'0'};
    std::atomic<int32_t> stop{0};
    std::atomic<bool> running{false};
    std::atomic<uint32_t> taken{0};
    // Signalled while no thread runs for the port.
    gevent threadEnded{false, false};
    // Wakes the thread's pause after a failed device.
    gevent wake{true, true};
};
