// The script's numbered files: PRINT# of N short lines to a type-2 file (the program's loop
// included) beside fprintf of the same lines, and LIMITFLEN of a 10 MB file to 4 MB beside a
// plain copy of the bytes it keeps (which, unlike LIMITFLEN, neither finds a line end nor
// waits for the disk before its rename). "ratio" is the script's time over its baseline's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "benchScript.h"
#include "script/sclFile.h"
#include "support/tempdir.h"

namespace {
using clockType = std::chrono::steady_clock;

double secondsSince(clockType::time_point start) { return std::chrono::duration<double>(clockType::now() - start).count(); }

void printLines(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    tempDir dir;
    const std::string scripted = dir.file("script.txt");
    const std::string plain = dir.file("plain.txt");
    const std::string program = "OPEN 1, \"" + scripted + "\", 2, 2\nFOR I = 1 TO " + std::to_string(count) +
                                "\nPRINT# 1, \"ligne \"; I\nNEXT I\nCLOSE 1";
    double script = 0, baseline = 0;
    for (auto _ : state) {
        auto start = clockType::now();
        runOnce(program);
        script = secondsSince(start);
        start = clockType::now();
        FILE* f = std::fopen(plain.c_str(), "w");
        for (int i = 1; i <= count; ++i)
            std::fprintf(f, "ligne %d\n", i);
        std::fclose(f);
        baseline = secondsSince(start);
        state.SetIterationTime(script);
    }
    state.counters["printLine_ns"] = script / count * 1e9;
    state.counters["fprintf_ns"] = baseline / count * 1e9;
    state.counters["ratio"] = script / baseline;
}

void limitLength(benchmark::State& state)
{
    tempDir dir;
    const std::string path = dir.file("long.txt");
    const std::string sourcePath = dir.file("source.txt");
    const std::string copyPath = dir.file("copy.txt");
    std::string content;
    content.reserve(10u << 20);
    for (int i = 0; content.size() < (10u << 20); ++i)
        content += "2026/12/13 02:17:00 mesure " + std::to_string(i) + " normale\n";
    const uint32_t limit = 8u << 20; // keeps the newest 4 MB
    FILE* source = std::fopen(sourcePath.c_str(), "w");
    std::fwrite(content.data(), 1, content.size(), source);
    std::fclose(source);
    double limited = 0, copied = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        sclDiskFile file(1, sclDiskFile::readWrite, sclDiskFile::lfLines);
        file.open(gstr(path.c_str()));
        auto start = clockType::now();
        file.limitLength(limit);
        limited = secondsSince(start);
        file.close();
        // The baseline: the kept bytes read from the file and written to another one.
        start = clockType::now();
        FILE* in = std::fopen(sourcePath.c_str(), "r");
        FILE* out = std::fopen(copyPath.c_str(), "w");
        std::fseek(in, static_cast<long>(content.size() - limit / 2), SEEK_SET);
        std::vector<char> block(64 * 1024);
        size_t got;
        while ((got = std::fread(block.data(), 1, block.size(), in)) > 0)
            std::fwrite(block.data(), 1, got, out);
        std::fclose(in);
        std::fclose(out);
        copied = secondsSince(start);
        state.SetIterationTime(limited);
    }
    state.counters["limit_ms"] = limited * 1e3;
    state.counters["copy_ms"] = copied * 1e3;
    state.counters["ratio"] = limited / copied;
}
}

BENCHMARK(printLines)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(limitLength)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
