// The image library: opening a library file of 1,000 pictures of 64 by 64 (headers read, pixel
// data skipped) and asking once for each picture, which decodes it as its first drawing does;
// beside it, reading the same file's bytes alone, the floor that no reader can go below.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/gfile.h"
#include "base/gfileName.h"
#include "screens/gbitmapHashtable.h"
#include "support/tempdir.h"

namespace {
constexpr int pictureCount = 1000;
constexpr int side = 64;

std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)}; }

// A 64 by 64 picture of eight runs a row (a transparent one among them), varied by its seed.
std::string picture(int seed)
{
    std::string data;
    for (int y = 0; y < side; ++y)
        for (int run = 0; run < 8; ++run) {
            const int value = run == 3 ? 255 : (seed + y + run) % 216;
            data.push_back(static_cast<char>(value));
            data.push_back(static_cast<char>(side / 8 - 1));
        }
    const auto n = static_cast<uint32_t>(data.size());
    return be16(side / 2) + be16(side / 2) + be16(side) + be16(side) + be16(static_cast<int>(n >> 16)) +
           be16(static_cast<int>(n & 0xffff)) + data;
}

struct libraryFile {
    tempDir dir;
    std::string path;
    std::vector<gstr> names;

    libraryFile()
    {
        std::string content = picture(0);
        for (int i = 0; i < pictureCount; ++i) {
            std::string name = "Image " + std::to_string(i);
            names.emplace_back(name.c_str());
            content += name + std::string(1, '\0') + picture(i);
        }
        path = dir.write("bench.morvik-images", content);
    }
};

libraryFile& file()
{
    static libraryFile f;
    return f;
}

void BM_openAndDrawEachPictureOnce(benchmark::State& state)
{
    libraryFile& f = file();
    setImageLibraryPath(gfileName(gstr(f.path.c_str())));
    for (auto _ : state) {
        gbitmapHashtable library;
        if (library.openFile(0) != 1 || library.count() != pictureCount)
            state.SkipWithError("the library did not open whole");
        for (const gstr& name : f.names)
            if (!library.getBitmap(name)->isDecoded())
                state.SkipWithError("a picture did not decode");
        library.closeFile();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pictureCount);
    clearImageLibraryPath();
}
BENCHMARK(BM_openAndDrawEachPictureOnce)->Unit(benchmark::kMillisecond);

void BM_readTheFilesBytesAlone(benchmark::State& state)
{
    libraryFile& f = file();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        gfile in;
        if (!in.open(gfileName(gstr(f.path.c_str())), 0, 1, 0))
            state.SkipWithError("the file did not open");
        uint64_t total = 0;
        for (uint32_t got; (got = in.read(buffer.data(), static_cast<uint32_t>(buffer.size()))) > 0;)
            total += got;
        benchmark::DoNotOptimize(total);
        in.close();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pictureCount);
}
BENCHMARK(BM_readTheFilesBytesAlone)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
