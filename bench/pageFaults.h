#pragma once
// The page faults of the timed part of a benchmark, as a counter of faults an iteration: memory
// mapped and zeroed afresh costs one for every page first touched (one for every 2 MB where the
// system gives huge pages), so a heap that hands its free pages back too eagerly shows here.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>

class pageFaultCount {
public:
    void start() { at = processFaults(); }
    void stop() { total += processFaults() - at; }
    void report(benchmark::State& state) const
    {
        if (state.iterations() > 0)
            state.counters["faults"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    }

    // Every thread's faults so far.
    static int64_t processFaults()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

private:
    int64_t at = 0;
    int64_t total = 0;
};
