// The journal's cost per entry: N entries written through the journal with its size limit on
// (the default 2 MB, so that cuts happen as they do in service), beside the same lines written
// to a file of the same folder with fprintf and fflush, one line at a time. "ratio" is the
// journal's time per entry over fprintf's; "lineOnly" is the journal's time per entry without a
// file open (the time read and made local: the line itself is made only for a file); "writer"
// is the journal's time per entry once its writer's thread writes the file, each entry waited
// for until it is in the file, as the console runs.
#include <benchmark/benchmark.h>

#include "base/gfileName.h"
#include "base/plog.h"
#include "base/gregistryKey.h"
#include "support/tempdir.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using clockType = std::chrono::steady_clock;

double secondsSince(clockType::time_point start) { return std::chrono::duration<double>(clockType::now() - start).count(); }

std::string message(int i) { return "Alarme POMPE_" + std::to_string(i % 97) + " normale"; }

struct figures {
    double journal = 0, plain = 0, unwritten = 0, threaded = 0;
};

figures measure(int count)
{
    figures f;
    isolatedEnvironment env;
    std::vector<gstr> messages;
    messages.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        messages.emplace_back(message(i).c_str());

    plog::reset();
    plog::setSizeLimit(plog::defaultSizeLimit);
    std::string journalPath = env.dir().file("journal.log");
    if (!plog::open(gfileName(journalPath.c_str())))
        return f;
    // The first entries load the time zone and the texts: not part of an entry's cost.
    for (int i = 0; i < 100; ++i)
        plog::write(messages[static_cast<size_t>(i) % messages.size()], plogKind::ordinary, plogWindow::hidden, plogReach::local);
    auto start = clockType::now();
    for (const gstr& m : messages)
        plog::write(m, plogKind::ordinary, plogWindow::hidden, plogReach::local);
    f.journal = secondsSince(start);
    plog::reset();
    // The same entries through the writer's thread, into a journal of their own.
    plog::setSizeLimit(plog::defaultSizeLimit);
    if (!plog::open(gfileName(env.dir().file("threaded.log").c_str())) || !startJournalWriter())
        return f;
    for (int i = 0; i < 100; ++i)
        plog::write(messages[static_cast<size_t>(i) % messages.size()], plogKind::ordinary, plogWindow::hidden, plogReach::local);
    start = clockType::now();
    for (const gstr& m : messages)
        plog::write(m, plogKind::ordinary, plogWindow::hidden, plogReach::local);
    f.threaded = secondsSince(start);
    plog::reset();
    // The same entries without a journal file: what an entry costs before its line is made.
    start = clockType::now();
    for (const gstr& m : messages)
        plog::write(m, plogKind::ordinary, plogWindow::hidden, plogReach::local);
    f.unwritten = secondsSince(start);

    // The lines as the journal writes them: kind letter, date and time, text.
    std::vector<std::string> lines;
    lines.reserve(messages.size());
    for (int i = 0; i < count; ++i)
        lines.push_back("N 2026/12/12 19:04:05.678 - " + message(i) + "\n");
    FILE* plain = std::fopen(env.dir().file("plain.log").c_str(), "a");
    if (!plain)
        return f;
    start = clockType::now();
    for (const std::string& line : lines) {
        std::fprintf(plain, "%s", line.c_str());
        std::fflush(plain);
    }
    f.plain = secondsSince(start);
    std::fclose(plain);
    return f;
}

void journalEntries(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    figures f;
    for (auto _ : state) {
        f = measure(count);
        state.SetIterationTime(f.journal);
    }
    state.counters["journal_ns"] = f.journal / count * 1e9;
    state.counters["fprintf_ns"] = f.plain / count * 1e9;
    state.counters["lineOnly_ns"] = f.unwritten / count * 1e9;
    state.counters["ratio"] = f.journal / f.plain;
    state.counters["writer_ns"] = f.threaded / count * 1e9;
    state.counters["writerRatio"] = f.threaded / f.plain;
}
}

BENCHMARK(journalEntries)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
