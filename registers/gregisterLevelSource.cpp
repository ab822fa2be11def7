#include "registers/gregisterLevelSource.h"

#include <cmath>
#include <string>

#include "base/gnumFormat.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"

namespace {
int setScaleOnce(const gstr& value, double& field)
{
    if (field != HUGE_VAL)
        return setter::givenTwice;
    double d = 0;
    if (parseDouble(value.c_str(), d) != 1 || !std::isfinite(d))
        return setter::badValue;
    field = d;
    return setter::accepted;
}

bool isSignedType(int32_t type)
{
    return type == gnumericField::signedByte || type == gnumericField::signedBigEndian ||
           type == gnumericField::signedLittleEndian;
}
} // namespace

int gregisterLevelSource::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwFACTOR:
        return setScaleOnce(value, factor);
    case kwVALUE_OFFSET:
        return setScaleOnce(value, valueOffset);
    default:
        break;
    }
    const int result = gnumericField::setAttribute(token, value);
    return result != setter::unknown ? result : gparseObject::setAttribute(token, value);
}

void gregisterLevelSource::setDefaults()
{
    if (valueOffset == HUGE_VAL)
        valueOffset = 0.0;
    if (factor == HUGE_VAL)
        factor = 1.0;
    gnumericField::setDefaults();
    gparseObject::setDefaults();
}

int gregisterLevelSource::isComplete() { return gnumericField::isComplete() && gparseObject::isComplete(); }

bool gregisterLevelSource::decodeNumber(int32_t type, const char* bytes, int32_t count, double& out)
{
    if (type != decimal) {
        uint32_t v = 0;
        if (!decodeValue(type, bytes, count, v))
            return false;
        out = isSignedType(type) ? static_cast<double>(static_cast<int32_t>(v)) : static_cast<double>(v);
        return true;
    }
    if (count <= 0)
        return false;
    // The field is not ended by a zero byte; the number stops at the first byte that is not its own.
    std::string text(bytes, static_cast<size_t>(count));
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    static const gnumFormat format(10, '.', nullptr);
    const char* end = nullptr;
    double v = 0;
    if (format.parse(text.c_str() + first, end, v, true) != gnumFormat::valid || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

void gregisterLevelSource::decode(const char* bytes, int32_t count)
{
    double v = 0;
    if (decodeNumber(type, bytes, count, v))
        apply(v);
    else
        valueFailure();
}

void gregisterLevelSource::value(int32_t v) { apply(isSignedType(type) ? v : static_cast<double>(static_cast<uint32_t>(v))); }

void gregisterLevelSource::apply(double v)
{
    const double scaled = v * factor + valueOffset;
    if (!std::isfinite(scaled)) {
        valueFailure();
        return;
    }
    owner.setValue(scaled, 0, 1);
}

void gregisterLevelSource::valueFailure() { owner.owner.setError(1, 0); }

void gregisterLevelSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(flag); }
