#include "network/gstationImageReader.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gobjectArena.h"
#include "base/gthroughStream.h"
#include "base/plog.h"
#include "definition/gstationLock.h"
#include "network/gpeerJournal.h"
#include "network/gremoteStation.h"
#include "network/gstationCache.h"
#include "network/gstationImage.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterSupplement.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"

namespace {

// The pictures of this computer's library file stay open while the screens take theirs up,
// and are closed however the image ends.
class libraryFileOpen {
public:
    explicit libraryFileOpen(gbitmapHashtable& library) : library(library) { library.openFile(0); }
    ~libraryFileOpen() { library.closeFile(); }
    libraryFileOpen(const libraryFileOpen&) = delete;
    libraryFileOpen& operator=(const libraryFileOpen&) = delete;

private:
    gbitmapHashtable& library;
};

// The bytes of one image, counted as they are read: past the bound, overrun is called (which
// throws) before a read beyond the source's window is made, and at the latest once that window
// was read. What is read is kept, one way or another, by the objects it makes: the station
// counts it as memory too.
class countedImage : public gthroughStream {
public:
    countedImage(gbyteStream& source, int64_t bound, std::function<void()> overrun, std::function<void(int32_t)> taken)
        : gthroughStream(&source), left(bound), overrun(std::move(overrun)), taken(std::move(taken))
    {}
    void writeRaw(const void* bytes, int32_t n) override { source->writeRaw(bytes, n); }

protected:
    void ahead(int32_t n) override
    {
        if (left - n < 0)
            overrun();
    }
    void passed(const unsigned char*, int32_t n) override
    {
        left -= n;
        if (left < 0)
            overrun();
        taken(n);
    }

private:
    int64_t left;
    std::function<void()> overrun;
    std::function<void(int32_t)> taken;
};

// What a linked object costs beside itself: its slot in its table's index.
constexpr int64_t indexSlotBytes = 32;

gstr french(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }
}

void gstationImageReader::receive(gbyteStream& stream, bool withLibrary, uint8_t firstByte, stationImageSource from)
{
    {
        gmutexLock hold(station.stationLock);
        keeping = false;
    }
    // What was kept and this image did not take goes back, whether it came whole or not.
    struct keptMemoryGuard {
        gstationImageReader& reader;
        ~keptMemoryGuard() { reader.giveBackKeptMemory(); }
    } kept{*this};
    imageFrom = from;
    imageItems = 0;
    imageMemory = 0;
    boundRefused = false;
    struct reading {
        bool& flag;
        explicit reading(bool& flag) : flag(flag) { flag = true; }
        ~reading() { flag = false; }
    } during(readingImage);
    const int64_t bound = stationImageLimits().bytes;
    auto overrun = [this, bound] { refuseImage(formatByteAmount(bound), peerLine::imageBytes); };
    countedImage counted(stream, bound, overrun, [this](int32_t n) { countImageMemory(n); });
    readStationImage(counted, withLibrary, firstByte);
    counted.settle();
}

void gstationImageReader::takeImageItems(int64_t items)
{
    imageItems += items;
    const int64_t bound = stationImageLimits().items;
    if (imageItems > bound)
        refuseImage(std::to_string(bound) + french(" éléments").c_str(), peerLine::imageItems);
}

void gstationImageReader::countReceivedItems(int32_t items)
{
    takeImageItems(items);
    station.stationLink.noteItemsReceived(items);
}

void gstationImageReader::countImageMemory(int64_t bytes)
{
    if (!readingImage)
        return;
    imageMemory += bytes;
    const int64_t bound = stationImageLimits().memory;
    if (imageMemory > bound)
        refuseImage(formatByteAmount(bound) + french(" de mémoire").c_str(), peerLine::imageMemory);
}

