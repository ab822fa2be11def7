// Polling a device as fast as it answers: one command whose 20-byte reply feeds 16 BIT MASK
// registers (argument 0, the baseline) or 16 analog LEVEL registers with a calibration and a
// value log (argument 1), over a pseudo-terminal, with the device simulated in the same process. Reports the
// exchanges per second and the console's CPU time per exchange (the process's CPU time less the
// simulated device's thread and the benchmark's own): at 9600 baud such an exchange takes about
// 40 ms on the wire, so the console's share should stay well under 1% of it (0.2 ms).
// A second measure, idlePort, is a port that sends one command every 5 s (DELAY 5): what its
// thread costs over 10 s while it waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "base/grequest.h"
#include "base/gthread.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPortTable.h"
#include "drivers/testPortRequest.h"
#include "drivers/threadActivity.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/deviceSimulator.h"
#include "support/tempdir.h"

namespace {

constexpr int registerCount = 16;
constexpr int exchangesPerBatch = 500;
const std::string request = "S?\r";
const std::string reply = "ST=0123456789ABCDEF\r";

enum registerKind : int64_t { bitMaskRegisters = 0, levelRegisters = 1 };

std::string stationText(const std::string& devicePath, int64_t kind)
{
    std::string text = "DRIVER POMPE\n    COMMAND ETAT, \"S?\\r\", ETAT\n    RESPONSE ETAT, ETAT\n"
                       "    SUFFIX \"\\r\"\nEND\n"
                       "MASK ETAT\n    PREFIX \"ST=\"\n    PATTERN2 \"${16}\"\n    TIMEOUT 1\n    BUFFER_SIZE 32\nEND\n"
                       "PORT LIGNE\n    DEVICE_PATH \"" +
                       devicePath +
                       "\"\n    SETTINGS 9600,8,NONE,1\n"
                       "    LINE_TERM CR\n    DEVICE POMPE\n    END\n    POLLING_SEQUENCE\n        POLL POMPE, ETAT\n"
                       "    END\nEND\n";
    if (kind == levelRegisters) {
        for (int i = 0; i < registerCount; ++i)
            text += "ANALOG_REG LEVEL" + std::to_string(i) +
                    "\n    LEVEL ALARM\n    MAXIMUM 90\n    SOURCE LEVEL\n"
                    "        RESPONSE LIGNE, POMPE, ETAT\n        TYPE HEX\n        OFFSET " +
                    std::to_string(i) +
                    "\n        LENGTH 1\n        FACTOR 10\n    END\n    CALIBRATION\n        POINT 0, 0\n"
                    "        POINT 150, 100\n    END\n    VALUE_LOG_INFO\n        VALUES ALL\n        PRECISION 1\n"
                    "        MIN_CHANGE 1\n    END\nEND\n";
        return text;
    }
    for (int i = 0; i < registerCount; ++i)
        text += "BISTATE_REG BIT" + std::to_string(i) +
                "\n    LEVEL ALARM\n    SOURCE BIT MASK\n"
                "        RESPONSE LIGNE, POMPE, ETAT\n        TYPE HEX\n        OFFSET " +
                std::to_string(i) + "\n        LENGTH 1\n        MASK 1\n    END\nEND\n";
    return text;
}

void pollingExchanges(benchmark::State& state)
{
    isolatedEnvironment env;
    deviceSimulator pump;
    pump.respond(request, reply);
    const std::string path = env.dir().write("Polling.stn", stationText(pump.devicePath(), state.range(0)));
    if (openStationFile(gstr(path.c_str())) != stationResult::opened) {
        state.SkipWithError("the station file was refused");
        return;
    }
    if (!pump.waitForReceived(request.size() * 10, 10000)) {
        state.SkipWithError("the device is not polled");
        closeStation();
        return;
    }
    int64_t exchanges = 0;
    double consoleSeconds = 0;
    for (auto _ : state) {
        pump.clearReceived();
        const std::clock_t process = std::clock();
        const int64_t device = pump.workerCpuTime();
        const int64_t own = getThreadCpuTime();
        if (!pump.waitForReceived(request.size() * exchangesPerBatch, 60000)) {
            state.SkipWithError("polling stalled");
            break;
        }
        const double processSeconds = double(std::clock() - process) / CLOCKS_PER_SEC;
        const double othersSeconds = double((pump.workerCpuTime() - device) + (getThreadCpuTime() - own)) * 1e-7;
        consoleSeconds += processSeconds - othersSeconds;
        exchanges += exchangesPerBatch;
    }
    closeStation();
    state.counters["exchanges"] = benchmark::Counter(double(exchanges), benchmark::Counter::kIsRate);
    state.counters["console_us_per_exchange"] = exchanges ? consoleSeconds / double(exchanges) * 1e6 : 0;
}
BENCHMARK(pollingExchanges)->Arg(bitMaskRegisters)->Arg(levelRegisters)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5);

void idlePort(benchmark::State& state)
{
    isolatedEnvironment env;
    deviceSimulator device;
    if (!startRequestQueue()) {
        state.SkipWithError("no request queue");
        return;
    }
    jserialPort* port = gportTable.defineElement(gstr("P"), undefinedReferenceCount);
    const std::string path = "\"" + device.devicePath() + "\"";
    port->parseAttribute(kwDEVICE_PATH, gstr(path.c_str()));
    port->parseAttribute(kwLINE_TERM, gstr("CR"));
    port->parseAttribute(kwSETTINGS, gstr("9600,8,NONE,1"));
    port->parseAttribute(kwDELAY, gstr("5"));
    port->parseAttribute(kwEND, gstr(""));
    auto request = std::make_unique<probedRequest>(*port, "A");
    port->pollingSequence = request.get();
    threadActivity spent;
    if (startPortThreads() != 0 || !device.waitForText("A", 10000)) {
        state.SkipWithError("the port does not send");
    } else {
        for (auto _ : state) {
            const threadActivity before = request->probe.read();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            spent = request->probe.read() - before;
        }
    }
    stopAllPorts(10000);
    stopRequestQueue();
    flushRequestQueue();
    request.reset();
    emptyStationTables();
    undefinedReferenceCount = 0;
    state.counters["port_thread_cpu_ms"] = double(spent.cpuNanoseconds) * 1e-6;
    state.counters["port_thread_wakeups"] = double(spent.voluntarySwitches);
}
BENCHMARK(idlePort)->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);

}

BENCHMARK_MAIN();
