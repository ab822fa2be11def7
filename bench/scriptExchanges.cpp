// A script's SENDSTR with a response against a device that answers at once: the exchanges per
// second and the console's CPU time per exchange (the process's CPU time less the simulated
// device's thread and the benchmark's own), beside pollingExchanges of polling.cpp, which
// polls the same bytes ("S?" and CR, answered "ST=" and 16 hex digits and CR) as the baseline.
// Each statement parks the port's thread and lets it go again around its exchange.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "base/gthread.h"
#include "script/sclInteractiveTask.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/deviceSimulator.h"
#include "support/tempdir.h"

namespace {

constexpr int exchangesPerRun = 500;

std::string stationText(const std::string& devicePath)
{
    return "DRIVER POMPE\n    COMMAND ETAT, \"S?\\r\", ETAT\n    RESPONSE ETAT, ETAT\n    SUFFIX \"\\r\"\nEND\n"
           "MASK ETAT\n    PREFIX \"ST=\"\n    PATTERN2 \"${16}\"\n    TIMEOUT 1\n    BUFFER_SIZE 32\nEND\n"
           "PORT LIGNE\n    DEVICE_PATH \"" +
           devicePath +
           "\"\n    SETTINGS 9600,8,NONE,1\n"
           "    LINE_TERM CR\n    DEVICE POMPE\n    END\nEND\n"
           "PROGRAM ECHANGES\n    CODE \"10 FOR I = 1 TO " +
           std::to_string(exchangesPerRun) +
           "\"\n"
           "    CODE \"20 SENDSTR \\\"LIGNE\\\", \\\"S?\\\", \\\"POMPE\\\", \\\"ETAT\\\"\"\n"
           "    CODE \"30 NEXT I\"\nEND\n";
}

void scriptExchanges(benchmark::State& state)
{
    isolatedEnvironment env;
    deviceSimulator pump;
    pump.respond("S?\r", "ST=0123456789ABCDEF\r");
    const std::string path = env.dir().write("Script.stn", stationText(pump.devicePath()));
    if (openStationFile(gstr(path.c_str())) != stationResult::opened) {
        state.SkipWithError("the station file was refused");
        return;
    }
    int64_t exchanges = 0;
    double consoleSeconds = 0;
    for (auto _ : state) {
        const std::clock_t process = std::clock();
        const int64_t device = pump.workerCpuTime();
        const int64_t own = getThreadCpuTime();
        sclThreadTask::start(new sclInteractiveTask(*programTable.findElement(gstr("ECHANGES")), nullptr, 0));
        if (!sclThreadTask::runningTaskCount().waitForZero(gtimeout(120000))) {
            state.SkipWithError("the program stalled");
            break;
        }
        const double processSeconds = double(std::clock() - process) / CLOCKS_PER_SEC;
        const double othersSeconds = double((pump.workerCpuTime() - device) + (getThreadCpuTime() - own)) * 1e-7;
        consoleSeconds += processSeconds - othersSeconds;
        exchanges += exchangesPerRun;
    }
    closeStation();
    state.counters["exchanges"] = benchmark::Counter(double(exchanges), benchmark::Counter::kIsRate);
    state.counters["console_us_per_exchange"] = exchanges ? consoleSeconds / double(exchanges) * 1e6 : 0;
}
BENCHMARK(scriptExchanges)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5);

}

BENCHMARK_MAIN();
