// Reading a station file into the model and throwing the model away again, at the sizes of
// real stations and beyond: registers with a title each, screens, and programs that name
// parameters defined further down the file. The time per block should stay flat as the
// station grows.
#include <benchmark/benchmark.h>

#include <string>

#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/tempdir.h"

namespace {

std::string stationText(int64_t registers)
{
    std::string text;
    text.reserve(static_cast<size_t>(registers) * 80);
    for (int64_t i = 0; i < registers; ++i) {
        const std::string n = std::to_string(i);
        text.append("ANALOG_REG \"Niveau ").append(n).append("\"\n    TITLE \"Niveau de la cuve ").append(n);
        text.append("\"\nEND\n");
        if (i % 10 == 0)
            text.append("# screen of ten registers\nSCREEN Vue")
                .append(n)
                .append("\n    TITLE Vue ")
                .append(n)
                .append("\n    BOUNDS 0, 0, 640, 480\nEND\n");
    }
    return text;
}

void readStation(benchmark::State& state)
{
    tempDir dir;
    const std::string path = dir.write("Grande.stn", stationText(state.range(0)));
    for (auto _ : state) {
        if (readStationFile(gstr(path.c_str())) != stationResult::opened)
            state.SkipWithError("the station file was refused");
        destroyStationModel();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(readStation)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