void gstationImageReader::refuseImage(const std::string& bound, peerLine why)
{
    boundRefused = true;
    const bool fromCache = imageFrom == stationImageSource::cacheFile;
    // A computer set aside for what it sent is tried again while the others fail: paced by
    // computer and bound, not written at every attempt. A cache file holds only what this
    // console accepted: it passes a bound only once an operator lowered it.
    gpeerLinePace::verdict told{gpeerLinePace::outcome::line, 0, 0};
    if (!fromCache) {
        told = station.stationLink.paceImageRefusal(why);
        if (told.what == gpeerLinePace::outcome::nothing)
            throw fsocketError::badData;
    }
    gstr line;
    if (fromCache) {
        uint32_t address = 0;
        const int32_t index = station.stationLink.tryEntry();
        if (index >= 0 && index < station.computers().computerCount())
            address = station.computerList.address(index);
        line.appendFormat(french("^1 : Le fichier cache ^2 dépasse ^3\u00a0; la station est demandée à l'ordinateur."),
                          station.name, cacheFileName(address).path, gstr(bound.c_str()));
    } else {
        line.appendFormat(french("^1 : L'image de la station envoyée par l'ordinateur ^2 dépasse ^3\u00a0; elle est refusée."),
                          station.name, station.entryName(station.stationLink.tryEntry()), gstr(bound.c_str()));
    }
    plog::write(withUntoldCount(line, told), plogKind::fault, plogWindow::shown, plogReach::local);
    throw fsocketError::badData;
}

void gstationImageReader::readStationImage(gbyteStream& stream, bool withLibrary, uint8_t firstByte)
{
    const gstrArenaInUse keptTexts(station.imageTexts);
    const gobjectArenaInUse keptObjects(station.imageObjects);
    const gregister::madeByTheRun pooledRegisters;
    std::unique_ptr<libraryFileOpen> libraryFile;
    if (withLibrary) {
        if (firstByte != stationImage::libraryByte)
            throw fsocketError::badData;
        station.pictures.receiveItems(stream, &station);
        firstByte = stream.readByte();
    } else {
        libraryFile = std::make_unique<libraryFileOpen>(station.pictures);
    }
    if (firstByte != stationImage::startByte)
        throw fsocketError::badData;

    // The peer told how many items the image holds (registers among them): the register table
    // takes them without rehashing. A count is only a claim, so what it may make the viewer set
    // aside before any record arrives stays small (half a megabyte of index at most); beyond it
    // the index grows with the records that really arrive, or at once to the registers that the
    // station held before, which it is likely to hold again.
    {
        constexpr int64_t mostReserved = 16 * 1024;
        const int64_t told = std::min<int64_t>({station.stationLink.imageTotal(), stationImageLimits().items, mostReserved});
        gmutexLock hold(station.stationLock);
        station.registers().reserve(static_cast<int32_t>(std::max<int64_t>(told, static_cast<int64_t>(registerRoomKept))));
    }
    station.forwardReferenceCount = 0;
    // An image refused half-way leaves no indicator waiting, and no register outside the table.
    struct pendingGuard {
        gstationImageReader& reader;
        ~pendingGuard()
        {
            reader.forgetMadeRegisters();
            reader.forgetPendingBindings();
        }
    } pending{*this};
    forgetMadeRegisters();
    forgetPendingBindings();
    for (;;) {
        const uint8_t kind = stream.readByte();
        if (kind == stationImage::endByte)
            break;
        if (kind != stationImage::screenKind && kind != gregister::oldRecordKind && kind != gregister::recordKind)
            throw fsocketError::badData;
        // The name is looked up, and a new object keeps its own copy.
        char room[64];
        gstr name;
        name.readFrom(stream, gbadData::throws, room, sizeof room);
        // No station file names an object with nothing.
        if (name.isNull() || name.isEmpty())
            throw fsocketError::badData;
        if (kind != stationImage::screenKind) {
            const uint32_t nameHash = station.registers().hash(name);
            if (!mayBeReferred(nameHash)) {
                receiveRegister(stream, name, nameHash, kind);
                continue;
            }
        }
        enterMadeRegisters();
        if (kind == stationImage::screenKind) {
            gscreen* screen = defineScreen(name);
            if (!screen)
                throw fsocketError::badData;
            screen->defined = 1;
            screen->setStation(&station);
            screen->receiveState(stream);
            countReceivedItems(screen->countTransmittedItems());
        } else {
            gregister* reg = defineRegister(name);
            if (!reg)
                throw fsocketError::badData;
            reg->defined = 1;
            reg->station = &station;
            reg->read(stream, kind);
            countReceivedItems(1);
            countImageMemory(static_cast<int64_t>(reg->supplement->footprint()));
        }
    }
    enterMadeRegisters();
    bindIndicatorsOnceRead();
    if (station.forwardReferenceCount != 0)
        throw fsocketError::badData;
}

