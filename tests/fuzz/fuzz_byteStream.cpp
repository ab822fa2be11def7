// What a peer sends on the link: numbers, doubles, strings, dates, colours, timeouts, program
// arguments and journal entries, read from any bytes. A read either succeeds or throws one of
// the stream's errors; what was read is written and read back unchanged. Run with
// -malloc_limit_mb: no length from the peer may allocate beyond what the protocol allows.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdateTime.h"
#include "base/gstr.h"
#include "base/gtimeout.h"
#include "base/plog.h"
#include "definition/gcolor.h"
#include "definition/gdatabaseTableType.h"
#include "fuzzInput.h"
#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "stationobjects/gargumentList.h"

namespace {

// Picked by (head >> 3) % 6 in the entry point, so adding or removing a version means changing
// that divisor as well.
const int32_t versions[] = {150, 600, 601, 0, -1, 0x7FFFFFFF};

template <class valueType>
void writeAndReadBack(const valueType& value, int32_t version, valueType& back)
{
    // Writer and reader share one stream and so one version. Ending exactly at its size shows that
    // the reader took every byte written, no more and no fewer.
    gmemoryStream stream;
    stream.version = version;
    value.writeTo(stream);
    stream.flush();
    back.readFrom(stream);
    FUZZ_CHECK(stream.readPosition() == stream.size());
}

double sentAndRead(double d, int32_t version)
{
    gmemoryStream copy;
    copy.version = version;
    copy.writeDouble(d);
    copy.flush();
    return copy.readDouble();
}

// The remainder of op by 10 picks the reader. Stream errors are not caught here but pass to the
// caller, which ends the input's run.
void readOne(gmemoryStream& stream, uint8_t op)
{
    switch (op % 10) {
    case 0: stream.readByte(); break;
    case 1: stream.readInt32(); break;
    case 2: stream.readUInt32(); break;
    case 3: {
        // The record is a text of 16 significant digits: what it gives back once is stable.
        double d = stream.readDouble();
        double once = sentAndRead(d, stream.version);
        double twice = sentAndRead(once, stream.version);
        // Bits are compared, so a zero that changes its sign between the trips fails. NaN needs
        // its own test because its bits may differ.
        FUZZ_CHECK(std::memcmp(&once, &twice, sizeof once) == 0 || (std::isnan(once) && std::isnan(twice)));
        break;
    }
    case 4:
    case 5: {
        gstr s("before");
        bool ok = s.readFrom(stream, op % 10 == 4 ? gbadData::throws : gbadData::returnsFalse);
        if (!ok)
            break;
        // The length limit is checked before the text is copied, and only for a read that
        // succeeded.
        FUZZ_CHECK(s.length >= 0 && s.length <= 65535);
        gmemoryStream copy;
        s.writeTo(copy);
        copy.flush();
        gstr back;
        FUZZ_CHECK(back.readFrom(copy, gbadData::throws));
        // Null is compared apart from the content, so that a null text may not come back as a
        // merely empty one.
        FUZZ_CHECK(back == s && back.isNull() == s.isNull());
        break;
    }
    case 6: {
        gdateTime t;
        t.readFrom(stream);
        gstr text;
        // Formatting comes before validate, so it has to cope with whatever fields the read let
        // through.
        t.format(text, 1);
        t.validate();
        gdateTime back;
        writeAndReadBack(t, stream.version, back);
        FUZZ_CHECK(back.month == t.month && back.day == t.day && back.year == t.year && back.hour == t.hour &&
                   back.minute == t.minute && back.second == t.second);
        break;
    }
    case 7: {
        gcolor c;
        c.readFrom(stream);
        gcolor back;
        writeAndReadBack(c, stream.version, back);
        FUZZ_CHECK(back.given == c.given);
        break;
    }
    case 8: {
        gargumentList call;
        call.readFrom(stream);
        gargumentList back;
        gmemoryStream copy;
        call.writeTo(copy);
        copy.flush();
        back.readFrom(copy);
        FUZZ_CHECK(back.arguments.count == call.arguments.count);
        break;
    }
    case 9:
        // Bit 4 splits the remainder 9: op 19 (0x13) has it set and reads a timeout, op 9 has it
        // clear and reads a journal entry.
        if (op & 0x10) {
            gtimeout t;
            t.readFrom(stream);
        } else {
            plog::receiveEntry(stream, gstr("peer"));
        }
        break;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    uint8_t head = in.byte();
    // One to eight operations, never more than ops holds. A head of 10 gives 10 % 8 + 1 = 3
    // operations and version index 1, which is 600.
    int count = head % 8 + 1;
    uint8_t ops[8];
    for (int i = 0; i < count; ++i)
        ops[i] = in.byte();
    std::string bytes = in.rest();

    gmemoryStream stream;
    stream.version = versions[(head >> 3) % 6];
    stream.setBytes(bytes.data(), bytes.size());
    // One try surrounds the whole loop: after a failed read the position may lie inside a record,
    // so the remaining operations are dropped.
    try {
        for (int i = 0; i < count; ++i)
            readOne(stream, ops[i]);
    } catch (fsocketError e) {
        FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile);
    }
    FUZZ_CHECK(stream.readPosition() <= stream.size());
    // Reached after a caught stream error too, so the tables are emptied whichever way the reads
    // ended.
    emptyStationTables();
    return 0;
}
