/*
 * Exercises the search for consoles over UDP port 8700, from the gate that decides which probes
 * are answered, through the responder that echoes them, to the finder that decides which echoes
 * are consoles. Real sockets on loopback addresses carry the datagrams, while responders and
 * finders work in the background and the tests wait on their counters. The remembered addresses
 * tell a finder where to probe besides the broadcast address. They are shared by the whole
 * process, so the tests that use them close the registry and load the list again before they
 * start.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/gregistryKey.h"
#include "network/gconsoleProbe.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "support/privateNetwork.h"
#include "support/probeResponder.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// 127.0.0.n in network order. Each test case binds port 8700 on addresses of its own, so that the
// cases also run side by side in one network.
uint32_t loopback(uint8_t n) { return htonl(0x7F000000u | n); }

// Sends from the client and waits for the responder to have read count datagrams of probe length.
void sendAndWait(fudpSocket& client, gprobeResponder& responder, const std::string& bytes, uint32_t to, uint32_t readBefore)
{
    // An ASSERT that fails in this helper leaves the helper alone; the calling test goes on and
    // meets the failure in its later checks.
    ASSERT_TRUE(client.sendTo(bytes.data(), bytes.size(), to, probePort));
    // The responder's received count moves only for datagrams of 22 bytes, so waiting after
    // another length would run into the time limit.
    if (bytes.size() == probeLength) {
        ASSERT_TRUE(waitUntil([&] { return responder.received.load() > readBefore; }));
    }
}

TEST(probeGate, OnlyTheExactProbeFromOneOrdinarySenderIsAnswered)
{
    // The length is given so that the terminating NUL stays out; the row "with its NUL" puts it
    // back as a 23rd byte, which is refused.
    const std::string probe(probeText, probeLength);
    EXPECT_EQ(22u, probe.size());
    EXPECT_EQ("Just say \"NO\" to Zorb!", probe);
    const struct {
        const char* name;
        std::string bytes;
        uint32_t address;
        uint16_t port;
        bool answered;
    } rows[] = {
        {"the probe", probe, loopback(9), 40000, true},
        {"with its NUL", probe + '\0', loopback(9), 40000, false},
        {"one byte short", probe.substr(0, 21), loopback(9), 40000, false},
        {"22 other bytes", "Just say \"NO\" to Zorb?", loopback(9), 40000, false},
        {"from port 8700: another responder's echo", probe, loopback(9), 8700, false},
        {"from port 0", probe, loopback(9), 0, false},
        {"from 0.0.0.0", probe, 0, 40000, false},
        {"from 255.255.255.255", probe, htonl(0xFFFFFFFF), 40000, false},
        {"from a multicast address", probe, htonl(0xE0000001), 40000, false},
        {"from 239.255.255.250", probe, htonl(0xEFFFFFFA), 40000, false},
        {"from another machine", probe, htonl(0x0A000005), 1024, true},
    };
    for (const auto& row : rows) {
        // A new gate for each row keeps the limit on answers per second from refusing a row for
        // the sake of those before it.
        gprobeGate gate;
        EXPECT_EQ(row.answered, gate.admits(row.bytes.data(), row.bytes.size(), row.address, row.port, 5000)) << row.name;
    }
}

TEST(probeGate, AtMostTwentyAnswersASecond)
{
    gprobeGate gate;
    int answered = 0;
    // The 30 probes come at ticks 100 to 129 and the first 20 use up the second that began at 100.
    // Tick 1099 still belongs to it; 1100, a full 1000 later, begins the next.
    for (int i = 0; i < 30; ++i)
        answered += gate.admits(probeText, probeLength, loopback(9), 40000, 100 + static_cast<uint32_t>(i)) ? 1 : 0;
    EXPECT_EQ(20, answered);
    EXPECT_FALSE(gate.admits(probeText, probeLength, loopback(9), 40000, 1099)) << "still the same second";
    EXPECT_TRUE(gate.admits(probeText, probeLength, loopback(9), 40000, 1100)) << "a new second";
    EXPECT_TRUE(gate.admits(probeText, probeLength, loopback(9), 40000, 0xFFFFFFF0u)) << "across the tick wrap";
}

// The tests bind the protocol's port on loopback addresses of their choosing: each test process
// has a network of its own, so that no console or other run of the tests on the machine holds
// them.
TEST(privateNetwork, TheTestsNetworkIsTheLoopbackAloneUpWithPort8700FreeOnEveryAddress)
{
    ASSERT_EQ("", privateNetworkTrouble());
    ifaddrs* list = nullptr;
    ASSERT_EQ(0, getifaddrs(&list));
    std::set<std::string> interfaces;
    bool loopbackUp = false;
    // The list has an entry for each address of an interface, so lo may come up several times; the
    // set folds these into one name.
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        interfaces.insert(i->ifa_name);
        if (std::string(i->ifa_name) == "lo")
            loopbackUp = (i->ifa_flags & IFF_UP) != 0;
    }
    freeifaddrs(list);
    EXPECT_EQ(std::set<std::string>{"lo"}, interfaces);
    EXPECT_TRUE(loopbackUp);

    // Address 0 stands for all local addresses, so this one bind covers them.
    fudpSocket udp(probePort, 0);
    EXPECT_TRUE(udp.isOpen()) << "UDP 8700 of every address: " << std::strerror(udp.bindError());
    // No listener on TCP 8700 of any address. The closing connections an earlier test of this
    // process left on the port are not listeners, but they would stop a plain bind.
    std::ifstream tcp("/proc/self/net/tcp");
    ASSERT_TRUE(tcp.is_open());
    std::string line;
    // The first line of the table holds the column headings.
    std::getline(tcp, line);
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // The local column is address and port in hexadecimal: in 0100007F:21FC the part after the
        // colon is 0x21FC, which is 8700. State 0A is a listening socket.
        const unsigned port = static_cast<unsigned>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
        EXPECT_FALSE(port == probePort && state == "0A") << "a listener on TCP 8700: " << local;
    }
}

TEST(probeResponder, EchoesTheProbeFromPort8700ToTheSendersPortAndNothingElse)
{
    responder r(loopback(65));
    ASSERT_TRUE(r.console.isListening());
    fudpSocket client(0, loopback(1));
    ASSERT_TRUE(client.isOpen());

    // The last argument is the count of probe-length datagrams read before the send. It stays at 1
    // over the two datagrams of wrong length below, then goes to 2 and 3, which ends at 4 received
    // and 2 answered.
    sendAndWait(client, r.console, std::string(probeText, probeLength), loopback(65), 0);
    char echo[64];
    uint32_t from = 0;
    uint16_t port = 0;
    ASSERT_EQ(1, client.receiveFrom(echo, probeLength, from, port));
    EXPECT_EQ(std::string(probeText, probeLength), std::string(echo, probeLength));
    EXPECT_EQ(loopback(65), from);
    EXPECT_EQ(probePort, port);

    // Datagrams of another length or content, and a probe from port 8700, go unanswered; the
    // probe that follows them is answered, which shows that they were read before it.
    fudpSocket otherResponder(probePort, loopback(1));
    ASSERT_TRUE(otherResponder.isOpen());
    sendAndWait(client, r.console, std::string(probeText, 21), loopback(65), 1);
    sendAndWait(client, r.console, std::string(probeText) + "!", loopback(65), 1);
    sendAndWait(client, r.console, "Just say \"NO\" to Zorb?", loopback(65), 1);
    // These are the right 22 bytes, so they count as received; the sender's port 8700 alone keeps
    // them unanswered. Two responders could otherwise echo each other without end.
    sendAndWait(otherResponder, r.console, std::string(probeText, probeLength), loopback(65), 2);
    sendAndWait(client, r.console, std::string(probeText, probeLength), loopback(65), 3);
    ASSERT_EQ(1, client.receiveFrom(echo, probeLength, from, port));
    EXPECT_EQ(2u, r.console.answered.load());
    EXPECT_EQ(4u, r.console.received.load());
}

TEST(probeResponder, ABindThatFailsIsJournaledOnce)
{
    testJournal journal;
    // Must be bound before the responder is made, since holding the port is what makes the
    // responder's own bind fail.
    fudpSocket taken(probePort, loopback(66));
    ASSERT_TRUE(taken.isOpen());
    responder r(loopback(66));
    EXPECT_FALSE(r.console.isListening());
    // Stopping a console that never listened must not add a second line, so the journal is counted
    // after it.
    r.console.stop();
    const std::string expected = "Cette console ne répond pas aux recherches des autres consoles\u00a0: le port UDP 8700 de "
                                 "l'adresse 127.0.0.66 ne s'ouvre pas (le port est déjà pris par un autre programme).";
    int count = 0;
    for (const std::string& line : journal.lines())
        count += line.find(expected) != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, count) << journal.text();
}

// Runs a finder on its own thread and collects what it finds.
struct runningFinder {
    explicit runningFinder(const probeSettings& settings)
    {
        // The thread starts in the constructor's body, when all members exist. Started from the
        // initializer list it could use guard, found and names before they are constructed, as
        // they are declared after worker. The settings are copied, so the caller may change its
        // own.
        worker = std::thread([this, settings] {
            sent = finder.run(
                settings,
                [this](uint32_t address, const std::string& name) {
                    std::lock_guard<std::mutex> hold(guard);
                    // Counting instead of just noting the address makes a console reported twice
                    // show up as 2.
                    ++found[address];
                    names[address] = name;
                },
                false);
        });
    }
    // Covers a test that an ASSERT leaves early: destroying a thread that is still joinable would
    // end the process.
    ~runningFinder() { stop(); }
    int timesFound(uint32_t address)
    {
        std::lock_guard<std::mutex> hold(guard);
        // Looked up with find because the index operator would add an entry for an address not
        // found and so change count().
        auto at = found.find(address);
        return at == found.end() ? 0 : at->second;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> hold(guard);
        return found.size();
    }
    // Stops the search and waits for its thread.
    void stop()
    {
        // The finder is stopped before the join, as its run would otherwise go on waiting for
        // echoes and the join with it. A second call finds nothing to join, so a test may stop
        // explicitly and leave the destructor to call it again.
        finder.stop();
        if (worker.joinable())
            worker.join();
    }
    gconsoleFinder finder;
    std::thread worker;
    std::mutex guard;
    std::map<uint32_t, int> found;
    std::map<uint32_t, std::string> names;
    // What run returned. The worker writes it without the lock, so it may be read only after
    // stop() has joined the thread.
    bool sent = false;
};

TEST(consoleFinder, FindsTheRememberedAndTheBroadcastConsolesEachOnce)
{
    isolatedEnvironment env;
    registryClose();
    // Loading replaces the list an earlier test in this process may have left in memory.
    loadRemoteHostAddresses();
    rememberHostAddress(loopback(64));
    rememberHostAddress(loopback(63));
    responder three(loopback(63));
    responder four(loopback(64));
    probeSettings settings;
    settings.broadcastAddress = loopback(64);

    {
        runningFinder finder(settings);
        ASSERT_TRUE(waitUntil([&] { return finder.count() == 2; }));
        // 127.0.0.64 heard the probe twice (remembered and broadcast) and echoed both.
        ASSERT_TRUE(waitUntil([&] { return four.console.answered.load() == 2; }));
        // The search waits for answers on its socket for ever: closing it is what ends it.
        finder.stop();
        EXPECT_TRUE(finder.sent);
        EXPECT_EQ(1, finder.timesFound(loopback(63)));
        EXPECT_EQ(1, finder.timesFound(loopback(64)));
        EXPECT_EQ("127.0.0.63", finder.names[loopback(63)]);
    }

    settings.localOnly = true;
    // Noted before the second search, since the first one has already raised this count; the check
    // below looks for a rise above it.
    const uint32_t heardByThree = three.console.received.load();
    {
        runningFinder finder(settings);
        ASSERT_TRUE(waitUntil([&] { return finder.timesFound(loopback(64)) == 1; }));
        EXPECT_FALSE(waitUntil([&] { return three.console.received.load() > heardByThree; }, 200))
            << "only the broadcast address is probed";
        finder.stop();
        EXPECT_EQ(1u, finder.count());
    }
    registryClose();
}

TEST(probeTargets, AnEchoCountsFromPort8700OfAProbedAddressOrOfTheBroadcastsNetwork)
{
    auto at = [](const char* dotted) { return inet_addr(dotted); };
    auto net = [&](const char* address, const char* mask) { return ipv4Network{at(address), at(mask)}; };
    const std::vector<ipv4Network> office = {net("192.168.1.10", "255.255.255.0"), net("10.9.0.1", "255.255.0.0")};
    const struct {
        const char* name;
        bool localOnly;
        const char* broadcast;
        std::vector<ipv4Network> interfaces;
        const char* from;
        uint16_t port;
        bool counts;
    } rows[] = {
        {"a remembered address", false, "255.255.255.255", office, "172.20.0.5", probePort, true},
        {"a remembered address, from another port", false, "255.255.255.255", office, "172.20.0.5", 40000, false},
        {"a remembered address not probed (local only)", true, "255.255.255.255", office, "172.20.0.5", probePort, false},
        {"everywhere: an interface's network", false, "255.255.255.255", office, "10.9.200.7", probePort, true},
        {"everywhere: outside every network", false, "255.255.255.255", office, "172.21.0.5", probePort, false},
        {"an interface's broadcast: its network", true, "192.168.1.255", office, "192.168.1.77", probePort, true},
        {"an interface's broadcast: not another's", true, "192.168.1.255", office, "10.9.0.7", probePort, false},
        {"no interface's broadcast: the widest network", true, "10.1.2.255", office, "10.1.2.9", probePort, true},
        {"no interface's broadcast: beyond it", true, "10.1.2.255", office, "10.1.3.9", probePort, false},
        {"a single address: itself", true, "127.0.0.64", office, "127.0.0.64", probePort, true},
        {"a single address: not its neighbour", true, "127.0.0.64", office, "127.0.0.65", probePort, false},
    };
    // The braces set the whole list to zero, and a zero entry holds no address.
    hostAddressList remembered{};
    remembered[0] = at("172.20.0.5");
    for (const auto& row : rows) {
        probeSettings settings;
        settings.localOnly = row.localOnly;
        settings.broadcastAddress = at(row.broadcast);
        EXPECT_EQ(row.counts, gprobeTargets(settings, remembered, row.interfaces).isTarget(at(row.from), row.port)) << row.name;
    }
}

// Anyone may send the probe's 22 bytes to a searching console. Only the echoes of the addresses
// probed, from port 8700, are consoles; the others used to be listed too.
TEST(consoleFinder, OnlyEchoesFromPort8700OfTheProbedAddressesAreConsoles)
{
    isolatedEnvironment env;
    registryClose();
    loadRemoteHostAddresses();
    rememberHostAddress(loopback(67));
    // 127.0.0.67 hears the probe on port 8700 and answers from another port; 127.0.0.68, the
    // broadcast address, answers as a console does, after 127.0.0.69, never probed.
    fudpSocket remembered(probePort, loopback(67));
    fudpSocket otherPort(0, loopback(67));
    fudpSocket broadcast(probePort, loopback(68));
    fudpSocket stranger(probePort, loopback(69));
    ASSERT_TRUE(remembered.isOpen() && otherPort.isOpen() && broadcast.isOpen() && stranger.isOpen());
    // Each probe waits in its own socket's buffer, so the order in which the finder sends them
    // does not matter. From here to the join the checks are EXPECT: an ASSERT returning early
    // would destroy the thread unjoined and end the process.
    std::thread answers([&] {
        uint32_t address = 0;
        uint16_t port = 0;
        if (receiveProbe(remembered, address, port))
            otherPort.sendTo(probeText, probeLength, address, port);
        if (receiveProbe(broadcast, address, port)) {
            stranger.sendTo(probeText, probeLength, address, port);
            broadcast.sendTo(probeText, probeLength, address, port);
        }
    });
    probeSettings settings;
    settings.broadcastAddress = loopback(68);
    runningFinder finder(settings);
    // The echoes of one socket come in the order sent: once the console's is in, so are the others.
    EXPECT_TRUE(waitUntil([&] { return finder.timesFound(loopback(68)) == 1; }));
    finder.stop();
    // Closed before the join for the case where a probe never came and the thread is still waiting
    // on one of these sockets.
    remembered.close();
    broadcast.close();
    answers.join();
    EXPECT_EQ(1u, finder.count());
    EXPECT_EQ(0, finder.timesFound(loopback(67))) << "not from port 8700";
    EXPECT_EQ(0, finder.timesFound(loopback(69))) << "never probed";
    registryClose();
}

TEST(probeSettings, LocalOnlyIsTheProfilesChoiceAndTheBroadcastAddressTheMachines)
{
    isolatedEnvironment env;
    registryClose();
    EXPECT_FALSE(probeSettings::read().localOnly);
    // The two values live in different places, the choice in the profile's section and the address
    // in the Settings key shared by profiles, and read() has to take each from its own.
    gregistryKey::profileSection(gstr("Settings")).writeInt(gstr("ShowLocalOnly"), 1);
    gregistryKey(gstr("Settings")).writeString(gstr("BroadcastAddress"), gstr("127.0.0.64"));
    const probeSettings settings = probeSettings::read();
    EXPECT_TRUE(settings.localOnly) << "as the preferences sheet stores it";
    EXPECT_EQ(loopback(64), settings.broadcastAddress);
    registryClose();
}

TEST(consoleFinder, AStopBeforeTheSearchEndsItAtOnce)
{
    gconsoleFinder finder;
    // The finder has to remember a stop that comes before run, or a search cancelled that early
    // would wait for echoes with nobody left to end it.
    finder.stop();
    EXPECT_TRUE(finder.run(
        probeSettings{}, [](uint32_t, const std::string&) { FAIL() << "nothing to find"; }, false));
}

TEST(rememberedHosts, MostRecentFirstTwentyFiveAtMostAndKeptInTheSettings)
{
    isolatedEnvironment env;
    registryClose();
    loadRemoteHostAddresses();
    const uint32_t a = htonl(0x0A000001), b = htonl(0x0A000002);
    rememberHostAddress(a);
    rememberHostAddress(b);
    rememberHostAddress(a);
    hostAddressList list = rememberedHostAddresses();
    EXPECT_EQ(a, list[0]);
    EXPECT_EQ(b, list[1]);
    EXPECT_EQ(0u, list[2]) << "A, B then A gives A, B";

    // Nothing has been saved yet, so loading empties the list and drops A and B.
    loadRemoteHostAddresses();
    // The 26 addresses compete for 25 places: number n ends at index 26 - n, so 26 is first, 2 is
    // last at index 24 and 1 is gone.
    for (uint32_t n = 1; n <= 26; ++n)
        rememberHostAddress(htonl(0x0A010000 + n));
    list = rememberedHostAddresses();
    EXPECT_EQ(htonl(0x0A010000 + 26), list[0]);
    EXPECT_EQ(htonl(0x0A010000 + 2), list[24]) << "the 26th new address drops the oldest";

    // Index 9 holds number 17. Moving it to the front shifts the nine before it down by one and
    // leaves indexes 10 to 23 where they were; index 24 ends up empty, so number 2 is lost
    // although no new address came in.
    const uint32_t tenth = list[9];
    rememberHostAddress(tenth);
    hostAddressList moved = rememberedHostAddresses();
    EXPECT_EQ(tenth, moved[0]);
    size_t held = 0;
    // The size is tested first, so a full list of 25 does not read past its end.
    while (held < moved.size() && moved[held] != 0)
        ++held;
    EXPECT_EQ(24u, held) << "the old 25th entry is not carried over";
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(list[i], moved[i + 1]);
    for (size_t i = 10; i < 24; ++i)
        EXPECT_EQ(list[i], moved[i]);

    ASSERT_TRUE(saveRemoteHostAddresses());
    // The 25 places of 4 bytes are all stored, the empty last one included.
    EXPECT_EQ(100, gregistryKey(gstr("Settings")).binarySize(gstr("RemoteHostAddresses")));
    // Changes the list in memory after the save, so that the load below can give back the saved
    // list only by really reading it.
    rememberHostAddress(a);
    loadRemoteHostAddresses();
    EXPECT_EQ(moved, rememberedHostAddresses()) << "RemoteHostAddresses round-trips";

    gregistryKey(gstr("Settings")).deleteValue(gstr("RemoteHostAddresses"));
    loadRemoteHostAddresses();
    EXPECT_EQ(0u, rememberedHostAddresses()[0]) << "a missing value: no address";
    registryClose();
}

}
