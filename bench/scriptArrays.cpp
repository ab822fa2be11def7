// Script arrays filled by index: numbers and texts upwards from 1, numbers downwards from -1
// (each write widens the low end), and a square of numbers row by row. A fill must stay linear
// in the number of writes: 100,000 of them well under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchScript.h"

namespace {

std::string n(long count) { return std::to_string(count); }

void BM_fill(benchmark::State& state, std::string (*make)(long))
{
    long count = static_cast<long>(state.range(0));
    std::string text = make(count);
    for (auto _ : state)
        runOnce(text);
    state.SetItemsProcessed(state.iterations() * count);
}

std::string numbersUp(long count) { return "FOR I = 1 TO " + n(count) + "\nA[I] = I\nNEXT I\n"; }
std::string textsUp(long count) { return "FOR I = 1 TO " + n(count) + "\nA$[I] = \"abc\"\nNEXT I\n"; }
std::string numbersDown(long count) { return "FOR I = -1 TO -" + n(count) + " STEP -1\nA[I] = I\nNEXT I\n"; }
// count is the side of the square.
std::string squareByRows(long side)
{
    return "FOR I = 1 TO " + n(side) + "\nFOR J = 1 TO " + n(side) + "\nA[I, J] = J\nNEXT J\nNEXT I\n";
}

}

int main(int argc, char** argv)
{
    const struct {
        const char* name;
        std::string (*make)(long);
        long small, large;
    } fills[] = {
        {"array fill/numbers up", numbersUp, 16000, 100000},
        {"array fill/texts up", textsUp, 16000, 100000},
        {"array fill/numbers down", numbersDown, 16000, 100000},
        {"array fill/square of numbers (side)", squareByRows, 126, 316},
    };
    for (const auto& f : fills)
        benchmark::RegisterBenchmark(f.name, BM_fill, f.make)->Arg(f.small)->Arg(f.large)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
