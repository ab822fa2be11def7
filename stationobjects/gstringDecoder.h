#pragma once
// The STRING decoder: the bytes that its PATTERN matches between an optional PREFIX and an
// optional SUFFIX, taken as text.
#include <cstdint>

#include "stationobjects/gdecoder.h"
#include "stationobjects/gpatternSearch.h"

class gstringDecoder : public gdecoder {
public:
    gpatternSearch search;

    // A found text may be empty.
    gstringDecoder() { search.pattern.allowEmpty = 1; }

    // PREFIX, PATTERN and SUFFIX, one pattern item each and each once; then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // PATTERN is required.
    int isComplete() override;
    // The search is anchored where reading starts; the empty value is the empty text.
    int decode(const char* text, uint32_t length, sclValue& value, uint32_t* position) override;
};
