// A summary register over every register of a station, each member changing once through the
// request queue, beside the same changes without the summary. Every change makes the summary
// recompute: its cost per change must not grow with the number of members.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/grequest.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"

namespace {

std::string memberName(int64_t i) { return "Pompe " + std::to_string(i); }

// members bistate registers; with a summary kind, one register of that kind over all of them.
std::string stationText(int64_t members, const char* summaryKind)
{
    std::string text;
    for (int64_t i = 0; i < members; ++i)
        text.append("BISTATE_REG \"").append(memberName(i)).append("\"\n    LEVEL STATUS\nEND\n");
    if (summaryKind) {
        text.append(summaryKind).append(" Synthese\n    LEVEL NONE\n    SOURCE SUMMARY\n");
        for (int64_t i = 0; i < members; ++i)
            text.append("        REGISTER \"").append(memberName(i)).append("\"\n");
        text.append("    END\nEND\n");
    }
    return text;
}

class turningOn : public grequest {
public:
    explicit turningOn(gregister& reg) : reg(reg) {}
    void execute() override { reg.getBistateSupplement()->setState(1, 1, 1); }
    gregister& reg;
};

class nothing : public grequest {
public:
    void execute() override {}
};

void summaryChanges(benchmark::State& state, const char* summaryKind)
{
    isolatedEnvironment env;
    const int64_t members = state.range(0);
    const std::string path = env.dir().write("Synthese.stn", stationText(members, summaryKind));
    for (auto _ : state) {
        state.PauseTiming();
        if (openStationFile(gstr(path.c_str())) != stationResult::opened) {
            state.SkipWithError("the station file was refused");
            break;
        }
        std::vector<gregister*> regs;
        for (int64_t i = 0; i < members; ++i)
            regs.push_back(gregisterTable.findElement(gstr(memberName(i).c_str())));
        // Every member starts off, so that each of the timed changes is one.
        for (gregister* r : regs) {
            struct turningOff : turningOn {
                using turningOn::turningOn;
                void execute() override { reg.getBistateSupplement()->setState(0, 1, 1); }
            };
            (new turningOff(*r))->queue(grequestWait::senderGoesOn);
        }
        (new nothing)->queue(grequestWait::senderWaits);
        state.ResumeTiming();
        for (gregister* r : regs)
            (new turningOn(*r))->queue(grequestWait::senderGoesOn);
        (new nothing)->queue(grequestWait::senderWaits);
        state.PauseTiming();
        closeStation();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * members);
    registryClose();
}

void withoutSummary(benchmark::State& state) { summaryChanges(state, nullptr); }
void bistateSummary(benchmark::State& state) { summaryChanges(state, "BISTATE_REG"); }
void digitalSummary(benchmark::State& state) { summaryChanges(state, "DIGITAL_REG"); }

BENCHMARK(withoutSummary)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bistateSummary)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(digitalSummary)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Figures (build/asan, sanitizers on, 8 cores shared with other builds, load average 7 to 9;
// real time for all the changes of one round):
//                        1,000 members   10,000 members
//   withoutSummary            6.8 ms          60 ms
//   before, each change walked every member:
//   bistateSummary           19.0 ms       2,688 ms
//   digitalSummary           38.5 ms       4,968 ms
//   after, the summary keeps its members' counts from their reports:
//   bistateSummary            6.7 ms          79 ms
//   digitalSummary            8.5 ms          75 ms
// A change now costs about the same at 10,000 members as at 1,000, close to the baseline.
