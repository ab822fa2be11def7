#include "network/gstationImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/gbyteStream.h"
#include "base/gdigestStream.h"
#include "base/glockOrder.h"
#include "base/grankedMutex.h"
#include "base/gsettings.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationLock.h"
#include "network/gremoteStation.h"
#include "network/gstationCache.h"
#include "platform/clock.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

namespace {

template <typename objectType, typename action>
void forEachElement(jhashTypedTable<objectType>& table, action&& act)
{
    jhashIterator it(table);
    jhashKeyedObject* element = nullptr;
    while (it.get(element))
        act(*jhashTypedTable<objectType>::elementOf(element));
}

// What the station was when something was made of it (the image's digest, the count of its
// items): that holds while the station stays the same, and for digestLifeMs.
struct stationMark {
    int32_t version = 0;
    int32_t opening = 0;
    int32_t registers = 0;
    int32_t screens = 0;
    int32_t pictures = 0;
    uint32_t madeAt = 0;

    static stationMark now(int32_t version)
    {
        stationMark mark;
        mark.version = version;
        mark.opening = stationTablesEmptied();
        mark.registers = gregisterTable.countEntries();
        mark.screens = screenTable.countEntries();
        {
            gmutexLock library(stationLock);
            mark.pictures = imageLibrary.countLoadedImages();
        }
        mark.madeAt = gclock::current().tickCount();
        return mark;
    }
    bool stillHolds(const stationMark& now) const
    {
        return version == now.version && opening == now.opening && registers == now.registers && screens == now.screens &&
               pictures == now.pictures && now.madeAt - madeAt < stationImage::digestLifeMs;
    }
};

// The station image's digest as last made, and what it was made of. Its lock is taken by a
// session's thread that holds no other, and held while the image is written (rank
// stationImageDigest of base/glockOrder.h): sessions that open at once wait for one writing.
struct imageDigest {
    grankedMutex lock{glockRank::stationImageDigest};
    bool made = false;
    stationMark mark;
    uint8_t digest[gfile::stampSize] = {};
};

imageDigest& keptDigest()
{
    // Never destroyed: a session's thread may still ask while static objects go.
    static imageDigest& kept = *new imageDigest;
    return kept;
}

// The library's stream form, made under stationLock and written after it: a peer that takes it
// slowly, or not at all, holds its own session and nothing else (a write to a peer blocks for as
// long as the outbox's deadline lets it). Openings at the same time share one copy while the
// library stays as it was; the last to finish sending frees it.
std::shared_ptr<const gmemoryStream> takeLibrary()
{
    struct shared {
        std::weak_ptr<const gmemoryStream> form;
        uint64_t changeCount = 0;
    };
    // Guarded by stationLock. Never destroyed, as the digest.
    static shared& kept = *new shared;
    gmutexLock hold(stationLock);
    // Counted before it is written: a picture decoded meanwhile makes the copy stale, not lost.
    const uint64_t changeCount = imageLibrary.changeCount();
    if (std::shared_ptr<const gmemoryStream> library = kept.form.lock(); library && kept.changeCount == changeCount)
        return library;
    auto library = std::make_shared<gmemoryStream>();
    imageLibrary.transmitState(*library);
    library->flush();
    kept.form = library;
    kept.changeCount = changeCount;
    return library;
}

void writeLibrary(gbyteStream& stream, const gmemoryStream& library)
{
    constexpr size_t piece = size_t{1} << 20;
    for (size_t at = 0; at < library.size(); at += piece)
        stream.writeBytes(library.bytes() + at, static_cast<int32_t>(std::min(piece, library.size() - at)));
}

// The bound on memory as the operator may set it, in megabytes.
constexpr const gsetting& remoteStationMemory = setting(gsettingPlace::settings, "RemoteStationMemory");
static_assert(int64_t{remoteStationMemory.defaultValue} << 20 == gstationImageLimits{}.memory);

}

gstationImageLimits& stationImageLimits()
{
    static gstationImageLimits limits;
    return limits;
}

void loadStationImageSettings() { stationImageLimits().memory = int64_t{readSetting(remoteStationMemory)} << 20; }

void transmitStationData(gbyteStream& stream, bool withLibrary)
{
    if (withLibrary)
        writeLibrary(stream, *takeLibrary());
    // The tables change only while a station opens or closes, and sessions end before that.
    transmitStationRecords(stream, screenTable, gregisterTable);
}

void transmitStationRecords(gbyteStream& stream, jhashTypedTable<gscreen>& screens, jhashTypedTable<gregister>& registers)
{
    stream.writeByte(stationImage::startByte);
    forEachElement(screens, [&](gscreen& screen) { screen.transmitState(stream); });
    // A chain's registers lie far apart, and each record would wait for memory twice (the
    // register, then its supplement): a second walk two registers ahead fetches the one it
    // reaches, and the supplement of the one it passed, whose fields came meanwhile.
    jhashIterator ahead(registers);
    bool more = true;
    auto reach = [&]() -> gregister* {
        jhashKeyedObject* element = nullptr;
        more = more && ahead.get(element);
        gregister* reg = more ? jhashTypedTable<gregister>::elementOf(element) : nullptr;
        if (reg)
            reg->prefetchRecord();
        return reg;
    };
    gregister* next = reach();
    gregister* afterNext = reach();
    if (next)
        next->prefetchSupplement();
    while (gregister* reg = next) {
        next = afterNext;
        afterNext = reach();
        if (next)
            next->prefetchSupplement();
        reg->write(stream);
    }
    stream.writeByte(stationImage::endByte);
}

void digestStationImage(int32_t version, uint8_t digest[gfile::stampSize])
{
    static_assert(gsha1Digest::size == gfile::stampSize, "the digest stands where the stamp stood");
    imageDigest& kept = keptDigest();
    std::lock_guard hold(kept.lock);
    const stationMark now = stationMark::now(version);
    if (!kept.made || !kept.mark.stillHolds(now)) {
        gsha1Digest sha1;
        gdigestStream image(sha1);
        image.version = version;
        transmitStationData(image, 1);
        image.flush();
        sha1.final(kept.digest);
        kept.made = true;
        kept.mark = now;
    }
    std::memcpy(digest, kept.digest, gfile::stampSize);
}

namespace {
// The records' items (every screen's transmitted items, one per register sent), which every
// viewer's opening tells before its image: a walk of every register and indicator, which misses
// the cache at each at 100,000 registers. Kept as the digest is, for the same station and its
// life; its lock is held alone.
struct recordItemCount {
    std::mutex lock;
    bool made = false;
    stationMark mark;
    int32_t items = 0;
};

int32_t countRecordItems()
{
    // Never destroyed, as the digest.
    static recordItemCount& kept = *new recordItemCount;
    const stationMark now = stationMark::now(0);
    std::lock_guard hold(kept.lock);
    if (!kept.made || !kept.mark.stillHolds(now)) {
        int32_t items = 0;
        forEachElement(screenTable, [&](gscreen& screen) { items += screen.countTransmittedItems(); });
        forEachElement(gregisterTable, [&](gregister& reg) { items += reg.isLinked() ? 1 : 0; });
        kept.made = true;
        kept.mark = now;
        kept.items = items;
    }
    return kept.items;
}
}

int32_t countStationItems(bool withLibrary)
{
    int32_t count = 0;
    if (withLibrary) {
        gmutexLock hold(stationLock);
        count += imageLibrary.countLoadedImages();
    }
    return count + countRecordItems();
}
