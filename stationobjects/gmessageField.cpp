/*
 * Finds one field in a device's reply and reports it. The definition lines set an optional key,
 * offset and length, and bind the field as a listener to a named response. Locating starts at the
 * reply's beginning or at the place the key match gives, shifts by the offset, then checks the
 * bounds. Each call ends in exactly one of fieldFound and fieldMissing.
 */
#include "stationobjects/gmessageField.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "stationobjects/gdriverDefinition.h"
#include "drivers/gdriverResponse.h"

namespace {
// One integer that is the whole value.
bool wholeInteger(const gstr& value, int32_t& out)
{
    const char* next = nullptr;
    return parseIntegerItem(value.c_str(), next, out) == 1;
}
} // namespace

int gmessageField::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwKEY: return parsePatternOnce(value, key, false);
    case kwLENGTH: {
        // 0 means not given, so LENGTH itself must be positive.
        if (length != 0)
            return setter::givenTwice;
        int32_t n = 0;
        if (!wholeInteger(value, n) || n <= 0)
            return setter::badValue;
        length = n;
        return setter::accepted;
    }
    case kwOFFSET: {
        if (offset != offsetNotGiven)
            return setter::givenTwice;
        int32_t n = 0;
        // The value that marks an offset not given cannot be given as one.
        if (!wholeInteger(value, n) || n == offsetNotGiven)
            return setter::badValue;
        offset = n;
        return setter::accepted;
    }
    case kwRESPONSE:
        if (response)
            return setter::givenTwice;
        return setResponse(value);
    default: return setter::unknown;
    }
}

int gmessageField::setResponse(const gstr& value)
{
    gstr names[3];
    const char* at = value.c_str();
    const char* next = nullptr;
    for (int i = 0; i < 3; ++i) {
        // The first two names must each be followed by a comma and the third must end the value.
        // All three are read before any table is touched, so a malformed line enters no port,
        // device or response.
        if (names[i].interpretItem(at, next) != (i < 2 ? 2 : 1) || names[i].isEmpty())
            return setter::badValue;
        at = next;
    }
    jserialPort* port = gportTable.crossReferenceElement(names[0], undefinedReferenceCount);
    gtextDevice* device = port->getDevice(names[1]);
    response = device->responses.crossReferenceElement(names[2], undefinedReferenceCount);
    response->addListener(this);
    return setter::accepted;
}

void gmessageField::locate(const char* reply, int32_t replyLength)
{
    // Positions are counted from the reply's start, in 64 bits: an OFFSET near the 32-bit
    // limits must not wrap into the reply.
    int64_t base = 0;
    if (key.isGiven()) {
        gbytePatternList* parts[1] = {&key};
        if (!keyMatch.find(parts, 1, gbyteSpan{reply, static_cast<uint32_t>(replyLength)}, 0, 0)) {
            fieldMissing();
            return;
        }
        // Turned from a pointer into a distance from the reply's start, so the arithmetic below
        // never forms a pointer outside the reply.
        base = keyMatch.position(1) - reply;
    }
    const int64_t shift = offset == offsetNotGiven ? 0 : offset;
    const int64_t first = base + shift;
    // A negative OFFSET may reach back before the key's position, but not before the reply.
    if (first < 0) {
        fieldMissing();
        return;
    }
    int64_t count = length;
    if (count > 0) {
        // With base 4, OFFSET -2 and LENGTH 3 the field is bytes 2 to 4. A reply of 4 bytes lacks
        // the last one, since 2 + 3 is more than 4, and a partial field counts as missing.
        if (first + count > replyLength) {
            fieldMissing();
            return;
        }
    } else {
        // Without LENGTH the field runs to the reply's end and needs at least one byte: first 10
        // in a reply of 10 leaves 0 and is missing.
        count = replyLength - first;
        if (count < 1) {
            fieldMissing();
            return;
        }
    }
    fieldFound(reply + first, static_cast<int32_t>(count));
}
