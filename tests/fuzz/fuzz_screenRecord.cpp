// A screen record from a linked computer, from its title on (the station-image reader takes
// the kind and the name), at one of the protocol versions. A read either succeeds or throws one
// of the stream's errors. What was read is written again; that record read back and written
// once more gives the same bytes. Run with -malloc_limit_mb: no count or length from the peer
// may allocate beyond what the protocol allows.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gdatabaseTableType.h"
#include "fuzzInput.h"
#include "network/gremoteStation.h"
#include "screens/gscreen.h"
#include "support/stationTablesDoor.h"

namespace {

const int32_t versions[] = {501, 510, 511, 512, 513, 514, 599, 600, 601};

// The record a screen writes, after its kind and name.
std::vector<unsigned char> recordOf(gscreen& screen, int32_t version)
{
    gmemoryStream out;
    out.version = version;
    screen.transmitState(out);
    out.flush();
    gmemoryStream skip;
    skip.setBytes(out.bytes(), out.size());
    skip.readByte();
    gstr name;
    name.readFrom(skip, gbadData::throws);
    return std::vector<unsigned char>(out.bytes() + skip.readPosition(), out.bytes() + out.size());
}

// A fresh screen of the station, read from the bytes; false when they were refused.
bool readInto(gremoteStation& station, const char* name, const unsigned char* bytes, size_t size, int32_t version)
{
    gscreen* screen = stationTables(station).screens.defineElement(gstr(name), stationTables(station).forwardReferences);
    FUZZ_CHECK(screen != nullptr);
    screen->setStation(&station);
    gmemoryStream in;
    in.version = version;
    in.setBytes(bytes, size);
    try {
        screen->receiveState(in);
    } catch (fsocketError e) {
        FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile);
        return false;
    }
    FUZZ_CHECK(in.readPosition() <= in.size());
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    const int32_t version = versions[in.byte() % (sizeof versions / sizeof versions[0])];
    const std::string bytes = in.rest();

    gremoteStation station;
    const auto* record = reinterpret_cast<const unsigned char*>(bytes.data());
    if (readInto(station, "Recu", record, bytes.size(), version)) {
        gscreen* first = station.findScreen(gstr("Recu"));
        std::vector<unsigned char> once = recordOf(*first, version);
        FUZZ_CHECK(readInto(station, "Copie", once.data(), once.size(), version));
        std::vector<unsigned char> twice = recordOf(*station.findScreen(gstr("Copie")), version);
        FUZZ_CHECK(once == twice);
    }
    stationTables(station).screens.deleteAllEntries();
    stationTables(station).registers.deleteAllEntries();
    emptyStationTables();
    return 0;
}
