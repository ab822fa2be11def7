#include "base/gtimeout.h"

#include <cfloat>
#include <cmath>

#include "base/gstr.h"
#include "base/gbyteStream.h"

int gtimeout::setSeconds(double seconds)
{
    if (!(seconds >= 0))
        return 0;
    // seconds × 1000 may land a few units in the last place above a whole number
    // (0.007 × 1000 = 7.000000000000001); such a product counts as that whole number.
    double product = seconds * 1000;
    double rounded = std::ceil(product * (1 - 4 * DBL_EPSILON));
    if (!(rounded <= longestFinite))
        return 0;
    milliseconds = static_cast<uint32_t>(rounded);
    return 1;
}

int gtimeout::parse(const char* text)
{
    double seconds = 0;
    int result = parseDouble(text, seconds);
    if (result == 0 || !setSeconds(seconds))
        return 0;
    return result;
}

int gtimeout::parseItem(const char* text, const char*& next)
{
    double seconds = 0;
    int result = parseDoubleItem(text, next, seconds);
    if (result == 0 || !setSeconds(seconds))
        return 0;
    return result;
}

void gtimeout::writeTo(gbyteStream& stream) const { stream.writeInt32(static_cast<int32_t>(milliseconds)); }

void gtimeout::readFrom(gbyteStream& stream) { milliseconds = stream.readUInt32(); }
