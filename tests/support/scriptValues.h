#pragma once
// Script values of each kind, for tests that write or expect them on a stream.
#include <cstdint>

#include "base/gstr.h"
#include "definition/sclValue.h"

inline sclValue number(double x)
{
    sclValue v;
    v.setNumber(x);
    return v;
}

inline sclValue text(const char* s)
{
    sclValue v;
    v.setString(gstr(s));
    return v;
}

inline sclValue truth(int32_t b)
{
    sclValue v;
    v.setBoolean(b);
    return v;
}
