// The check values of 4 KB device replies as a reply check computes them: CRC 32 and CRC CCITT,
// in bytes per second. zlib's crc32, when the machine has it, is the yardstick for CRC 32.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "definition/gkeywordTokens.h"
#include "stationobjects/gchecksumElement.h"

#ifdef MORVIK_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

constexpr int32_t replyLength = 4096;

gstr reply()
{
    std::string bytes;
    for (int32_t i = 0; i < replyLength; ++i)
        bytes += static_cast<char>((i * 131 + 7) & 0xFF);
    return gstr(bytes.data(), replyLength);
}

void checksum(benchmark::State& state, const char* algorithm)
{
    gchecksumElement element;
    if (element.setAttribute(kwCHECKSUM, gstr(algorithm)) != setter::accepted) {
        state.SkipWithError("algorithm refused");
        return;
    }
    const gstr data = reply();
    for (auto _ : state) {
        uint32_t value = 0;
        if (!element.checksum.compute(data, nullptr, value))
            state.SkipWithError("not computed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * replyLength);
}

void BM_crc32(benchmark::State& state) { checksum(state, "CRC 32, 4294967295, 4294967295"); }
BENCHMARK(BM_crc32);

void BM_crcCcitt(benchmark::State& state) { checksum(state, "CRC CCITT, 65535, 0"); }
BENCHMARK(BM_crcCcitt);

#ifdef MORVIK_BENCH_ZLIB
void BM_zlibCrc32(benchmark::State& state)
{
    const gstr data = reply();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(data.data), replyLength));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * replyLength);
}
BENCHMARK(BM_zlibCrc32);
#endif

}

BENCHMARK_MAIN();
