#pragma once
// A program call's arguments as a linked computer sends them: V0, V1, ... each holding 2, for
// the tests and the benchmark of reading many of them.
#include <cstdint>

#include "base/gbyteStream.h"
#include "script/gargument.h"

// Writes count arguments into stream, each behind its "one more" byte, with no end byte.
inline void writeNumberedArguments(gmemoryStream& stream, int32_t count)
{
    gargument a;
    a.value.setNumber(2);
    for (int32_t i = 0; i < count; ++i) {
        a.name = "V";
        a.name.appendInteger(i);
        stream.writeByte(1);
        a.writeTo(stream);
    }
}
