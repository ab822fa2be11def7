/*
 * Reads numbers of several kinds out of a text for scripts. One shared decode method handles the
 * position and the result, and calls the read method of the kind at hand for the bytes themselves.
 * Each kind wraps one part that understands its keywords and does the reading; keywords the part
 * does not know go on to the parse object. A kind is complete only when both its part and the
 * parse object are.
 */
#include "stationobjects/gvalueDecoders.h"

#include "definition/gkeywordTokens.h"
#include "definition/sclValue.h"

namespace {

// A part's answer first; "END" and unknown words go to the parse object.
int orBase(gparseObject& self, int result, int32_t token, const gstr& value)
{
    // The qualified name bypasses virtual dispatch; a plain call would come back to the override
    // that called this helper and recurse without end.
    return result == setter::unknown ? self.gparseObject::setAttribute(token, value) : result;
}

}

int gnumberDecoder::decode(const char* text, uint32_t length, sclValue& value, uint32_t* position)
{
    // Set before anything can fail, so a failed read leaves 0 and not the value's former content.
    value.setNumber(0);
    uint32_t skip = position ? *position : 0;
    // Only a given position can exceed the length, since a null one counts as 0; hence the write
    // without a test.
    if (skip > length) {
        *position = notFound;
        return 0;
    }
    const char* cursor = text + skip;
    double number = 0;
    if (!read(cursor, static_cast<int64_t>(length - skip), number)) {
        if (position)
            *position = notFound;
        return 0;
    }
    value.setNumber(number);
    if (position)
        *position = static_cast<uint32_t>(cursor - text);
    return 1;
}

int ganalogNumberDecoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, field.setAttribute(token, value, true), token, value);
}

void ganalogNumberDecoder::setDefaults() { field.setDefaults(); }

int ganalogNumberDecoder::isComplete() { return gparseObject::isComplete() && field.isComplete() ? 1 : 0; }

int ganalogNumberDecoder::read(const char*& cursor, int64_t available, double& number)
{
    // The field reports this mark as well, but a script gets only the number, so it is dropped.
    uint8_t greaterLess = g2responseField::notMarked;
    return field.decode(cursor, available, number, greaterLess);
}

int gbistateDecoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, texts.setAttribute(token, value), token, value);
}

int gbistateDecoder::isComplete() { return gparseObject::isComplete() && texts.isComplete() ? 1 : 0; }

int gbistateDecoder::read(const char*& cursor, int64_t available, double& number)
{
    uint32_t state = 0;
    if (!texts.match(cursor, available, state))
        return 0;
    number = state;
    return 1;
}

int gdigitalNumberDecoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, encoding.setAttribute(token, value, false), token, value);
}

void gdigitalNumberDecoder::setDefaults()
{
    // -1 marks a width not given.
    if (encoding.width == -1)
        encoding.width = 0;
}

int gdigitalNumberDecoder::isComplete() { return gparseObject::isComplete() && encoding.isComplete() ? 1 : 0; }

int gdigitalNumberDecoder::read(const char*& cursor, int64_t available, double& number)
{
    uint32_t read = 0;
    // The encoding takes a 32-bit count, so a longer rest is cut to INT32_MAX instead of turning
    // negative in the conversion.
    int32_t bytes = available > INT32_MAX ? INT32_MAX : static_cast<int32_t>(available);
    if (!encoding.decode(cursor, bytes, read))
        return 0;
    // A double holds each unsigned 32-bit integer exactly, so 4294967295 arrives unchanged.
    number = static_cast<double>(read);
    return 1;
}

int gdigitalStringsDecoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, patterns.setAttribute(token, value), token, value);
}

int gdigitalStringsDecoder::isComplete() { return gparseObject::isComplete() && patterns.isComplete() ? 1 : 0; }

int gdigitalStringsDecoder::read(const char*& cursor, int64_t available, double& number)
{
    uint32_t found = 0;
    if (!patterns.match(cursor, available, found))
        return 0;
    number = static_cast<double>(found);
    return 1;
}
