#pragma once
// The station image: what a linked computer receives of this station (and keeps in its cache
// file) so that it can draw the screens and follow the registers.
//
// Layout: with the library, byte 38, the pictures and byte 40 (gbitmapHashtable's stream form);
// then byte 0, one record per screen (kind 0, nothing for a LOCAL screen) in table order, one
// record per register (gregister's record kinds; nothing for a LOCAL register) in table
// order, and byte 2. A reader takes the records in any order (network/gstationImageReader.h).
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gfile.h"

class gbyteStream;
class gregister;
class gscreen;

namespace stationImage {
constexpr uint8_t libraryByte = 38;
constexpr uint8_t startByte = 0;
constexpr uint8_t screenKind = 0;
constexpr uint8_t endByte = 2;
}

// The most that one image may hold, over the link or from a cache file: far beyond the largest
// real station (100,000 registers shown on 1,000 screens send 200,001 items in 14 MB), and near
// enough that a computer which sends without end costs the viewer a bounded amount of memory.
// A record of a few bytes may make an object of a kilobyte (a register), or a thousand times its
// bytes (an analog register's elements, a picture's pixels): what the objects made of the image
// hold is bounded too, each object counted as it is made. Past any bound the image is refused
// (fsocketError::badData) and journaled once.
struct gstationImageLimits {
    int64_t items = 1000000;             // pictures, screens' items and registers
    int64_t bytes = 256LL * 1024 * 1024; // room for a library of large pictures
    // Room for the most items the reader takes, as registers: a bistate register with its title
    // counts 1,098 bytes, so 1,000,000 of them 1,047 MB (and cost the follower as much).
    int64_t memory = 1280LL * 1024 * 1024;
};
gstationImageLimits& stationImageLimits();
// Reads "Settings\RemoteStationMemory" (megabytes, 16 to 65536) into the bound on memory; a
// value missing keeps the default, one out of range too, journaled (base/gsettings.h).
void loadStationImageSettings();

// Writes the open station's image. The program-wide library (withLibrary) is copied under
// stationLock and written after it, so that no lock waits for the peer. Not flushed: the
// caller sends the count before it and the user record after it.
void transmitStationData(gbyteStream& stream, bool withLibrary);
// The items of that image, for the peer's progress bar: the library's pictures (withLibrary),
// every screen's transmitted items and one per register that is sent. The records' part is kept
// as the digest is (below): every viewer's opening asks for it.
int32_t countStationItems(bool withLibrary);
// The image from its start byte to its end byte, of these tables (the open station's, or a
// linked computer's for its cache file).
void transmitStationRecords(gbyteStream& stream, jhashTypedTable<gscreen>& screens, jhashTypedTable<gregister>& registers);
// The SHA-1 digest of the open station's image with the library, as a peer of that version
// receives it (from the library byte to the end byte). A server offers it in place of the
// file's stamp, which anyone may offer: a viewer keeps an image under the digest of the bytes
// it received, so its cache serves only for the image that the server would send again.
// Writing the image costs as much as sending it (most of a second for 100,000 registers on a
// loaded machine), and every viewer's opening asks for the digest: it is kept, and made again
// once the station's tables were emptied (a close), when they or the decoded pictures changed
// in number, or once digestLifeMs passed (on the one clock) for what a program or the operator
// changes in place, which a viewer may meanwhile load from its cache as it was.
void digestStationImage(int32_t version, uint8_t digest[gfile::stampSize]);
namespace stationImage {
constexpr uint32_t digestLifeMs = 60000;
}
