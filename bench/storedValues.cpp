// The start walk of a station whose 1,000 data objects are fed by PARAMETER with PERSISTENT
// YES, each with 10 combinations of its parameter values kept in the settings store: the walk
// reads every object's stored values and hands them to their instances, then DEFAULT to the
// instance that has none. The baseline is the same walk with nothing stored (DEFAULT only).
// Only the walk is timed; building and destroying the station are not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gparameterProcessor.h"
#include "platform/registry.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/gdriver.h"
#include "support/tempdir.h"

namespace {
constexpr int objectCount = 1000;
constexpr int combinations = 10;

std::string objectName(int i) { return "O" + std::to_string(i); }

struct station {
    gdriver driver;
    g2device device;

    station()
    {
        driver.name = gstr("DRV");
        device.name = gstr("D1");
        device.driver = &driver;
        for (int i = 0; i < objectCount; ++i) {
            const std::string head = objectName(i) + ", DIGITAL";
            driver.parseAttribute(kwOBJECT, gstr(head.c_str()));
            driver.parseAttribute(kwPARAMETER, gstr("CH, DIGITAL 0"));
            driver.parseAttribute(kwSOURCE, gstr("PARAMETER"));
            driver.parseAttribute(kwDEFAULT, gstr("1"));
            driver.parseAttribute(kwPERSISTENT, gstr("YES"));
            driver.parseAttribute(kwEND, gstr(""));
            driver.parseAttribute(kwEND, gstr(""));
        }
        driver.parseAttribute(kwEND, gstr(""));
        for (int i = 0; i < objectCount; ++i)
            enterDataObject(device, gstr(objectName(i).c_str())).start();
    }
    ~station() { undefinedReferenceCount = 0; }
};

// The values a previous run kept: CH 1 to 10 of every object, under the station "stored.stn".
void storeCombinations()
{
    const std::string program(gregistryKey::programKey);
    for (int i = 0; i < objectCount; ++i) {
        const std::string path = program + "\\Serial Object Data\\stored.stn\\DRV\\D1\\" + objectName(i) + "\\Values";
        for (int c = 1; c <= combinations; ++c)
            registrySetValue(registryHive::machine, path,
                             registryValue::dword(std::to_string(c), static_cast<uint32_t>(100 + c)));
    }
}

void startWalk(benchmark::State& state, const char* stationFile)
{
    isolatedEnvironment env;
    storeCombinations();
    gstationPath::set(gstr((env.dir().path() + "/" + stationFile).c_str()));
    for (auto _ : state) {
        auto built = std::make_unique<station>();
        const auto start = std::chrono::steady_clock::now();
        startParameterProcessors();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        int64_t leaves = 0;
        jhashIterator it(built->device.dataObjects);
        g2deviceDataObject* entry = nullptr;
        while (it.get(entry))
            leaves += entry->leafCount();
        state.counters["instances"] = static_cast<double>(leaves);
        built.reset();
    }
    gstationPath::set(gstr());
    registryClose();
}

void storedCombinations(benchmark::State& state) { startWalk(state, "stored.stn"); }
void nothingStored(benchmark::State& state) { startWalk(state, "baseline.stn"); }
} // namespace

BENCHMARK(nothingStored)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(storedCombinations)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
