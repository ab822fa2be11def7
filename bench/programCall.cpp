// A program call from a linked computer with many arguments: reading them from the link's
// bytes and checking their names (a name may not come twice, in any letter case). Time per
// argument at 10,000 and at 100,000 arguments: linear reading keeps them alike (the names were
// once compared with every earlier one, over a minute for 40,000).
#include <benchmark/benchmark.h>

#include "base/gbyteStream.h"
#include "script/gargument.h"
#include "stationobjects/gargumentList.h"
#include "support/numberedArguments.h"

namespace {
void programCallArguments(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    gmemoryStream bytes;
    writeNumberedArguments(bytes, count);
    bytes.writeByte(0);
    bytes.flush();
    for (auto _ : state) {
        state.PauseTiming();
        gmemoryStream stream;
        stream.setBytes(bytes.bytes(), bytes.size());
        gargumentList list;
        state.ResumeTiming();
        list.readFrom(stream);
        benchmark::DoNotOptimize(list.arguments.count);
    }
    state.counters["perArgument_ns"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

BENCHMARK(programCallArguments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
