#include "network/gstationCache.h"

#include <cstring>
#include <string>

#include "base/fsocketError.h"
#include "base/gfileStream.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "platform/folder.h"
#include "platform/socket.h"
#include "platform/wholefile.h"

namespace {

const char cacheExtension[] = ".morvik-cacheFile";

// The address tried, or false when none is.
bool addressInUse(const gremoteStation& station, uint32_t& address)
{
    const int32_t index = station.link().tryEntry();
    if (index < 0 || index >= station.computers().computerCount())
        return false;
    address = station.computers().address(index);
    return true;
}

}

std::string cacheFolder() { return userCacheFolder() + "/morvik"; }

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
    return makePrivateFolder(folder) && isWritableFolder(folder);
}

void removeUnfinishedCacheFiles() { removeUnfinishedReplacements(cacheFolder(), cacheExtension); }

void gremoteStation::writeCacheFile(const uint8_t* stamp)
{
    uint32_t address = 0;
    if (!stationSettings.useCachedStation || !addressInUse(*this, address) || !createCacheFolder())
        return;
    // Made in memory and put in place whole, so that a reader finds the old file or the new one.
    gmemoryStream out;
    uint8_t header[gfile::stampSize + 4];
    std::memcpy(header, stamp, gfile::stampSize);
    const auto version = static_cast<uint32_t>(gbyteStream::ownVersion);
    for (int i = 0; i < 4; ++i)
        header[gfile::stampSize + i] = static_cast<uint8_t>(version >> (8 * i));
    out.writeBytes(header, sizeof header);
    out.version = gbyteStream::ownVersion;
    out.writeInt32(stationLink.imageTotal());
    pictures.transmitState(out);
    transmitStationRecords(out, screens(), registers());
    out.flush();
    // A cache that cannot be written is no cache: the next link sends the station again.
    replaceWholeFile(cacheFileName(address).path.c_str(), std::string(reinterpret_cast<const char*>(out.bytes()), out.size()),
                     0600);
}

bool gremoteStation::loadCacheFile(const uint8_t* stamp)
{
    uint32_t address = 0;
    if (!stationSettings.useCachedStation || !addressInUse(*this, address))
        return false;
    gfileStream in;
    // The stream reads ahead itself, in large pieces.
    if (!in.file.open(cacheFileName(address), gfile::modeRead, 1, 0) || !in.checkHeader(stamp))
        return false;
    try {
        stationLink.setImageTotal(in.readInt32());
        const uint8_t firstByte = in.readByte();
        receiveStationData(in, true, firstByte, imageSource::cacheFile);
        return true;
    } catch (fsocketError) {
        // Whatever the file gave is forgotten: the station comes over the link instead.
        dropLinkedObjects();
        return false;
    }
}
