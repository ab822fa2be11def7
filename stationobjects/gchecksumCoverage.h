#pragma once
// Which fields a checksum covers, for commands and replies alike: from field SKIP_FIRST up to
// the one SKIP_LAST places before `end` (the checksum's own place in a reply, the count of
// fields in a command). A skip not yet given counts as 0. 64 bits: the skip counts may be as
// large as any integer and still leave the range empty rather than wrap.
#include <cstdint>

struct gchecksumCoverage {
    int64_t first = 0;
    int64_t last = -1; // the last field covered; before `first` when none is

    bool isEmpty() const { return last < first; }
};

constexpr gchecksumCoverage checksumCoverage(int32_t skipFirst, int32_t skipLast, int64_t end)
{
    return {skipFirst > 0 ? skipFirst : 0, end - (skipLast > 0 ? skipLast : 0) - 1};
}
