// The memory a follower keeps once a followed station is lost: a station of N bistate registers
// (with a screen of 100 indicators per 100 registers, or without screens: an image holds at most
// 1,000,000 items, and a register and its indicator are two) served by a child process forked before the
// follower's first thread, read by the follower on a thread of its own as its link thread reads
// it, dropped there as a loss drops it, then left until the kept memory's life passed (what the
// link's watchdog then gives back), twice; then the station closed. Figures, in MB above the
// follower's before its first image (the baseline, in the same process): its resident size and
// the memory its heap holds from the system (arenas and mapped blocks) with the image loaded,
// once it was lost, once the kept memory's life passed, and once the station closed; the
// follower keeps no cache of the station, or writes it after each image as one that keeps it.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/gbyteStream.h"
#include "base/gregistryKey.h"
#include "base/gsocketStream.h"
#include "bench/heldMemory.h"
#include "bench/linkedStationText.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationBounds.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "platform/clock.h"
#include "station/gstationReader.h"
#include "support/tempdir.h"

namespace {

const uint32_t serverAddress = htonl(0x7F000001);

// The serving computer: reads the station, tells the port it listens on, then sends the image
// with its library to each connection and waits for its end.
[[noreturn]] void serveImages(int64_t registers, bool withScreens, int answers)
{
    isolatedEnvironment env;
    // A file of a million registers is larger than the default bound.
    gregistryKey(gstr("Settings")).writeInt(gstr("StationFileSize"), 1024);
    loadStationFileSizeSetting();
    const std::string path = env.dir().write("Nord.stn", linkedStationText(registers, withScreens));
    if (readStationFile(gstr(path.c_str())) != 0)
        _exit(1);
    fsocket listener;
    listener.bind(0, false);
    listener.listen();
    uint32_t a = 0;
    uint16_t port = 0;
    listener.localAddress(a, port);
    if (write(answers, &port, sizeof port) != static_cast<ssize_t>(sizeof port))
        _exit(1);
    for (;;) {
        std::unique_ptr<fsocketStream> link = acceptStream(listener);
        if (!link)
            _exit(0);
        transmitStationData(*link, true);
        link->flush();
        try {
            link->readByte();
        } catch (fsocketError) {
        }
    }
}

class servingProcess {
public:
    servingProcess(int64_t registers, bool withScreens)
    {
        int up[2];
        if (pipe(up) != 0)
            throw std::runtime_error("no pipe");
        child = fork();
        if (child == 0) {
            ::close(up[0]);
            serveImages(registers, withScreens, up[1]);
        }
        ::close(up[1]);
        if (read(up[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
            throw std::runtime_error("the serving computer did not start");
        ::close(up[0]);
    }
    ~servingProcess()
    {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
    }
    uint16_t port = 0;

private:
    pid_t child = -1;
};

void stationLost(benchmark::State& state)
{
    servingProcess server(state.range(0), state.range(1) != 0);
    const bool cached = state.range(2) != 0;
    const uint8_t stamp[gfile::stampSize] = {9, 8, 7};
    isolatedEnvironment env;
    // As the setting RemoteStationMemory may allow.
    stationImageLimits().memory = int64_t{65536} << 20;
    for (auto _ : state) {
        const heldMemory before = heldMemory::now();
        auto remote = std::make_unique<gremoteStation>();
        remote->computers().setComputerCount(1);
        remote->computers().setAddress(0, serverAddress);
        remote->link().setTryEntry(0);
        remote->setSettings({.useCachedStation = cached ? 1 : 0});
        heldMemory loaded, lost, released;
        for (int round = 0; round < 2; ++round) {
            // The link thread's part: the image read into the station, then the loss.
            std::thread link([&] {
                fsocketStream viewer;
                viewer.socket.bind(0, true);
                if (viewer.socket.connect(serverAddress, ntohs(server.port)) != 1)
                    throw std::runtime_error("no connection");
                remote->link().expectImage(-1);
                remote->receiveStationData(viewer, true, viewer.readByte());
                if (cached)
                    remote->writeCacheFile(stamp);
                loaded = heldMemory::now();
                remote->dropLinkedObjects();
            });
            link.join();
            lost = heldMemory::now();
            // The watchdog's part, once the kept memory's life passed.
            remote->image().releaseKeptMemory(gclock::current().tickCount() + gstationImageReader::keptMemoryLifeMs);
            released = heldMemory::now();
            const std::string suffix = round == 0 ? "" : "_2";
            state.counters["rss_loaded_MB" + suffix] = megabytes(loaded.resident - before.resident);
            state.counters["rss_lost_MB" + suffix] = megabytes(lost.resident - before.resident);
            state.counters["rss_released_MB" + suffix] = megabytes(released.resident - before.resident);
            state.counters["heap_lost_MB" + suffix] = megabytes(lost.heap - before.heap);
            state.counters["heap_released_MB" + suffix] = megabytes(released.heap - before.heap);
        }
        remote.reset();
        const heldMemory closed = heldMemory::now();
        state.counters["rss_closed_MB"] = megabytes(closed.resident - before.resident);
        state.counters["heap_closed_MB"] = megabytes(closed.heap - before.heap);
    }
}

BENCHMARK(stationLost)
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->Args({1000000, 0, 0})
    ->Args({1000000, 0, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}

BENCHMARK_MAIN();
