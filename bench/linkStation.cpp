// A linked computer's station loaded by a viewer: 1,000 to 100,000 bistate registers, one screen
// per 100 registers with an indicator for each, written by transmitStationData on one end of a
// loopback socket pair (through its outbox, as a server's session sends it) and read into a
// remote station on the other, and loaded from the station's cache file. Beside them, the same
// bytes through a plain socket pair and read from the same file with plain reads: what the
// medium alone costs; and the two ends apart (the image written into memory, read from memory).
// The time per register must stay flat as the station grows.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gsocketStream.h"
#include "bench/linkedStationText.h"
#include "bench/pageFaults.h"
#include "definition/gdatabaseTableType.h"
#include "network/glinkSession.h"
#include "network/gremoteStation.h"
#include "network/gstationCache.h"
#include "network/gstationImage.h"
#include "station/gstationReader.h"
#include "support/tempdir.h"

namespace {

const uint32_t peerAddress = htonl(0x7F000003);
const uint8_t stamp[gfile::stampSize] = {9, 8, 7};

// The station of this many registers, read once per size: the model is the process's.
class benchStation {
public:
    explicit benchStation(int64_t registers)
    {
        emptyStationTables();
        const std::string path = env.dir().write("Nord.stn", linkedStationText(registers, true));
        if (readStationFile(gstr(path.c_str())) != 0)
            throw std::runtime_error("the station file was refused");
        gmemoryStream out;
        transmitStationData(out, true);
        out.flush();
        image.assign(out.bytes(), out.bytes() + out.size());
        items = countStationItems(true);
    }
    ~benchStation() { emptyStationTables(); }
    static void prepare(gremoteStation& station)
    {
        station.computers().setComputerCount(1);
        station.computers().setAddress(0, peerAddress);
        station.link().setTryEntry(0);
        station.setSettings({.useCachedStation = 1});
    }
    // The image read by a station of the peer, as from the link, and written to its cache file.
    void writeCache() const
    {
        gremoteStation written;
        prepare(written);
        gmemoryStream in;
        in.setBytes(image.data(), image.size());
        written.link().expectImage(items);
        written.receiveStationData(in, true, in.readByte());
        written.writeCacheFile(stamp);
        written.dropLinkedObjects();
    }

    isolatedEnvironment env;
    std::vector<unsigned char> image;
    int32_t items = 0;
};

// The server's end and the viewer's, on loopback.
struct streamPair {
    streamPair()
    {
        listener.bind(0, false);
        listener.listen();
        uint32_t a = 0;
        uint16_t port = 0;
        listener.localAddress(a, port);
        viewer.socket.bind(0, true);
        if (viewer.socket.connect(a, ntohs(port)) != 1)
            throw std::runtime_error("no loopback connection");
        server = acceptStream(listener);
    }
    fsocket listener;
    fsocketStream viewer;
    std::unique_ptr<fsocketStream> server;
};

void fromPeer(benchmark::State& state)
{
    benchStation station(state.range(0));
    streamPair pair;
    gremoteStation remote;
    // The server's session posts the image whole to its outbox, whose sender writes it.
    if (!pair.server->startOutbox(linkServerLimits().outbox, [](gsocketOutbox::failure) {}))
        throw std::runtime_error("no outbox");
    pageFaultCount faults;
    for (auto _ : state) {
        faults.start();
        std::thread writer([&] {
            pair.server->outbox()->makePatient(std::this_thread::get_id());
            transmitStationData(*pair.server, true);
            pair.server->flush();
        });
        remote.link().expectImage(station.items);
        remote.receiveStationData(pair.viewer, true, pair.viewer.readByte());
        writer.join();
        faults.stop();
        state.PauseTiming();
        remote.dropLinkedObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(station.image.size());
    faults.report(state);
}

// The viewer's part alone: the image read from memory.
void readMemory(benchmark::State& state)
{
    benchStation station(state.range(0));
    gremoteStation remote;
    pageFaultCount faults;
    for (auto _ : state) {
        faults.start();
        gmemoryStream in;
        in.setBytes(station.image.data(), station.image.size());
        remote.link().expectImage(station.items);
        remote.receiveStationData(in, true, in.readByte());
        faults.stop();
        state.PauseTiming();
        remote.dropLinkedObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    faults.report(state);
}

// The server's part alone: the image written into memory.
void writeImage(benchmark::State& state)
{
    benchStation station(state.range(0));
    for (auto _ : state) {
        gmemoryStream out;
        transmitStationData(out, true);
        out.flush();
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void plainSocket(benchmark::State& state)
{
    benchStation station(state.range(0));
    streamPair pair;
    std::vector<unsigned char> buffer(64 * 1024);
    const auto size = static_cast<int32_t>(station.image.size());
    for (auto _ : state) {
        std::thread writer([&] { pair.server->socket.send(station.image.data(), size); });
        for (int32_t got = 0; got < size;) {
            const int32_t n = std::min<int32_t>(size - got, static_cast<int32_t>(buffer.size()));
            pair.viewer.socket.receive(buffer.data(), n);
            got += n;
        }
        writer.join();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void fromCache(benchmark::State& state)
{
    benchStation station(state.range(0));
    station.writeCache();
    gremoteStation remote;
    benchStation::prepare(remote);
    pageFaultCount faults;
    for (auto _ : state) {
        faults.start();
        if (!remote.loadCacheFile(stamp))
            state.SkipWithError("the cache was not used");
        faults.stop();
        state.PauseTiming();
        remote.dropLinkedObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    faults.report(state);
}

size_t fileSize(const std::string& path)
{
    size_t total = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        if (std::fseek(f, 0, SEEK_END) == 0)
            total = static_cast<size_t>(std::ftell(f));
        std::fclose(f);
    }
    return total;
}

void plainFile(benchmark::State& state)
{
    benchStation station(state.range(0));
    station.writeCache();
    const std::string path = cacheFileName(peerAddress).path.c_str();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        size_t total = 0;
        for (size_t n = 0; f && (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            total += n;
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(fileSize(path));
}

BENCHMARK(fromPeer)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readMemory)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeImage)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainSocket)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fromCache)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainFile)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
