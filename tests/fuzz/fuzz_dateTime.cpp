// Dates and times from outside: any seven fields (as a peer or a cache file gives them), any
// count of seconds or file time, any duration, turned into texts, counts and back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdateTime.h"
#include "fuzzInput.h"

namespace {
uint64_t word64(fuzzInput& in)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | in.byte();
    return v;
}
int32_t word32(fuzzInput& in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | in.byte();
    return static_cast<int32_t>(v);
}
double anyDouble(fuzzInput& in)
{
    uint64_t bits = word64(in);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    gdateTime t;
    for (int32_t* field : {&t.month, &t.day, &t.year, &t.hour, &t.minute, &t.second, &t.millisecond})
        *field = word32(in);
    gstr text;
    for (int n : {0, 1})
        t.format(text, n);
    int bad = t.validate();
    FUZZ_CHECK(bad >= -1 && bad <= 6);
    int weekday = t.dayOfWeek();
    FUZZ_CHECK(weekday >= 0 && weekday <= 7);
    double seconds = t.toSeconds();
    if (bad == -1) {
        // A valid date survives the trip through the time scale.
        gdateTime back;
        back.setFromSeconds(seconds);
        FUZZ_CHECK(back.year == t.year && back.month == t.month && back.day == t.day && back.hour == t.hour &&
                   back.minute == t.minute && back.second == t.second);
    }
    gdateTime later = t.addMilliseconds(static_cast<uint32_t>(word32(in)));
    later.format(text, 1);
    gdateTime local = t;
    local.toLocalTime();
    (void)(t <=> local);

    double anySeconds = anyDouble(in);
    gdateTime fromSeconds;
    fromSeconds.setFromSeconds(anySeconds);
    fromSeconds.format(text, 0);
    uint64_t count = secondsToFileTime(anySeconds);
    if (count != 0xFFFFFFFFFFFFFFFFull)
        FUZZ_CHECK(std::isfinite(fileTimeToSeconds(count)));
    fileTimeToSeconds(word64(in));
    localSecondsToUniversal(anySeconds);
    universalSecondsToLocal(anySeconds);

    double duration = anyDouble(in);
    uint8_t flags = in.byte();
    formatDuration(text, duration, flags & 1);
    return 0;
}
