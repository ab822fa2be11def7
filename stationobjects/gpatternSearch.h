#pragma once
// A pattern search: PREFIX, PATTERN and SUFFIX byte patterns, and the extraction of the bytes
// that PATTERN matches between the prefix and the suffix, anchored at the current position.
#include <cstdint>

#include "base/gbytePattern.h"
#include "base/gstr.h"

class gpatternSearch {
public:
    // Not given until their keyword is read (minimum length -1).
    gbytePatternList prefix;
    gbytePatternList pattern;
    gbytePatternList suffix;

    // Setter codes 0, 3 or 4 for PREFIX, PATTERN and SUFFIX (one pattern item each); 2 for
    // other keywords. The owners decide whether PATTERN is required.
    int setAttribute(int32_t token, const gstr& value);

    // With `available` bytes at position: on a match, out takes the bytes that PATTERN matched,
    // position moves past the suffix (or past the pattern without one) and the answer is 1;
    // otherwise nothing changes and the answer is 0.
    int extract(const char*& position, int64_t available, gstr& out);
};
