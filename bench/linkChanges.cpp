// Register changes reaching the viewers of this console: a station of 1,000 bistate registers
// toggled through the request queue, its link sessions writing each change on loopback, and 1,
// 10 or 16 remote stations in the same process reading them into their mirrors. Figures: the
// changes a second that reach every viewer's mirror, and the 50th and 99th percentile delay
// from a change to the last mirror that shows it. Beside them, the same message bytes written
// to as many plain loopback sockets and read back: what the medium alone costs. The cost per
// change must grow no more than linearly with the viewers. The sessions' connections come from
// a listener the server's own code opens and get the server's options (no Nagle's delay,
// keep-alive), so the figures are what the server delivers; they write straight to their
// sockets (outbox:0, as before the outboxes) or through their outboxes (outbox:1, as the
// server's do); the plain sockets, of the same options, take a send a change, or a send a burst.
//
// Last run, Release, under a load of 24 to 26 on 8 cores, through the outbox, medians of 5
// (changes a second to each viewer, p50 delay of one change to the last viewer), beside the
// benchmark as it was, whose listener kept Nagle's delay on while the server turns it off:
//   viewers  with the delay     the server's options
//   1        239,000/s  37 us   292,000/s  40 us
//   10        24,200/s 264 us    81,700/s 265 us (71,900-96,900/s)
//   16        20,200/s 387 us    69,000/s 442 us
//   plain sockets, a send a change: 7,900/s to each of 10, 4,500/s to each of 16
//   plain sockets, a send a burst: 4,800,000/s to 1, 659,000/s to 10, 324,000/s to 16
// Earlier, with the delay: 29,700/s to each of 10 once a change was written once for every
// session and the senders woken after a run of requests (9,600/s before that).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/grequest.h"
#include "base/gsocketStream.h"
#include "network/glinkSession.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "platform/windowpost.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterLinkSession.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"

namespace {

constexpr int registerCount = 1000;
constexpr int rounds = 10;
constexpr int changesPerBurst = rounds * registerCount;
constexpr int latencySamples = 300;

using steady = std::chrono::steady_clock;

std::string stationText()
{
    std::string text;
    for (int i = 0; i < registerCount; ++i)
        text.append("BISTATE_REG R").append(std::to_string(i)).append("\n    LEVEL STATUS\nEND\n");
    return text;
}

// The windows of the viewers: every post is dropped, as a window that handles nothing.
class droppingPoster : public gwindowPoster {
public:
    bool post(gwindowHandle, gwindowMessage) override { return true; }
    int64_t send(gwindowHandle, gwindowMessage) override { return 0; }
    int32_t removePosted(gwindowHandle, uint32_t) override { return 0; }
    bool isWindow(gwindowHandle) override { return true; }
    void invalidate(gwindowHandle, const grect*) override {}
};

// The server's sessions as the registers see them.
class sessionList : public gregisterLinkSessions {
public:
    void forEachSession(const std::function<void(gregisterLinkSession&)>& visit) override
    {
        gmutexLock hold(lock);
        for (auto& s : sessions)
            visit(*s);
    }
    gmutex lock;
    std::vector<std::unique_ptr<glinkSession>> sessions;
};

// One viewer: a remote station loaded from the server's image, reading its link on a thread.
struct viewer {
    fsocketStream link;
    gremoteStation station;
    std::thread reader;
    gregister* mirror[registerCount] = {};
};

// The open station, its sessions and this many viewers, connected on loopback.
class linkedViewers {
public:
    // withOutboxes 0: each session writes straight to its socket under its lock, as before the
    // outboxes; 1: through its outbox, as the server's sessions do.
    linkedViewers(int count, bool withOutboxes)
    {
        gwindowPoster::install(&poster);
        const std::string path = env.dir().write("Nord.stn", stationText());
        if (openStationFile(gstr(path.c_str())) != stationResult::opened)
            throw std::runtime_error("the station did not open");
        gmemoryStream image;
        transmitStationData(image, false);
        image.flush();
        for (int i = 0; i < registerCount; ++i)
            source[i] = gregisterTable.findElement(gstr(("R" + std::to_string(i)).c_str()));
        // The server's own listener and options: its connections send without Nagle's delay.
        listenForLinks(listener, 0);
        uint32_t a = 0;
        uint16_t port = 0;
        listener.localAddress(a, port);
        for (int v = 0; v < count; ++v) {
            auto one = std::make_unique<viewer>();
            one->link.socket.bind(0, true);
            if (one->link.socket.connect(a, ntohs(port)) != 1)
                throw std::runtime_error("no loopback connection");
            std::unique_ptr<fsocketStream> accepted = acceptStream(listener);
            if (!accepted || !keepLinkAlive(accepted->socket))
                throw std::runtime_error("no session socket");
            auto session = std::make_unique<glinkSession>(std::move(accepted));
            if (withOutboxes && !session->startOutbox())
                throw std::runtime_error("no sender for the session");
            session->state = gregisterLinkSession::loggedOn;
            sessions.sessions.push_back(std::move(session));
            gmemoryStream in;
            in.setBytes(image.bytes(), image.size());
            gremoteStation& s = one->station;
            s.computers().setComputerCount(1);
            s.link().setTryEntry(0);
            s.receiveStationData(in, false, in.readByte());
            s.markLinkUp(0, &one->link);
            for (int i = 0; i < registerCount; ++i)
                one->mirror[i] = s.findRegister(gstr(("R" + std::to_string(i)).c_str()));
            one->reader = std::thread([&s] {
                try {
                    s.link().receiveMessages(gremoteLink::receiveMode::station);
                } catch (fsocketError) {
                }
            });
            viewers.push_back(std::move(one));
        }
        previous = gregisterLinkSessions::install(&sessions);
    }
    ~linkedViewers()
    {
        gregisterLinkSessions::install(previous);
        for (auto& s : sessions.sessions)
            s->shutdownSocket();
        for (auto& v : viewers) {
            v->link.socket.shutdown();
            v->reader.join();
            v->station.markLinkDown();
            v->station.dropLinkedObjects();
        }
        sessions.sessions.clear();
        closeStation();
        gwindowPoster::install(nullptr);
    }

