/*
 * Sends, answers and recognises the probe by which consoles find each other. The responder waits
 * on its thread for the network, binds, and echoes what its gate admits; the finder sends the
 * probe from its own socket and reports echoes that come from where the probe went. Both publish a
 * pointer to a socket on their thread's stack under a mutex, so that stop() can close it from
 * another thread and wake the blocked receive. The remembered addresses, shared by the whole
 * program behind a mutex of their own, tell the finder whom to ask besides the broadcast address.
 */
#include "network/gconsoleProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/gsocketStream.h"
#include "base/gthread.h"
#include "platform/clock.h"
#include "platform/errortext.h"
#include "platform/socket.h"
#include "platform/textcodec.h"

namespace {

constexpr int responderBindFailedText = 59470;
constexpr int portTakenText = 59471;
constexpr int notOurAddressText = 59472;
constexpr int accessDeniedText = 59473;

gevent& networkReady()
{
    // Manual reset, not signalled: set once for the whole run. Never destroyed: the responder
    // may still wait on it when the program ends before the network was ready.
    static gevent& event = *new gevent(true, false);
    return event;
}

// The remembered list is replaced whole under the mutex and read as a copy.
std::mutex& hostListMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Gives the shared list itself, so the caller must hold hostListMutex() for as long as it uses the
// reference.
hostAddressList& hostList()
{
    static hostAddressList list{};
    return list;
}

gregistryKey settingsKey() { return gregistryKey(gstr("Settings")); }

// An address (network order) as a number whose lowest bit is the last of its dotted form, and back.
uint32_t asNumber(uint32_t address)
{
    uint8_t b[4];
    std::memcpy(b, &address, sizeof b);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}

uint32_t asAddress(uint32_t number)
{
    const uint8_t b[4] = {static_cast<uint8_t>(number >> 24), static_cast<uint8_t>(number >> 16),
                          static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
    uint32_t address = 0;
    std::memcpy(&address, b, sizeof b);
    return address;
}

gstr bindFailureReason(int error)
{
    switch (error) {
    case EADDRINUSE: return gstr::loaded(portTakenText);
    case EADDRNOTAVAIL: return gstr::loaded(notOurAddressText);
    case EACCES: return gstr::loaded(accessDeniedText);
    default: return gstr(systemErrorTextCp1252(error).c_str());
    }
}

}

probeSettings probeSettings::read()
{
    probeSettings settings;
    // The operator's choice, kept with the user's profile as the preferences sheet writes it.
    settings.localOnly = readSetting(setting(gsettingPlace::profile, "ShowLocalOnly")) != 0;
    gstr text = settingsKey().readString(gstr("BroadcastAddress"), gstr(""));
    // Parsed into a local, so that text which is no address leaves the default of 0 in the
    // settings.
    uint32_t address = 0;
    if (text.length > 0 && parseAddress(std::string(text.data, static_cast<size_t>(text.length)), address))
        settings.broadcastAddress = address;
    return settings;
}

bool sendProbe(fudpSocket& socket, const probeSettings& settings, const hostAddressList& remembered)
{
    bool sent = true;
    if (!settings.localOnly)
        for (uint32_t address : remembered) {
            if (address == 0)
                break;
            // The send stands before the && so that one failure does not keep the later addresses
            // from being probed; the result still stays false.
            sent = socket.sendTo(probeText, probeLength, address, probePort) && sent;
        }
    // A loopback "broadcast" address needs no permission, and asking for it does no harm.
    socket.enableBroadcast();
    return socket.sendTo(probeText, probeLength, settings.broadcastAddress, probePort) && sent;
}

gprobeTargets::gprobeTargets(const probeSettings& settings, const hostAddressList& remembered,
                             const std::vector<ipv4Network>& interfaces)
{
    if (!settings.localOnly)
        for (uint32_t address : remembered) {
            if (address == 0)
                break;
            hosts.push_back(address);
        }
    const uint32_t broadcast = settings.broadcastAddress == 0 ? 0xFFFFFFFFu : settings.broadcastAddress;
    if (broadcast == 0xFFFFFFFFu) {
        networks = interfaces;
        return;
    }
    // An interface's own mask is exact, so a match here is preferred to the guess from the address
    // below.
    for (const ipv4Network& n : interfaces)
        if (n.broadcast() == broadcast)
            networks.push_back(n);
    if (!networks.empty())
        return;
    // The host part of a broadcast address is all ones: the widest network it can end.
    const uint32_t value = asNumber(broadcast);
    uint32_t host = 0;
    while (host != 0xFFFFFFFFu && (value & (host << 1 | 1)) == (host << 1 | 1))
        host = host << 1 | 1;
    networks.push_back({broadcast, asAddress(~host)});
}

bool gprobeTargets::isTarget(uint32_t address, uint16_t port) const
{
    if (port != probePort)
        return false;
    if (std::find(hosts.begin(), hosts.end(), address) != hosts.end())
        return true;
    return std::any_of(networks.begin(), networks.end(), [&](const ipv4Network& n) { return n.contains(address); });
}

// Address and port mean something only with a result of 1; after 0 they may still hold the sender
// of a datagram that was passed over.
int receiveProbe(fudpSocket& socket, uint32_t& address, uint16_t& port)
{
    char buffer[probeLength];
    while (socket.receiveFrom(buffer, probeLength, address, port))
        if (std::memcmp(buffer, probeText, probeLength) == 0)
            return 1;
    return 0;
}

bool gprobeGate::isAcceptableSender(uint32_t address, uint16_t port)
{
    // The first byte in memory is the first number of the dotted form.
    uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    if (address == 0 || address == 0xFFFFFFFFu || bytes[0] >= 224) // multicast and reserved
        return false;
    return port != probePort && port != 0;
}

bool gprobeGate::admits(const void* bytes, size_t count, uint32_t address, uint16_t port, uint32_t now)
{
    // Content and sender are checked before the rate, so that datagrams which get no answer do not
    // use up the window's count. That count is shared by all senders.
    if (count != probeLength || std::memcmp(bytes, probeText, probeLength) != 0)
        return false;
    if (!isAcceptableSender(address, port))
        return false;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // is 512 ms, still the same window.
    if (!started || now - windowStart >= 1000) {
        started = true;
        windowStart = now;
        answersInWindow = 0;
    }
    if (answersInWindow >= maxAnswersPerSecond)
        return false;
    ++answersInWindow;
    return true;
}

void signalNetworkReady() { networkReady().set(); }

void runProbeResponder(void* argument)
{
    auto& responder = *static_cast<gprobeResponder*>(argument);
    gevent* const wakes[] = {&networkReady(), &responder.stopRequested};
    // Index 0 is the network's event. With both events set the wait may still give 0, so the flag
    // is checked as well.
    if (gevent::waitAny(wakes, 2) != 0 || responder.stopping.load()) {
        // Set although nothing was bound, so that whoever waits for ready is released.
        responder.ready.set();
        responder.ended.set();
        return;
    }
    if (responder.addressFromSetting)
        responder.localAddress = readListenAddressSetting();
    {
        fudpSocket socket(probePort, responder.localAddress);
        // A failed bind does not return here: ready, the withdrawal of the pointer and ended are
        // all still reached on the common path.
        if (socket.bindError() != 0) {
            gstr message("");
            message.appendFormat(gstr::loaded(responderBindFailedText), gstr(addressText(responder.localAddress).c_str()),
                                 bindFailureReason(socket.bindError()));
            writeJournalEntry(message, journalFaultKind);
        }
        {
            // stop() sets stopping under the same guard, so either it finds the pointer and closes
            // the socket, or the check below sees the flag; no order of the two leaves the receive
            // blocked.
            std::lock_guard<std::mutex> hold(responder.guard);
            responder.socket = &socket;
            responder.listening = socket.isOpen();
            // A stop that came before the socket was published finds it here.
            if (responder.stopping.load())
                socket.close();
        }
        responder.ready.set();
        gprobeGate gate;
        char buffer[probeLength];
        uint32_t address = 0;
        uint16_t port = 0;
        while (socket.receiveFrom(buffer, probeLength, address, port)) {
            ++responder.received;
            if (!gate.admits(buffer, probeLength, address, port, getTickCount()))
                continue;
            socket.sendTo(probeText, probeLength, address, port);
            ++responder.answered;
        }
        // The pointer is withdrawn before the socket is destroyed at the end of this block, so
        // stop() can never close a socket that is gone.
        std::lock_guard<std::mutex> hold(responder.guard);
        responder.listening = false;
        responder.socket = nullptr;
    }
    // Comes after the block, when the socket no longer exists, because stop() returns on this
    // event and the responder may then be started again or destroyed.
    responder.ended.set();
}

bool gprobeResponder::start(uint32_t address, bool fromSetting)
{
    // Claims the responder in one step, so that of two callers only one starts a thread. running
    // stays true until stop(), even if the thread has ended by itself, so a new start needs a
    // stop() first.
    if (running.exchange(true))
        return false;
    localAddress = address;
    addressFromSetting = fromSetting;
    // All of this is reset before the thread exists; done later, it could wipe out what the new
    // thread or a stop() had already set.
    stopping = false;
    ended.reset();
    ready.reset();
    stopRequested.reset();
    gthread thread;
    if (!thread.start(&runProbeResponder, this)) {
        running = false;
        journalRefusedThread(threadUse::probeResponder);
        return false;
    }
    threadStarted(threadUse::probeResponder);
    return true;
}

void gprobeResponder::stop()
{
    if (!running.load())
        return;
    {
        std::lock_guard<std::mutex> hold(guard);
        stopping = true;
        // The guard keeps the socket alive during the close, since the thread needs it to withdraw
        // the pointer.
        if (socket)
            socket->close();
    }
    stopRequested.set();
    // Waited for without the guard, which the thread must take once more before it ends.
    ended.wait();
    running = false;
}

namespace {
gprobeResponder& programResponder()
{
    // Never deleted: its thread may still be starting when the program ends in a hurry.
    static gprobeResponder& responder = *new gprobeResponder;
    return responder;
}
}

// The 0 is only a placeholder: the thread replaces it with the listen address setting once the
// network is ready.
bool startProbeResponder() { return programResponder().start(0, true); }

void stopProbeResponder() { programResponder().stop(); }

bool gconsoleFinder::run(const probeSettings& settings, const found& report, bool lookUpNames)
{
    fudpSocket own(0, fsocket::getLocalAddress());
    {
        std::lock_guard<std::mutex> hold(guard);
        // Catches a stop() that came before the socket was published. stopping is never cleared,
        // so a finder can be run only until its first stop().
        if (stopping.load())
            return true;
        socket = &own;
    }
    const hostAddressList remembered = rememberedHostAddresses();
    const gprobeTargets targets(settings, remembered, interfaceNetworks());
    bool sent = sendProbe(own, settings, remembered);
    std::unordered_set<uint32_t> seen;
    uint32_t address = 0;
    uint16_t port = 0;
    while (sent && receiveProbe(own, address, port)) {
        // The target test comes first, so that strangers' addresses do not pile up in seen;
        // insert's second is false for an address already reported.
        if (!targets.isTarget(address, port) || !seen.insert(address).second)
            continue;
        std::string name = lookUpNames ? getHostName(address, nameLookupMs) : std::string();
        if (name.empty())
            name = addressText(address);
        report(address, name);
    }
    std::lock_guard<std::mutex> hold(guard);
    socket = nullptr;
    return sent;
}

void gconsoleFinder::stop()
{
    std::lock_guard<std::mutex> hold(guard);
    stopping = true;
    if (fudpSocket* s = socket.load())
        s->close();
}

hostAddressList rememberedHostAddresses()
{
    std::lock_guard<std::mutex> hold(hostListMutex());
    return hostList();
}

// Remembering C in the list A, B, C gives C, A, B. The address must not be 0, which would end the
// list at its first place.
void rememberHostAddress(uint32_t address)
{
    std::lock_guard<std::mutex> hold(hostListMutex());
    const hostAddressList& old = hostList();
    hostAddressList next{};
    size_t n = 0;
    next[n++] = address;
    // Reads at most 24 old places, so that with the new address in front next cannot overflow its
    // 25.
    for (size_t i = 0; i + 1 < rememberedHostCount && old[i] != 0; ++i)
        if (old[i] != address)
            next[n++] = old[i];
    hostList() = next;
}

void loadRemoteHostAddresses()
{
    // Starts as zeros, so a stored value of 8 bytes gives two addresses and the 0 after them ends
    // the list. The mutex is taken only after the settings have been read.
    hostAddressList list{};
    uint8_t bytes[sizeof list]{};
    int32_t size = settingsKey().readBinary(gstr("RemoteHostAddresses"), bytes, sizeof bytes);
    // A shorter value fills the front; a longer one is not read.
    if (size > 0)
        std::memcpy(list.data(), bytes, static_cast<size_t>(size));
    std::lock_guard<std::mutex> hold(hostListMutex());
    hostList() = list;
}

bool saveRemoteHostAddresses()
{
    // Works on a copy, so that the mutex is not held while the settings are written.
    hostAddressList list = rememberedHostAddresses();
    return settingsKey().writeBinary(gstr("RemoteHostAddresses"), list.data(), static_cast<int32_t>(sizeof list));
}
