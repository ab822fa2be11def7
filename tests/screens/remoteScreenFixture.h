#pragma once
// What the record tests of screens share: the bytes a screen writes for a peer of a version,
// a remote station that reads them back into a screen of its own, and analog registers whose
// values are set as a request answer would set them.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/gbyteStream.h"
#include "network/gremoteStation.h"
#include "registers/gregisterAnalogSupplement.h"
#include "screenFixture.h"
#include "support/stationTablesDoor.h"

inline std::vector<uint8_t> written(gscreen& s, int32_t version = gbyteStream::ownVersion)
{
    gmemoryStream out;
    out.version = version;
    s.transmitState(out);
    out.flush();
    return std::vector<uint8_t>(out.bytes(), out.bytes() + out.size());
}

class remoteScreenTest : public screenTest {
protected:
    ~remoteScreenTest() override { stationTables(remote).screens.deleteAllEntries(); }

    // A screen of the remote station, read from the bytes after its kind and name.
    gscreen& received(const std::vector<uint8_t>& record, int32_t version = gbyteStream::ownVersion)
    {
        gmemoryStream in;
        return receivedFrom(in, record, version);
    }
    // The same from a whole record (kind and name first), which must be read to its end.
    gscreen& receivedRecord(const std::vector<uint8_t>& record, int32_t version)
    {
        gmemoryStream in;
        gscreen& s = receivedFrom(in, record, version, true);
        EXPECT_EQ(in.size(), in.readPosition());
        return s;
    }
    // An analog register of the station from its block.
    gregister& analog(const char* name, const char* lines = "END\n")
    {
        auto* reg = dynamic_cast<gregister*>(analogRegisterType.createObject(gstr(name)));
        EXPECT_EQ(setter::complete, feed(*reg, lines));
        return *reg;
    }
    // The register's values, oldest first, with their range marks; valid.
    static void setValues(gregister& reg, std::vector<double> values, std::vector<int8_t> marks = {})
    {
        gregisterAnalogSupplement& a = *reg.getAnalogSupplement();
        marks.resize(values.size());
        {
            gmutexLock lock(a.mutex);
            a.calibrated = std::move(values);
            a.statuses = std::move(marks);
        }
        reg.error = 0;
    }

    gremoteStation remote;

private:
    gscreen& receivedFrom(gmemoryStream& in, const std::vector<uint8_t>& record, int32_t version, bool whole = false)
    {
        stationTables(remote).screens.deleteAllEntries();
        gscreen* s = stationTables(remote).screens.defineElement(gstr("Recu"), stationTables(remote).forwardReferences);
        s->setStation(&remote);
        in.version = version;
        in.setBytes(record.data(), record.size());
        if (whole) {
            EXPECT_EQ(0, in.readByte());
            gstr name;
            name.readFrom(in, gbadData::throws);
        }
        s->receiveState(in);
        return *s;
    }
};
