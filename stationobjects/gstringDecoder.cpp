/*
 * Extracts a piece of text by pattern search and gives it to a script value. Keywords go to the
 * search first and to the parse object only when the search does not know them.
 */
#include "stationobjects/gstringDecoder.h"

#include "definition/sclValue.h"

int gstringDecoder::setAttribute(int32_t token, const gstr& value)
{
    int result = search.setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

int gstringDecoder::isComplete() { return gparseObject::isComplete() && search.pattern.isGiven() ? 1 : 0; }

int gstringDecoder::decode(const char* text, uint32_t length, sclValue& value, uint32_t* position)
{
    // The empty text, never the null one: scripts read it as "".
    value.setString(gstr(""));
    uint32_t skip = position ? *position : 0;
    // This can hold only with a position given, so the pointer needs no test; past it, the
    // subtraction below cannot wrap.
    if (skip > length) {
        *position = notFound;
        return 0;
    }
    const char* at = text + skip;
    gstr found;
    if (!search.extract(at, static_cast<int64_t>(length - skip), found)) {
        if (position)
            *position = notFound;
        return 0;
    }
    value.adoptString(found);
    if (position)
        *position = static_cast<uint32_t>(at - text);
    return 1;
}
