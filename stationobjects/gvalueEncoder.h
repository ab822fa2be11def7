#pragma once
// A script value encoder: an ENCODER sub-block of a program's script part, with which a script
// turns a value into the text a device expects.
#include <cstdint>

#include "definition/gparseObject.h"

class sclValue;

class gvalueEncoder : public gparseObject {
public:
    // 1: out holds the value's text. 0: the value is not of the kind the encoder writes (or is
    // no finite number), and out is left as it was.
    virtual int encode(const sclValue& value, gstr& out) = 0;
};

// A new encoder of the kind an ENCODER line names, empty and ready for its own keywords; null
// for a word that names no encoder kind.
gvalueEncoder* createValueEncoder(int32_t kindToken);
