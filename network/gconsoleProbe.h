#pragma once
// Consoles find each other with one fixed UDP datagram, the probe, on port 8700: every running
// console echoes it to whoever sent it. A console that sends it to the addresses it remembers
// and to the broadcast address learns, from the echoes, which computers run the console.
//
// The responder answers only the exact probe, from an ordinary port (never 8700, which would be
// another responder's echo and start an endless exchange) of a single sender (never a zero,
// broadcast or multicast address), and at most maxAnswersPerSecond times a second, so that a
// forged sender cannot turn the consoles on a third machine. It binds port 8700 of the listen
// address ("Settings\ListenAddress"), so that several consoles of one machine each answer on
// their own address; a bind that fails is journaled once and the responder ends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/gsyncObjects.h"
#include "platform/udpsocket.h"

constexpr char probeText[] = "Just say \"NO\" to Zorb!";
constexpr size_t probeLength = sizeof probeText - 1; // 22: sent without its NUL
constexpr uint16_t probePort = 8700;

// Where sendProbe sends: "Settings\ShowLocalOnly" (1: the broadcast address only) and
// "Settings\BroadcastAddress" (dotted; missing or bad: 255.255.255.255).
struct probeSettings {
    bool localOnly = false;
    uint32_t broadcastAddress = 0; // network order; 0: 255.255.255.255

    static probeSettings read();
};

// The addresses the console has linked to, most recent first; the first 0 ends the list.
constexpr size_t rememberedHostCount = 25;
using hostAddressList = std::array<uint32_t, rememberedHostCount>;

// Unless localOnly, the probe to port 8700 of every remembered address, in list order; then,
// in every case, to the broadcast address. False when a datagram could not be sent.
bool sendProbe(fudpSocket& socket, const probeSettings& settings, const hostAddressList& remembered);

// Where a probe went, and so whose echo is a console's: one from port 8700 of a remembered
// address that was probed, or of the broadcast's network. That network is, for
// 255.255.255.255, every network of this machine's interfaces; for another address, those of
// the interfaces whose broadcast it is, else the widest network it can be the broadcast of
// (10.1.2.255: 10.1.2.0/24; an address whose last bit is 0: that address alone). Anyone may
// send the probe's 22 bytes to a searching console, from anywhere.
class gprobeTargets {
public:
    gprobeTargets(const probeSettings& settings, const hostAddressList& remembered, const std::vector<ipv4Network>& interfaces);
    bool isTarget(uint32_t address, uint16_t port) const;

private:
    std::vector<uint32_t> hosts;
    std::vector<ipv4Network> networks;
};
// Receives until a datagram equals the probe: 1 with its sender, or 0 when receiving failed
// (the socket was closed).
int receiveProbe(fudpSocket& socket, uint32_t& address, uint16_t& port);

// What the responder answers: the exact probe from an acceptable sender, within the rate.
class gprobeGate {
public:
    static constexpr uint32_t maxAnswersPerSecond = 20;

    // now: a tick count in ms. True when the datagram is to be echoed (and counted).
    bool admits(const void* bytes, size_t count, uint32_t address, uint16_t port, uint32_t now);
    // The sender alone: not zero, broadcast or multicast, nor port 8700 or 0.
    static bool isAcceptableSender(uint32_t address, uint16_t port);

private:
    uint32_t windowStart = 0;
    uint32_t answersInWindow = 0;
    bool started = false;
};

// Sets the network-ready event that the responder waits for before it binds.
void signalNetworkReady();

// The responder: its own plain worker thread answers probes until its socket fails or stop().
class gprobeResponder {
public:
    gprobeResponder() = default;
    ~gprobeResponder() { stop(); }
    gprobeResponder(const gprobeResponder&) = delete;
    gprobeResponder& operator=(const gprobeResponder&) = delete;

    // Starts the thread, which binds port 8700 of the local address (network order; 0: every
    // one) once the network is ready; fromSetting: of "Settings\ListenAddress" as it reads
    // then. False when it could not start.
    bool start(uint32_t localAddress, bool fromSetting = false);
    // Closes the socket and waits for the thread to end; a thread still waiting for the
    // network ends without binding.
    void stop();

    // For tests: the datagrams of probe length read and those answered.
    std::atomic<uint32_t> received{0};
    std::atomic<uint32_t> answered{0};
    // Set once the socket is bound (or failed to bind).
    gevent ready{true, false};
    bool isListening() const { return listening.load(); }

private:
    friend void runProbeResponder(void* responder);
    // Guards the socket's publication: stop() closes it only while the thread holds it.
    std::mutex guard;
    fudpSocket* socket = nullptr;
    std::atomic<bool> stopping{false};
    std::atomic<bool> listening{false};
    std::atomic<bool> running{false};
    uint32_t localAddress = 0;
    bool addressFromSetting = false;
    gevent ended{true, false};
    gevent stopRequested{true, false}; // wakes a thread still waiting for the network
};

// The responder thread's function.
void runProbeResponder(void* responder);

// The console's own responder, started once before the application's start-up (which signals
// the network ready after reading the settings' store is possible), and stopped before the
// program ends, so that its thread is done with the program's tables before they go.
bool startProbeResponder();
void stopProbeResponder();

// Finding consoles: sends the probe from a port of its own and reports every console that
// echoes it (an echo from a target of the probe: gprobeTargets), each once, by host name (looked up on the finder's thread, within a bound) or
// dotted address. Runs until stop() closes its socket.
class gconsoleFinder {
public:
    using found = std::function<void(uint32_t address, const std::string& name)>;

    static constexpr int nameLookupMs = 1000;

    // Runs on the caller's thread until stop(); false when the probe could not be sent.
    bool run(const probeSettings& settings, const found& report, bool lookUpNames = true);
    // From any thread: ends run at once.
    void stop();

private:
    std::atomic<fudpSocket*> socket{nullptr};
    std::atomic<bool> stopping{false};
    std::mutex guard;
};

hostAddressList rememberedHostAddresses();
// Puts the address first, followed by the others of the old list's first 24 places in their
// order: the 25th never stays, even when the address was already there.
void rememberHostAddress(uint32_t address);
// "Settings\RemoteHostAddresses" (100 bytes as held in memory); a missing value: no address.
void loadRemoteHostAddresses();
bool saveRemoteHostAddresses();
