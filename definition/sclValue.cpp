#include "definition/sclValue.h"

#include <cmath>
#include <cstring>

#include "base/gbyteStream.h"

namespace {

// The whole number nearest x when it lies within lo .. hi. A kind word read from a peer is kept
// as it came, so its range bits may promise what the number does not hold.
bool wholeWithin(double x, double lo, double hi, double& out)
{
    double r = std::floor(x + 0.5);
    if (!(r >= lo && r <= hi))
        return false;
    out = r;
    return true;
}

}

void sclValue::setString(const gstr& s)
{
    text = s;
    kind = stringKind;
}

void sclValue::setString(const char* bytes, int32_t count)
{
    if (bytes)
        text.assign(bytes, count);
    else
        text.clear();
    kind = stringKind;
}

void sclValue::adoptString(gstr& s)
{
    text = static_cast<gstr&&>(s);
    s.clear();
    kind = stringKind;
}

void sclValue::setBoolean(int32_t b)
{
    if (kind & stringKind)
        text.clear();
    truth = b;
    kind = booleanKind;
}

void sclValue::moveFrom(sclValue& other)
{
    if (&other == this)
        return;
    if (other.kind == stringKind) {
        text = static_cast<gstr&&>(other.text);
        other.text.clear();
    } else {
        if (kind & stringKind)
            text.clear();
        number = other.number;
        truth = other.truth;
    }
    kind = other.kind;
    other.kind = 0;
}

int sclValue::getString(gstr& out)
{
    if (!(kind & stringKind))
        return 0;
    out = static_cast<gstr&&>(text);
    text.clear();
    return 1;
}

int sclValue::copyString(gstr& out) const
{
    if (!(kind & stringKind))
        return 0;
    out = text;
    return 1;
}

int sclValue::getNumber(double& out) const
{
    if (!(kind & numberKind))
        return 0;
    out = number;
    return 1;
}

int sclValue::getInteger(int32_t& out) const
{
    double r = 0;
    if (!(kind & integerRange) || !wholeWithin(number, -2147483648.0, 2147483647.0, r))
        return 0;
    out = static_cast<int32_t>(r);
    return 1;
}

int sclValue::getUnsigned(uint32_t& out) const
{
    double r = 0;
    if (!(kind & unsignedRange) || !wholeWithin(number, 0, 4294967295.0, r))
        return 0;
    out = static_cast<uint32_t>(r);
    return 1;
}

int sclValue::getPositive(uint32_t& out) const
{
    double r = 0;
    if (!(kind & positiveRange) || !wholeWithin(number, 1, 4294967295.0, r))
        return 0;
    out = static_cast<uint32_t>(r);
    return 1;
}

int sclValue::getByte(unsigned char& out) const
{
    double r = 0;
    if (!(kind & byteRange) || !wholeWithin(number, -128, 255, r))
        return 0;
    out = static_cast<unsigned char>(static_cast<int32_t>(r) & 0xFF);
    return 1;
}

int sclValue::getBoolean(int32_t& out) const
{
    if (!(kind & booleanKind))
        return 0;
    out = truth;
    return 1;
}

void sclValue::writeTo(gbyteStream& stream) const
{
    stream.writeInt32(kind);
    switch (kind & 7) {
    case stringKind: text.writeTo(stream); break;
    case numberKind: stream.writeDouble(number); break;
    case booleanKind: stream.writeByte(truth ? 1 : 0); break;
    default: break;
    }
}

void sclValue::readFrom(gbyteStream& stream)
{
    kind = stream.readInt32();
    switch (kind & 7) {
    case stringKind: text.readFrom(stream, gbadData::throws); break;
    case numberKind: number = stream.readDouble(); break;
    case booleanKind: truth = stream.readByte() ? 1 : 0; break;
    default: break;
    }
}

double roundedToValuePrecision(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    int e = 0;
    double m = std::frexp(x, &e);
    m = std::floor(m * 8589934592.0 + 0.5); // 2^33
    return std::ldexp(m, e - 33);
}

double wholeAtValuePrecision(double x)
{
    const double nearest = std::round(x);
    // Rounding to 33 significant bits moves x by at most 2^-34 of it; 2^-32 leaves room for the
    // scaling's own rounding. Below a day in milliseconds that is under 0.03 of a unit, so a
    // fraction that a program writes is still dropped.
    if (std::fabs(x - nearest) <= std::fabs(x) * 0x1p-32)
        return nearest;
    return std::trunc(x);
}