    // Queues the change of register i to the state, without waiting.
    void toggle(int i, int32_t on)
    {
        struct change : grequest {
            change(gregister* r, int32_t on) : r(r), on(on) {}
            void execute() override { r->getBistateSupplement()->setState(on, 0, 1); }
            gregister* r;
            int32_t on;
        };
        (new change(source[i], on))->queue(grequestWait::senderGoesOn);
    }
    // Waits until every viewer's mirror of register i shows the state. Spinning times one
    // change closely; at the end of a burst, short sleeps leave the processors to the link
    // (a spinning waiter took a fifth of them from 10 viewers), for a tenth of a millisecond of a
    // round of milliseconds.
    void awaitMirrors(int i, int32_t on, bool spin = true)
    {
        for (auto& v : viewers)
            while (v->mirror[i]->state.load() != on || v->mirror[i]->error.load())
                if (spin)
                    std::this_thread::yield();
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    isolatedEnvironment env;
    droppingPoster poster;
    fsocket listener;
    sessionList sessions;
    gregisterLinkSessions* previous = nullptr;
    std::vector<std::unique_ptr<viewer>> viewers;
    gregister* source[registerCount] = {};
};

void changesToViewers(benchmark::State& state)
{
    linkedViewers linked(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<int32_t> expected(registerCount, 0);
    std::vector<double> delays;
    for (auto _ : state) {
        // Rounds of changes, each register toggled once a round. A round has come when the last
        // register's mirror shows its new state everywhere (each link keeps its order); its
        // state before the round was the other one, so nothing earlier can be taken for it.
        for (int r = 0; r < rounds; ++r) {
            for (int i = 0; i < registerCount; ++i) {
                expected[i] = 1 - expected[i];
                linked.toggle(i, expected[i]);
            }
            linked.awaitMirrors(registerCount - 1, expected[registerCount - 1], false);
        }
        state.PauseTiming();
        // Delays one change at a time, with the link otherwise quiet.
        for (int s = 0; s < latencySamples / 10; ++s) {
            const int i = s % registerCount;
            const int32_t want = expected[i] = 1 - expected[i];
            const auto start = steady::now();
            linked.toggle(i, want);
            linked.awaitMirrors(i, want);
            delays.push_back(std::chrono::duration<double, std::micro>(steady::now() - start).count());
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * changesPerBurst);
    std::sort(delays.begin(), delays.end());
    if (!delays.empty()) {
        state.counters["p50_us"] = delays[delays.size() / 2];
        state.counters["p99_us"] = delays[std::min(delays.size() - 1, delays.size() * 99 / 100)];
    }
}

// The same message bytes (code, name, state) through as many plain loopback sockets: a send a
// change (bulk:0), or each socket's whole burst in one send (bulk:1), what the medium allows
// when the messages are gathered.
void plainSockets(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool bulk = state.range(1) != 0;
    fsocket listener;
    listenForLinks(listener, 0);
    uint32_t a = 0;
    uint16_t port = 0;
    listener.localAddress(a, port);
    std::vector<std::unique_ptr<fsocketStream>> clients, servers;
    for (int v = 0; v < count; ++v) {
        clients.push_back(std::make_unique<fsocketStream>());
        clients.back()->socket.bind(0, true);
        if (clients.back()->socket.connect(a, ntohs(port)) != 1)
            throw std::runtime_error("no loopback connection");
        servers.push_back(acceptStream(listener));
    }
    gmemoryStream message;
    for (int n = 0; n < (bulk ? changesPerBurst : 1); ++n) {
        message.writeByte(linkCode::registerValue);
        gstr("R999").writeTo(message);
        message.writeByte(1);
    }
    message.flush();
    const auto size = static_cast<int32_t>(message.size());
    const int sends = bulk ? 1 : changesPerBurst;
    for (auto _ : state) {
        std::vector<std::thread> readers;
        for (auto& c : clients)
            readers.emplace_back([&, stream = c.get()] {
                std::vector<uint8_t> in(static_cast<size_t>(size));
                for (int n = 0; n < sends; ++n)
                    stream->readRaw(in.data(), size);
            });
        for (int n = 0; n < sends; ++n)
            for (auto& s : servers)
                s->socket.send(message.bytes(), size);
        for (auto& r : readers)
            r.join();
    }
    state.SetItemsProcessed(state.iterations() * changesPerBurst);
}

BENCHMARK(changesToViewers)
    ->ArgNames({"viewers", "outbox"})
    ->ArgsProduct({{1, 10, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(plainSockets)
    ->ArgNames({"sockets", "bulk"})
    ->ArgsProduct({{1, 10, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}

BENCHMARK_MAIN();
