// Any bytes as a station image from a linked computer (with or without its library) or as a
// station cache file. A read either fills the remote station or fails with one of the stream's
// errors; a cache that fails leaves the station empty. What was read is written to the cache
// and read back into a fresh station, which holds as many screens and registers and writes a
// file of the same length (the order of the records may differ: it follows the tables). Run with
// -malloc_limit_mb: no count or length from the peer may allocate beyond what the protocol
// allows.
#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gfile.h"
#include "definition/gdatabaseTableType.h"
#include "fuzzInput.h"
#include "network/gremoteStation.h"
#include "network/gstationCache.h"
#include "platform/socket.h"
#include "support/stationTablesDoor.h"

namespace {

// First byte: 0 an image without the library, 1 with it, 2 a cache file of the stamp it carries,
// 3 a cache file checked against a stamp of zeros.
enum : uint8_t { imageAlone, imageWithLibrary, cacheOwnStamp, cacheZeroStamp, modes };

const uint32_t peerAddress = htonl(0x7F000003);

std::string cacheHome()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/fuzz_stationImage.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        FUZZ_CHECK(made != nullptr);
        ::setenv("XDG_CACHE_HOME", made, 1);
        return std::string(made);
    }();
    return folder;
}

void prepare(gremoteStation& station)
{
    station.computers().setComputerCount(1);
    station.computers().setAddress(0, peerAddress);
    station.link().setTryEntry(0);
    station.setSettings({.useCachedStation = 1});
}

std::string cacheFile()
{
    std::FILE* f = std::fopen(cacheFileName(peerAddress).path.c_str(), "rb");
    FUZZ_CHECK(f != nullptr);
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

void writeFile(const std::string& bytes)
{
    FUZZ_CHECK(createCacheFolder());
    std::FILE* f = std::fopen(cacheFileName(peerAddress).path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
}

bool isEmpty(const gremoteStation& station)
{
    return stationTables(station).screens.countEntries() == 0 && stationTables(station).registers.countEntries() == 0 &&
           station.images().defaultPicture() == nullptr;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cacheHome();
    fuzzInput in(data, size);
    const uint8_t mode = in.byte() % modes;
    const std::string bytes = in.rest();

    gremoteStation station;
    prepare(station);
    bool loaded = false;
    if (mode == imageAlone || mode == imageWithLibrary) {
        gmemoryStream stream;
        stream.setBytes(bytes.data(), bytes.size());
        try {
            station.link().expectImage(-1);
            station.receiveStationData(stream, mode == imageWithLibrary, stream.readByte());
            loaded = true;
        } catch (fsocketError e) {
            FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile);
        }
        FUZZ_CHECK(!station.images().isFileOpen());
    } else {
        uint8_t stamp[gfile::stampSize] = {};
        if (mode == cacheOwnStamp && bytes.size() >= sizeof stamp)
            std::memcpy(stamp, bytes.data(), sizeof stamp);
        writeFile(bytes);
        loaded = station.loadCacheFile(stamp);
        FUZZ_CHECK(loaded || isEmpty(station));
    }

    if (loaded) {
        const uint8_t stamp[gfile::stampSize] = {1, 2, 3};
        station.writeCacheFile(stamp);
        const std::string once = cacheFile();
        gremoteStation copy;
        prepare(copy);
        FUZZ_CHECK(copy.loadCacheFile(stamp));
        FUZZ_CHECK(stationTables(copy).screens.countEntries() == stationTables(station).screens.countEntries());
        FUZZ_CHECK(stationTables(copy).registers.countEntries() == stationTables(station).registers.countEntries());
        copy.writeCacheFile(stamp);
        FUZZ_CHECK(once.size() == cacheFile().size());
        copy.dropLinkedObjects();
    }
    station.dropLinkedObjects();
    emptyStationTables();
    return 0;
}
