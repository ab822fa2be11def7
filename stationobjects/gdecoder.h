#pragma once
// A script value decoder: a DECODER sub-block of a program's script part, with which script
// statements turn received text into a script value.
#include <cstdint>

#include "definition/gparseObject.h"

class sclValue;

class gdecoder : public gparseObject {
public:
    // The position written back when nothing was read.
    static constexpr uint32_t notFound = 0xFFFFFFFF;

    // Decodes the text of `length` bytes at `text` into value: 1 read, 0 not (value then holds
    // the kind's empty value). Without a position the whole text is read and nothing reported
    // back; with one, reading starts that many bytes in, and the position becomes the offset
    // from the text's start just past what was read, or notFound.
    virtual int decode(const char* text, uint32_t length, sclValue& value, uint32_t* position) = 0;
};

// A new decoder of the kind a DECODER line names, empty and ready for its own keywords; null
// for a word that names no decoder kind of this console.
gdecoder* createDecoder(int32_t kindToken);