void gstationImageReader::receiveRegister(gbyteStream& stream, const gstr& name, uint32_t nameHash, int32_t kind)
{
    station.registers().prefetchSlot(nameHash);
    std::unique_ptr<gregister> reg(new gregister());
    reg->setName(name);
    countImageMemory(static_cast<int64_t>(sizeof(gregister)) + indexSlotBytes);
    reg->defined = 1;
    reg->station = &station;
    reg->read(stream, kind);
    countReceivedItems(1);
    countImageMemory(static_cast<int64_t>(reg->supplement->footprint()));
    madeRegisters[madeCount++] = {reg.release(), nameHash};
    if (madeCount == madeRun)
        enterMadeRegisters();
}

void gstationImageReader::enterMadeRegisters()
{
    jhashTypedTable<gregister>& table = station.registers();
    size_t entered = 0;
    {
        gmutexLock hold(station.stationLock);
        while (entered < madeCount && table.enterHashed(madeRegisters[entered].reg, madeRegisters[entered].hash))
            ++entered;
    }
    if (entered == madeCount) {
        madeCount = 0;
        return;
    }
    // Sent twice: the second and those after it go.
    for (size_t i = entered; i < madeCount; ++i)
        delete madeRegisters[i].reg;
    madeCount = 0;
    throw fsocketError::badData;
}

void gstationImageReader::forgetMadeRegisters()
{
    for (size_t i = 0; i < madeCount; ++i)
        delete madeRegisters[i].reg;
    madeCount = 0;
    referredNames.clear();
}

namespace {
constexpr uint32_t referredBits = 18;
uint32_t referredBit(uint32_t nameHash) { return (nameHash * 0x9E3779B9u) >> (32 - referredBits); }
}

void gstationImageReader::noteReferred(uint32_t nameHash)
{
    if (referredNames.empty())
        referredNames.assign((size_t{1} << referredBits) / 64, 0);
    const uint32_t bit = referredBit(nameHash);
    referredNames[bit / 64] |= uint64_t{1} << (bit % 64);
}

bool gstationImageReader::mayBeReferred(uint32_t nameHash) const
{
    if (referredNames.empty())
        return false;
    const uint32_t bit = referredBit(nameHash);
    return (referredNames[bit / 64] >> (bit % 64)) & 1;
}

bool gstationImageReader::bindOnceRead(gindBlinkableObject& indicator, const gstr& registerName, registerBinding bind)
{
    if (!readingImage)
        return false;
    // What it costs until the image ends counts against the bound too.
    countImageMemory(static_cast<int64_t>(sizeof(pendingBinding)) + registerName.length + 1);
    pendingBindings.push_back({&indicator, gstr(), bind});
    gstr& kept = pendingBindings.back().registerName;
    kept.borrow(registerName.data, registerName.length);
    pendingNames.keep(kept);
    return true;
}

void gstationImageReader::forgetPendingBindings()
{
    pendingBindings.clear();
    pendingNames.clear();
}

void gstationImageReader::bindIndicatorsOnceRead()
{
    jhashTypedTable<gregister>& table = station.registers();
    // The registers lie in the order of their records, the indicators in the order of the
    // screens: each look-up would wait for memory twice (the index's slot, the register) and
    // the binding once more (the register's list of indicators). So the slot of a look-up is
    // fetched slotsAhead look-ups before it, the register it holds elementsAhead before it,
    // once the slot is there, and the register's list listAhead before it. The look-ups go by
    // runs under one hold of the station lock, short enough for the user-interface thread.
    constexpr size_t slotsAhead = 48;
    constexpr size_t elementsAhead = 16;
    constexpr size_t listAhead = 8;
    constexpr size_t run = 256;
    const size_t count = pendingBindings.size();
    uint32_t hashes[slotsAhead + 1];
    auto hashOf = [&](size_t i) -> uint32_t& { return hashes[i % (slotsAhead + 1)]; };
    for (size_t i = 0; i < count && i < slotsAhead; ++i) {
        hashOf(i) = table.hash(pendingBindings[i].registerName);
        table.prefetchSlot(hashOf(i));
    }
    gregister* found[run];
    for (size_t first = 0; first < count; first += run) {
        const size_t last = std::min(count, first + run);
        const int32_t before = station.forwardReferenceCount;
        {
            gmutexLock hold(station.stationLock);
            for (size_t i = first; i < last; ++i) {
                if (i + slotsAhead < count) {
                    hashOf(i + slotsAhead) = table.hash(pendingBindings[i + slotsAhead].registerName);
                    table.prefetchSlot(hashOf(i + slotsAhead));
                }
                if (i + elementsAhead < count)
                    table.prefetchElement(hashOf(i + elementsAhead));
                if (i + listAhead < count) {
                    const gregister* likely = jhashTypedTable<gregister>::elementOf(
                        const_cast<jhashKeyedObject*>(table.likelyElement(hashOf(i + listAhead))));
                    __builtin_prefetch(likely ? static_cast<const void*>(&likely->indicators) : nullptr, 1);
                }
                found[i - first] =
                    table.crossReferenceElement(pendingBindings[i].registerName, hashOf(i), station.forwardReferenceCount);
            }
        }
        // A name that no record defined makes a register, counted as referTo counts it.
        if (station.forwardReferenceCount > before) {
            takeImageItems(station.forwardReferenceCount - before);
            countImageMemory((station.forwardReferenceCount - before) *
                             (static_cast<int64_t>(sizeof(gregister)) + indexSlotBytes));
        }
        for (size_t i = first; i < last; ++i) {
            const pendingBinding& waiting = pendingBindings[i];
            gregister* reg = found[i - first];
            if (!waiting.bind(*waiting.indicator, *reg))
                throw fsocketError::badData;
            reg->attachIndicator(waiting.indicator);
        }
    }
    forgetPendingBindings();
}

