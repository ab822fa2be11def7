// Register statements of a program on a running station: 10,000 SETBSTVAL and 10,000 SETANAVAL,
// each queued for the request-queue thread and waited for, beside the queue's bare round trip
// (a waited request that does nothing, queued from the same thread in the same run). A
// statement should stay within twice the bare round trip: the parsing, the look-up by name and
// the register's own change are all that it adds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/grequest.h"
#include "benchScript.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"

namespace {

constexpr long statementsPerRun = 10000;

const char* const station = R"(BISTATE_REG VANNE
    LEVEL NONE
END
ANALOG_REG NIVEAU
    LEVEL NONE
    ELEMENTS 4
END
)";

using clock = std::chrono::steady_clock;
double seconds(clock::duration d) { return std::chrono::duration<double>(d).count(); }

class nothing : public grequest {
public:
    void execute() override {}
};

std::string loop(const std::string& statement)
{
    return "FOR I = 1 TO " + std::to_string(statementsPerRun) + "\n" + statement + "\nNEXT I\n";
}

void measure(benchmark::State& state, const std::string& statement)
{
    isolatedEnvironment env;
    const std::string path = env.dir().write("Registres.stn", station);
    if (openStationFile(gstr(path.c_str())) != stationResult::opened) {
        state.SkipWithError("the station file was refused");
        return;
    }
    const std::string program = loop(statement);
    double statementSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        auto start = clock::now();
        runOnce(program);
        statementSeconds += seconds(clock::now() - start);
        state.PauseTiming();
        start = clock::now();
        for (long i = 0; i < statementsPerRun; ++i)
            (new nothing)->queue(grequestWait::senderWaits);
        bareSeconds += seconds(clock::now() - start);
        state.ResumeTiming();
    }
    closeStation();
    const double runs = double(state.iterations()) * statementsPerRun;
    state.counters["us_per_statement"] = statementSeconds / runs * 1e6;
    state.counters["us_bare_round_trip"] = bareSeconds / runs * 1e6;
    state.counters["ratio"] = bareSeconds > 0 ? statementSeconds / bareSeconds : 0;
    state.SetItemsProcessed(state.iterations() * statementsPerRun);
}

void setBistate(benchmark::State& state) { measure(state, "SETBSTVAL \"VANNE\", MOD(I, 2) = 0"); }
void setAnalog(benchmark::State& state) { measure(state, "SETANAVAL \"NIVEAU\", I"); }

}

BENCHMARK(setBistate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(setAnalog)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
