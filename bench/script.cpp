// The script interpreter on three small programs (a counting loop with arithmetic, text
// building with + and LEFT$, a nested loop with an IF), and the same programs side by side in
// bwbasic and lua5.4 when they are installed: a peer that is missing is skipped. A peer's
// start-up time (the same program with no turns) is taken off its time. The side-by-side table
// counts processor time (its own and its children's), not wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "benchScript.h"

namespace {

struct program {
    const char* name;
    std::string (*morvik)(long turns);
    std::string (*bwbasic)(long turns);
    std::string (*lua)(long turns);
    long turns;      // for this interpreter
    long basicTurns; // bwbasic is much slower
    long luaTurns;   // lua much faster: its run must outweigh its start
};

std::string n(long turns) { return std::to_string(turns); }

const program programs[] = {
    {"counting loop", [](long t) { return "S = 0\nFOR I = 1 TO " + n(t) + "\nS = S + I * 2 - 1\nNEXT I\n"; },
     [](long t) { return "10 S = 0\n20 FOR I = 1 TO " + n(t) + "\n30 S = S + I * 2 - 1\n40 NEXT I\n50 SYSTEM\n"; },
     [](long t) { return "local s = 0\nfor i = 1, " + n(t) + " do s = s + i * 2 - 1 end\n"; }, 200000, 100000, 5000000},
    {"text building", [](long t) { return "S$ = \"\"\nFOR I = 1 TO " + n(t) + "\nS$ = LEFT$(S$ + \"abc\", 40)\nNEXT I\n"; },
     [](long t) { return "10 S$ = \"\"\n20 FOR I = 1 TO " + n(t) + "\n30 S$ = LEFT$(S$ + \"abc\", 40)\n40 NEXT I\n50 SYSTEM\n"; },
     [](long t) { return "local s = \"\"\nfor i = 1, " + n(t) + " do s = string.sub(s .. \"abc\", 1, 40) end\n"; }, 100000, 50000,
     2000000},
    {"nested loop with IF",
     [](long t) { return "C = 0\nFOR I = 1 TO " + n(t) + "\nFOR J = 1 TO 10\nIF J > 5 THEN C = C + 1\nNEXT J\nNEXT I\n"; },
     [](long t) {
         return "10 C = 0\n20 FOR I = 1 TO " + n(t) +
                "\n30 FOR J = 1 TO 10\n40 IF J > 5 THEN C = C + 1\n50 NEXT J\n60 NEXT I\n70 SYSTEM\n";
     },
     [](long t) { return "local c = 0\nfor i = 1, " + n(t) + " do for j = 1, 10 do if j > 5 then c = c + 1 end end end\n"; },
     20000, 10000, 500000},
};

void BM_script(benchmark::State& state, const program* p)
{
    std::string text = p->morvik(p->turns);
    for (auto _ : state)
        runOnce(text);
    state.SetItemsProcessed(state.iterations() * p->turns);
}

// Processor seconds of this process and of the children it waited for: on a machine busy with
// other work, wall time measures the other work as much as the programs.
double cpuSeconds()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

// The best of a few runs, in processor time.
double secondsOf(auto&& work, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        double start = cpuSeconds();
        work();
        best = std::min(best, cpuSeconds() - start);
    }
    return best;
}

bool installed(const char* command)
{
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Seconds per turn of a peer: the program with its turns less the program with none.
double peerSecondsPerTurn(const char* command, std::string (*make)(long), long turns, const std::filesystem::path& dir,
                          const char* suffix)
{
    auto timeOf = [&](long t) {
        std::filesystem::path file = dir / (std::string("program") + suffix);
        std::ofstream(file) << make(t);
        std::string line = std::string(command) + " " + file.string() + " </dev/null >/dev/null 2>&1";
        return secondsOf([&] {
            if (std::system(line.c_str()) != 0)
                std::fprintf(stderr, "%s failed\n", command);
        });
    };
    return std::max(0.0, timeOf(turns) - timeOf(0)) / static_cast<double>(turns);
}

void compareWithPeers()
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvik-bench-script";
    std::filesystem::create_directories(dir);
    bool haveBasic = installed("bwbasic");
    bool haveLua = installed("lua5.4");
    std::printf("\n%-22s %14s %14s %14s %12s %12s\n", "program (ns per turn)", "morvik", "bwbasic", "lua5.4", "bwbasic/us",
                "us/lua");
    for (const program& p : programs) {
        std::string text = p.morvik(p.turns);
        double ours = secondsOf([&] { runOnce(text); }, 7) / static_cast<double>(p.turns);
        double basic = haveBasic ? peerSecondsPerTurn("bwbasic", p.bwbasic, p.basicTurns, dir, ".bas") : 0;
        double lua = haveLua ? peerSecondsPerTurn("lua5.4", p.lua, p.luaTurns, dir, ".lua") : 0;
        char basicText[32] = "skipped", luaText[32] = "skipped", basicRatio[32] = "-", luaRatio[32] = "-";
        if (haveBasic) {
            std::snprintf(basicText, sizeof basicText, "%.1f", basic * 1e9);
            std::snprintf(basicRatio, sizeof basicRatio, "%.1f", basic / ours);
        }
        if (haveLua) {
            std::snprintf(luaText, sizeof luaText, "%.1f", lua * 1e9);
            std::snprintf(luaRatio, sizeof luaRatio, "%.1f", lua > 0 ? ours / lua : 0.0);
        }
        std::printf("%-22s %14.1f %14s %14s %12s %12s\n", p.name, ours * 1e9, basicText, luaText, basicRatio, luaRatio);
    }
    std::filesystem::remove_all(dir);
}

}

int main(int argc, char** argv)
{
    for (const program& p : programs)
        benchmark::RegisterBenchmark((std::string("script/") + p.name).c_str(), BM_script, &p)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithPeers();
    return 0;
}
