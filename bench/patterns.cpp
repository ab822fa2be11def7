// Byte patterns against device replies: a well-formed reply, and replies that a pattern of
// several unbounded repeats cannot match (a garbled or cut reply), where plain backtracking
// would take time exponential in the reply's length.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/gbytePattern.h"

namespace {
std::unique_ptr<gbytePatternList> compiled(const std::string& text)
{
    auto list = std::make_unique<gbytePatternList>();
    if (!list->compile(text.c_str(), true))
        return nullptr;
    return list;
}

void search(benchmark::State& state, const std::string& pattern, const std::string& suffix, const std::string& reply,
            int expected)
{
    auto value = compiled(pattern);
    auto end = suffix.empty() ? nullptr : compiled(suffix);
    gbytePatternList* parts[3] = {nullptr, value.get(), end.get()};
    gpatternMatch match;
    for (auto _ : state) {
        int found = match.find(parts, end ? 3 : 2, {reply.data(), static_cast<uint32_t>(reply.size())}, 1, 0);
        if (found != expected)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}

std::string printableFields(size_t length)
{
    std::string reply;
    while (reply.size() < length)
        reply += reply.size() % 7 == 6 ? ',' : static_cast<char>('0' + reply.size() % 10);
    return reply;
}

// "VAL=" prefix, a number and ";": the everyday reply.
void BM_wellFormedReply(benchmark::State& state)
{
    auto prefix = compiled("VAL=");
    auto value = compiled("[-+]?#+(\\.#+)?");
    auto suffix = compiled(";");
    std::string reply = "VAL=-1234.5678;VAL=2;\r\n";
    gbytePatternList* parts[3] = {prefix.get(), value.get(), suffix.get()};
    gpatternMatch match;
    for (auto _ : state)
        benchmark::DoNotOptimize(match.find(parts, 3, {reply.data(), static_cast<uint32_t>(reply.size())}, 1, 0));
}
BENCHMARK(BM_wellFormedReply);

// Six printable fields before a CR that never comes.
void BM_sixFieldsWithoutTheEnd(benchmark::State& state)
{
    search(state, "~*,~*,~*,~*,~*,~*", "\r", printableFields(static_cast<size_t>(state.range(0))), 0);
}
BENCHMARK(BM_sixFieldsWithoutTheEnd)->Arg(100)->Arg(200)->Arg(400)->Arg(4096)->Unit(benchmark::kMillisecond);

// Sixty-four elements, sixty-three of them unbounded repeats, against 4 KB without the last byte.
void BM_sixtyFourElements(benchmark::State& state)
{
    std::string pattern;
    for (int i = 0; i < 63; ++i)
        pattern += ".*";
    search(state, pattern + "x", "", std::string(static_cast<size_t>(state.range(0)), 'a'), 0);
}
BENCHMARK(BM_sixtyFourElements)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

// Sixty-four elements of groups of alternatives against 4 KB.
void BM_sixtyFourGroupElements(benchmark::State& state)
{
    std::string pattern;
    for (int i = 0; i < 21; ++i)
        pattern += "(a|aa)+";
    search(state, pattern + "x", "", std::string(static_cast<size_t>(state.range(0)), 'a'), 0);
}
BENCHMARK(BM_sixtyFourGroupElements)->Arg(12)->Arg(4096)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