template <typename objectType>
objectType* gstationImageReader::defineIn(jhashTypedTable<objectType>& table, const gstr& name)
{
    objectType* object = nullptr;
    int32_t made = 0;
    {
        gmutexLock hold(station.stationLock);
        const int32_t before = table.countEntries();
        object = table.defineElement(name, station.forwardReferenceCount);
        made = table.countEntries() - before;
    }
    countImageMemory(made * (static_cast<int64_t>(sizeof(objectType)) + indexSlotBytes));
    return object;
}

gscreen* gstationImageReader::defineScreen(const gstr& name) { return defineIn(station.screens(), name); }

gregister* gstationImageReader::defineRegister(const gstr& name) { return defineIn(station.registers(), name); }

template <typename objectType>
objectType* gstationImageReader::referTo(jhashTypedTable<objectType>& table, const gstr& name, uint32_t nameHash)
{
    const int32_t before = station.forwardReferenceCount;
    objectType* object = nullptr;
    {
        gmutexLock hold(station.stationLock);
        object = table.crossReferenceElement(name, nameHash, station.forwardReferenceCount);
    }
    // A name costs a few bytes and makes a whole object: each counts against the image's bounds.
    if (station.forwardReferenceCount > before && readingImage) {
        takeImageItems(station.forwardReferenceCount - before);
        countImageMemory((station.forwardReferenceCount - before) * (static_cast<int64_t>(sizeof(objectType)) + indexSlotBytes));
    }
    return object;
}

gscreen* gstationImageReader::referToScreen(const gstr& name)
{
    return referTo(station.screens(), name, station.screens().hash(name));
}

gregister* gstationImageReader::referToRegister(const gstr& name)
{
    const uint32_t nameHash = station.registers().hash(name);
    if (readingImage) {
        // Its record, if it comes later, defines the entry made here.
        enterMadeRegisters();
        noteReferred(nameHash);
    }
    return referTo(station.registers(), name, nameHash);
}

gstationImageReader::~gstationImageReader() { gregister::releaseRoomFor(registerRoomKept); }

void gstationImageReader::keepDroppedMemory(int32_t registers)
{
    const auto count = static_cast<size_t>(std::max(registers, 0));
    if (count == 0 && station.imageObjects.blockCount() == 0)
        return;
    if (count > registerRoomKept) {
        gregister::keepRoomFor(count - registerRoomKept);
        registerRoomKept = count;
    }
    keptAt = gclock::current().tickCount();
    keeping = true;
}

void gstationImageReader::giveBackKeptMemory()
{
    gregister::releaseRoomFor(registerRoomKept);
    registerRoomKept = 0;
    station.imageObjects.releaseKept();
}

void gstationImageReader::releaseKeptMemory(uint32_t now)
{
    if (!keeping)
        return;
    size_t registerRoom = 0;
    {
        gmutexLock hold(station.stationLock);
        if (!keeping || now - keptAt < keptMemoryLifeMs)
            return;
        keeping = false;
        registerRoom = std::exchange(registerRoomKept, 0);
        station.imageObjects.releaseKept();
    }
    // The pool's blocks, and what the objects held in the heap (their arena's small blocks
    // among it), go back without the station lock, which the windows may be waiting for.
    gregister::releaseRoomFor(registerRoom);
    returnFreeHeapMemory();
}
