// The first load of a followed station from its cache file in a process that followed nothing
// before (`before:0`), that followed another station and lost it (`before:1`), or that lost this
// same station (`before:2`): what the memory a lost station keeps for its next load gives the
// load of another. 100,000 bistate registers with a screen of 100 indicators per 100 registers;
// each station is loaded and dropped on a thread of its own, as its link thread does. Only a
// process's first loads meet fresh memory, so a case runs once in a process of its own
// (--benchmark_filter), and the cache files are written by a child that ends before. Figures:
// the load's time, its page faults and system time, the memory it took afresh from the system
// (its resident growth), and what the process holds once it is loaded.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/gbyteStream.h"
#include "bench/heldMemory.h"
#include "bench/linkedStationText.h"
#include "bench/pageFaults.h"
#include "definition/gdatabaseTableType.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "station/gstationReader.h"
#include "support/tempdir.h"

namespace {

const uint32_t firstAddress = htonl(0x7F000003);
const uint32_t secondAddress = htonl(0x7F000004);
const uint8_t stamp[gfile::stampSize] = {9, 8, 7};

void prepare(gremoteStation& station, uint32_t address)
{
    station.computers().setComputerCount(1);
    station.computers().setAddress(0, address);
    station.link().setTryEntry(0);
    station.setSettings({.useCachedStation = 1});
}

// In a child, so that nothing of the station's reading or of the cache's writing is in the
// measured process: the station read, its image loaded as from the link by each address's
// station and written to its cache file.
void writeCacheFiles(int64_t registers, isolatedEnvironment& env)
{
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("no child");
    if (child == 0) {
        const std::string path = env.dir().write("Nord.stn", linkedStationText(registers, true));
        if (readStationFile(gstr(path.c_str())) != 0)
            _exit(1);
        gmemoryStream image;
        transmitStationData(image, true);
        image.flush();
        const int32_t items = countStationItems(true);
        for (uint32_t address : {firstAddress, secondAddress}) {
            gremoteStation written;
            prepare(written, address);
            gmemoryStream in;
            in.setBytes(image.bytes(), image.size());
            written.link().expectImage(items);
            written.receiveStationData(in, true, in.readByte());
            written.writeCacheFile(stamp);
        }
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the cache files were not written");
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A station's link thread: it loads the station and drops it when asked, and lives as long as
// its station, as a link thread waits to link again (the heap's arena of a thread that ended
// would serve the next thread's objects, which a console's link threads do not share).
class linkThread {
public:
    explicit linkThread(gremoteStation& station) : station(station), thread([this] { serve(); }) {}
    ~linkThread()
    {
        {
            std::lock_guard hold(lock);
            ending = true;
        }
        changed.notify_all();
        thread.join();
    }
    // The processor time of the last load, on this thread (the machine's load does not count).
    double loadCpuMs = 0;
    // The station loaded from its cache file (then dropped): whether the cache served.
    bool load(bool thenDrop)
    {
        std::unique_lock hold(lock);
        asked = thenDrop ? job::loadAndDrop : job::load;
        changed.notify_all();
        changed.wait(hold, [this] { return asked == job::none; });
        return loaded;
    }

private:
    enum class job { none, load, loadAndDrop };
    void serve()
    {
        std::unique_lock hold(lock);
        for (;;) {
            changed.wait(hold, [this] { return ending || asked != job::none; });
            if (ending)
                return;
            hold.unlock();
            const double at = threadCpuMs();
            const bool taken = station.loadCacheFile(stamp);
            const double took = threadCpuMs() - at;
            if (asked == job::loadAndDrop)
                station.dropLinkedObjects();
            hold.lock();
            loaded = taken;
            loadCpuMs = took;
            asked = job::none;
            changed.notify_all();
        }
    }

    gremoteStation& station;
    std::mutex lock;
    std::condition_variable changed;
    job asked = job::none;
    bool loaded = false;
    bool ending = false;
    std::thread thread;
};

double systemMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) / 1e3;
}

void firstLoad(benchmark::State& state)
{
    const int before = static_cast<int>(state.range(1));
    isolatedEnvironment env;
    writeCacheFiles(state.range(0), env);
    gremoteStation first, second;
    prepare(first, firstAddress);
    prepare(second, secondAddress);
    linkThread firstLink(first), secondLink(second);
    const int64_t start = heldMemory::now().resident;
    if (before != 0 && !firstLink.load(true))
        state.SkipWithError("the first station's cache was not used");
    pageFaultCount faults;
    double system = 0, cpu = 0;
    int64_t fresh = 0;
    for (auto _ : state) {
        faults.start();
        const int64_t resident = heldMemory::now().resident;
        const double at = systemMs();
        linkThread& measured = before == 2 ? firstLink : secondLink;
        if (!measured.load(false))
            state.SkipWithError("the cache was not used");
        cpu += measured.loadCpuMs;
        system += systemMs() - at;
        fresh += heldMemory::now().resident - resident;
        faults.stop();
    }
    faults.report(state);
    state.counters["system_ms"] = system / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    // What the load took from the system afresh, which the system had to zero.
    state.counters["fresh_MB"] = megabytes(fresh) / static_cast<double>(state.iterations());
    // What the process holds with the station loaded (and what the lost one keeps).
    state.counters["held_MB"] = megabytes(heldMemory::now().resident - start);
}

BENCHMARK(firstLoad)
    ->ArgNames({"registers", "before"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}

BENCHMARK_MAIN();
