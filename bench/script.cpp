// The script interpreter on eight small programs (a counting loop with arithmetic, text
// building with + and LEFT$, a nested loop with an IF, an array filled and summed, nested loops
// over a table of two dimensions, a bubble sort, an array of texts, a subroutine called from a
// WHILE loop), and the same programs side by side in lua5.4, and the first three in bwbasic,
// when they are installed: a peer that is missing is skipped. A peer's start-up time (the same
// program with no turns) is taken off its time. The side-by-side table counts processor time
// (its own and its children's), not wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "benchScript.h"

namespace {

struct program {
    const char* name;
    std::string (*morvik)(long turns);
    std::string (*bwbasic)(long turns); // null: not compared
    std::string (*lua)(long turns);
    long turns;      // for this interpreter
    long basicTurns; // bwbasic is much slower
    long luaTurns;   // lua much faster: its run must outweigh its start (an array, the same size as here)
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
    {"array fill and sum",
     [](long t) {
         return "FOR I = 1 TO " + n(t) + "\nA[I] = I * 2\nNEXT I\nS = 0\nFOR I = 1 TO " + n(t) + "\nS = S + A[I]\nNEXT I\n";
     },
     nullptr,
     [](long t) {
         return "local a = {}\nfor i = 1, " + n(t) + " do a[i] = i * 2 end\nlocal s = 0\nfor i = 1, " + n(t) +
                " do s = s + a[i] end\n";
     },
     1000000, 0, 1000000},
    {"nested loops on a table",
     [](long t) {
         return "FOR J = 1 TO 10\nV[J] = J\nNEXT J\nS = 0\nFOR I = 1 TO " + n(t) +
                "\nFOR J = 1 TO 10\nT[I, J] = I + J\nS = S + T[I, J] * V[J]\nNEXT J\nNEXT I\n";
     },
     nullptr,
     [](long t) {
         return "local v = {}\nfor j = 1, 10 do v[j] = j end\nlocal t, s = {}, 0\nfor i = 1, " + n(t) +
                " do\nt[i] = {}\nfor j = 1, 10 do\nt[i][j] = i + j\ns = s + t[i][j] * v[j]\nend\nend\n";
     },
     100000, 0, 100000},
    {"bubble sort",
     [](long t) {
         return "FOR K = 1 TO " + n(t) +
                "\nFOR I = 1 TO 30\nA[I] = 31 - I\nNEXT I\nFOR I = 1 TO 29\nFOR J = 1 TO 30 - I\nIF A[J] > A[J + 1] THEN\n"
                "X = A[J]\nA[J] = A[J + 1]\nA[J + 1] = X\nENDIF\nNEXT J\nNEXT I\nNEXT K\n";
     },
     nullptr,
     [](long t) {
         return "local a = {}\nfor k = 1, " + n(t) +
                " do\nfor i = 1, 30 do a[i] = 31 - i end\nfor i = 1, 29 do\nfor j = 1, 30 - i do\nif a[j] > a[j + 1] then\n"
                "local x = a[j]\na[j] = a[j + 1]\na[j + 1] = x\nend\nend\nend\nend\n";
     },
     500, 0, 10000},
    {"array of texts", [](long t) { return "L = 0\nFOR I = 1 TO " + n(t) + "\nA$[I] = STR$(I)\nL = L + LEN(A$[I])\nNEXT I\n"; },
     nullptr, [](long t) { return "local a, l = {}, 0\nfor i = 1, " + n(t) + " do\na[i] = tostring(i)\nl = l + #a[i]\nend\n"; },
     500000, 0, 500000},
    {"subroutine calls",
     [](long t) {
         return "10 I = 0\n20 S = 0\n30 WHILE I < " + n(t) +
                " DO\n40 GOSUB 100\n50 ENDDO\n60 END\n100 I = I + 1\n110 S = S + I * 3\n120 RETURN\n";
     },
     nullptr,
     [](long t) {
         return "local i, s = 0, 0\nlocal function step()\ni = i + 1\ns = s + i * 3\nend\nwhile i < " + n(t) + " do step() end\n";
     },
     100000, 0, 5000000},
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
double secondsOf(auto&& work, int runs)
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

// A peer's program, with its turns and with none, written once; each round runs both once.
class peerRun {
public:
    peerRun(const char* command, std::string (*make)(long), long turns, const std::filesystem::path& dir, const char* suffix)
        : command(command), turns(turns), full(dir / (std::string("turns") + suffix)), empty(dir / (std::string("none") + suffix))
    {
        std::ofstream(full) << make(turns);
        std::ofstream(empty) << make(0);
    }
    void round()
    {
        fullBest = std::min(fullBest, secondsOf([&] { start(full); }, 1));
        emptyBest = std::min(emptyBest, secondsOf([&] { start(empty); }, 1));
    }
    // Seconds per turn: the best run with the turns less the best run without.
    double secondsPerTurn() const { return std::max(0.0, fullBest - emptyBest) / static_cast<double>(turns); }

private:
    void start(const std::filesystem::path& file) const
    {
        std::string line = std::string(command) + " " + file.string() + " </dev/null >/dev/null 2>&1";
        if (std::system(line.c_str()) != 0)
            std::fprintf(stderr, "%s failed\n", command);
    }
    const char* command;
    long turns;
    std::filesystem::path full, empty;
    double fullBest = 1e30, emptyBest = 1e30;
};

// Each program in rounds that run it here and in each peer in turn, so that a spell of load on
// the machine weighs on both sides of a ratio alike; the best of each side is kept.
void compareWithPeers()
{
    constexpr int rounds = 7;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvik-bench-script";
    std::filesystem::create_directories(dir);
    bool haveBasic = installed("bwbasic");
    bool haveLua = installed("lua5.4");
    std::printf("\n%-26s %14s %14s %14s %12s %12s\n", "program (ns per turn)", "morvik", "bwbasic", "lua5.4", "bwbasic/us",
                "us/lua");
    for (const program& p : programs) {
        std::string text = p.morvik(p.turns);
        const bool comparedWithBasic = haveBasic && p.bwbasic;
        std::unique_ptr<peerRun> basic, lua;
        if (comparedWithBasic)
            basic = std::make_unique<peerRun>("bwbasic", p.bwbasic, p.basicTurns, dir, ".bas");
        if (haveLua)
            lua = std::make_unique<peerRun>("lua5.4", p.lua, p.luaTurns, dir, ".lua");
        double best = 1e30;
        for (int r = 0; r < rounds; ++r) {
            best = std::min(best, secondsOf([&] { runOnce(text); }, 1));
            if (basic)
                basic->round();
            if (lua)
                lua->round();
        }
        const double ours = best / static_cast<double>(p.turns);
        char basicText[32] = "-", luaText[32] = "skipped", basicRatio[32] = "-", luaRatio[32] = "-";
        if (!haveBasic)
            std::snprintf(basicText, sizeof basicText, "skipped");
        if (basic) {
            std::snprintf(basicText, sizeof basicText, "%.1f", basic->secondsPerTurn() * 1e9);
            std::snprintf(basicRatio, sizeof basicRatio, "%.1f", basic->secondsPerTurn() / ours);
        }
        if (lua) {
            const double luaPerTurn = lua->secondsPerTurn();
            std::snprintf(luaText, sizeof luaText, "%.1f", luaPerTurn * 1e9);
            std::snprintf(luaRatio, sizeof luaRatio, "%.1f", luaPerTurn > 0 ? ours / luaPerTurn : 0.0);
        }
        std::printf("%-26s %14.1f %14s %14s %12s %12s\n", p.name, ours * 1e9, basicText, luaText, basicRatio, luaRatio);
        std::fflush(stdout);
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
