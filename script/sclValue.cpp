/*
 * Stores a text, a number or a truth value together with its kind bit, and hands it out only
 * through the getter whose bit is set.
 */
#include "script/sclValue.h"

#include <cmath>

sclValue& sclValue::setNumber(double x)
{
    if (kind & stringKind)
        text.clear();
    number = x;
    // Fractions, infinities, NaN and numbers outside both 32-bit ranges get no range bit. Of the
    // others, 300 gets integer, unsigned and positive but not byte, 3000000000 only unsigned and
    // positive, and -129 only integer.
    if (!std::isfinite(x) || x < -2147483648.0 || x > 4294967295.0 || std::ceil(x) != x)
        kind = numberKind;
    else if (x < 0)
        kind = x < -128 ? numberKind | integerRange : numberKind | integerRange | byteRange;
    else if (x > 2147483647.0)
        kind = numberKind | unsignedRange | positiveRange;
    else if (x == 0)
        kind = numberKind | integerRange | unsignedRange | byteRange;
    else if (x <= 255)
        kind = numberKind | integerRange | unsignedRange | positiveRange | byteRange;
    else
        kind = numberKind | integerRange | unsignedRange | positiveRange;
    return *this;
}

void sclValue::setString(const gstr& s)
{
    text = s;
    kind = stringKind;
}

void sclValue::setBoolean(int32_t b)
{
    if (kind & stringKind)
        text.clear();
    truth = b;
    kind = booleanKind;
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

int sclValue::getBoolean(int32_t& out) const
{
    if (!(kind & booleanKind))
        return 0;
    out = truth;
    return 1;
}
