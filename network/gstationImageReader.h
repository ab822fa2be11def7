#pragma once
// The reading of a linked station's image (network/gstationImage.h): apart from the station so
// that what only the load uses (the names referred to before their records, the indicators
// bound once every record came, what the image costs against its bounds) is not the station's
// to hand out.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/gdatabaseTable.h"
#include "base/gstr.h"
#include "base/gstrArena.h"
#include "network/gpeerLinePace.h"

class gbyteStream;
class gindBlinkableObject;
class gregister;
class gremoteStation;
class gscreen;

// Where a linked station's image is read from, for what its refusal journals.
enum class stationImageSource { link, cacheFile };

// A linked station's image as its records are read (gremoteStation::receiveStationData): what
// they cost against stationImageLimits, the names they refer to before their record comes, and
// the indicators bound once every record came. Part of the station, whose tables and pictures
// it fills; the link thread's (or the cache file's reader's) alone.
class gstationImageReader {
public:
    explicit gstationImageReader(gremoteStation& station) : station(station) {}
    // The room kept for the registers goes with the station.
    ~gstationImageReader();
    gstationImageReader(const gstationImageReader&) = delete;
    gstationImageReader& operator=(const gstationImageReader&) = delete;

    // Items of the image being read (a picture, a screen's, a register): its progress, and the
    // bound on its items (fsocketError::badData past it, journaled). A name referred to before
    // its record counts against the bound too.
    void countReceivedItems(int32_t items);
    // Memory that an object of the image being read holds (a register, a screen or one of its
    // items, a picture's pixels), beside the image's bytes, which count as they are read: the
    // bound on what the station costs (fsocketError::badData past it, journaled).
    void countImageMemory(int64_t bytes);
    // A screen or register named before its record comes. Under the station lock, taken for
    // the table alone: the record itself is read outside it, off a socket that may be slow.
    gscreen* referToScreen(const gstr& name);
    gregister* referToRegister(const gstr& name);
    // While the image is read, an indicator that names its register in its record's last field
    // is bound once every record has come (bindIndicatorsOnceRead): by then the register records
    // have made their registers in the order they came, and the indicators' look-ups go
    // together, each fetched toward the cache a few look-ups ahead, instead of each register
    // being looked up by name when a screen names it and again when its own record comes.
    // bind takes the register for the indicator (false: a register of another kind, and the
    // image is refused); the indicator then joins the register's indicators. False when no
    // image is being read: the caller binds at once.
    using registerBinding = bool (*)(gindBlinkableObject& indicator, gregister& reg);
    bool bindOnceRead(gindBlinkableObject& indicator, const gstr& registerName, registerBinding bind);
    // The last image read was refused at one of its bounds, which the refusal journaled.
    bool refusedAtBound() const { return boundRefused; }

    // What the image's objects took from the system is kept once they are dropped
    // (gremoteStation::dropLinkedObjects), for the next load of this station or of any other,
    // which takes it instead of fresh memory that the system must fault in and zero: the
    // register pool's blocks and the object arena's, both shared by every station (what the
    // stations keep adds up). The station's next load ends its keep, and its end too: what no
    // load took goes back, but for what other stations keep. A station that is not loaded again within keptMemoryLife
    // (on the one clock: a computer lost for good, a station the operator disconnected) gives
    // it back then, with the heap's free memory (the link's watchdog asks).
    void releaseKeptMemory(uint32_t now);
    static constexpr uint32_t keptMemoryLifeMs = 60000;
    // The registers whose room is kept; 0 once given back.
    size_t keptRegisterRoom() const { return registerRoomKept; }

private:
    friend class gremoteStation;
    // Reads the image into the station's tables (gremoteStation::receiveStationData).
    void receive(gbyteStream& stream, bool withLibrary, uint8_t firstByte, stationImageSource from);

    gremoteStation& station;
    // The name's entry in the screen or register table, made if new (null when it was already
    // defined), under the station lock taken for the table alone.
    gscreen* defineScreen(const gstr& name);
    gregister* defineRegister(const gstr& name);
    // receive on any stream.
    void readStationImage(gbyteStream& stream, bool withLibrary, uint8_t firstByte);
    // The image being read: where from, and its items so far.
    bool readingImage = false;
    bool boundRefused = false;
    stationImageSource imageFrom = stationImageSource::link;
    int64_t imageItems = 0;
    int64_t imageMemory = 0;
    void takeImageItems(int64_t items);
    // The entry of a name referred to (of that hash), made (and counted) when new.
    template <typename objectType>
    objectType* referTo(jhashTypedTable<objectType>& table, const gstr& name, uint32_t nameHash);
    // The indicators waiting for their registers while the image is read, and their names.
    struct pendingBinding {
        gindBlinkableObject* indicator;
        gstr registerName;
        registerBinding bind;
    };
    // In pieces, not one block that grows: a large image makes a hundred thousand.
    std::deque<pendingBinding> pendingBindings;
    gstrArena pendingNames;
    // Binds them, in the order they came; fsocketError::badData for a register of another
    // kind.
    void bindIndicatorsOnceRead();
    void forgetPendingBindings();
    // A register record whose name no screen referred to before makes its register apart, and
    // the register enters the table with the next few (enterMadeRegisters, before any other
    // record and at the end, so the table keeps the records' order): the index slot that its
    // entry reads, fetched as its name came, is there by then, and the station lock is taken
    // once for the run. A name that may have been referred to is defined at once in the entry
    // that the reference made. A name that is already there is a register sent twice.
    void receiveRegister(gbyteStream& stream, const gstr& name, uint32_t nameHash, int32_t kind);
    void enterMadeRegisters();
    void forgetMadeRegisters();
    static constexpr size_t madeRun = 16;
    struct madeRegister {
        gregister* reg;
        uint32_t hash;
    };
    madeRegister madeRegisters[madeRun] = {};
    size_t madeCount = 0;
    // The hashes of the register names referred to while the image is read, one bit each in a
    // small table: a bit may stand for another name too, which only sends that one the slow way.
    std::vector<uint64_t> referredNames;
    void noteReferred(uint32_t nameHash);
    bool mayBeReferred(uint32_t nameHash) const;
    // The entry of a name defined, its memory counted when it is new.
    template <typename objectType>
    objectType* defineIn(jhashTypedTable<objectType>& table, const gstr& name);
    // Journals the image's overrun of the bound, and refuses it.
    [[noreturn]] void refuseImage(const std::string& bound, peerLine why);
    // From dropLinkedObjects, under the station lock, before the registers go: room for that
    // many is kept. keeping is set there and cleared under the lock as an image starts, so that
    // the watchdog never gives back what a load is taking.
    void keepDroppedMemory(int32_t registers);
    void giveBackKeptMemory();
    size_t registerRoomKept = 0;
    std::atomic<bool> keeping{false};
    uint32_t keptAt = 0;
};
