#include "network/gstationCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/fsocketError.h"
#include "base/gfileStream.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "platform/socket.h"

namespace {

const char cacheExtension[] = ".morvik-cacheFile";

// Parents that are missing are made too, each for this user alone.
bool makeFolder(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolder(path.substr(0, slash)))
        return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

template <typename objectType, typename action>
void forEachElement(jhashTypedTable<objectType>& table, action&& act)
{
    jhashIterator it(table);
    jhashKeyedObject* element = nullptr;
    while (it.get(element))
        act(*jhashTypedTable<objectType>::elementOf(element));
}

// The address in use, or false when tryIndex names none.
bool addressInUse(const gremoteStation& station, uint32_t& address)
{
    const int32_t index = station.tryIndex.load();
    if (index < 0 || index >= station.computerCount())
        return false;
    address = station.addresses[static_cast<size_t>(index)];
    return true;
}

}

std::string cacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache)
        return std::string(cache) + "/morvik";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.cache/morvik";
    return "/tmp/morvik-" + std::to_string(::getuid());
}

gfileName cacheFileName(uint32_t address)
{
    const std::string name = addressText(address) + cacheExtension;
    gfileName file;
    file.name = gstr(name.c_str());
    file.path = gstr((cacheFolder() + "/" + name).c_str());
    return file;
}

bool createCacheFolder()
{
    const std::string folder = cacheFolder();
    return makeFolder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void gremoteStation::writeCacheFile(const uint8_t stamp[gfile::stampSize])
{
    uint32_t address = 0;
    if (!settings.useCachedStation || !addressInUse(*this, address) || !createCacheFolder())
        return;
    const gfileName file = cacheFileName(address);
    // A name of its own per write: two stations of one computer may write at once.
    static std::atomic<uint32_t> writes{0};
    const std::string temporary =
        std::string(file.path.c_str()) + "." + std::to_string(::getpid()) + "." + std::to_string(++writes) + ".tmp";
    bool written = false;
    {
        gfileStream out;
        if (!out.file.open(gfileName(temporary.c_str()), gfile::modeCreateNew, 1, 0, 0600))
            return;
        try {
            out.writeHeader(stamp);
            out.version = gbyteStream::ownVersion;
            out.writeInt32(totalItems.load());
            images.transmitState(out);
            out.writeByte(stationImage::startByte);
            forEachElement(screens, [&](gscreen& screen) { screen.transmitState(out); });
            forEachElement(registers, [&](gregister& reg) { reg.write(out); });
            out.writeByte(stationImage::endByte);
            out.flush();
            written = out.file.close() != 0;
        } catch (fsocketError) {
            out.file.close();
        }
    }
    if (!written || std::rename(temporary.c_str(), file.path.c_str()) != 0)
        ::unlink(temporary.c_str());
}

bool gremoteStation::loadCacheFile(const uint8_t stamp[gfile::stampSize])
{
    uint32_t address = 0;
    if (!settings.useCachedStation || !addressInUse(*this, address))
        return false;
    gfileStream in;
    // Through the read-ahead buffer: the image is read a few bytes at a time.
    if (!in.file.open(cacheFileName(address), gfile::modeRead, 0, 0) || !in.checkHeader(stamp))
        return false;
    try {
        totalItems = in.readInt32();
        const uint8_t firstByte = in.readByte();
        receiveStationData(in, 1, firstByte);
        return true;
    } catch (fsocketError) {
        // Whatever the file gave is forgotten: the station comes over the link instead.
        dropLinkedObjects();
        return false;
    }
}
