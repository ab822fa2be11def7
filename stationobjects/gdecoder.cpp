#include "stationobjects/gdecoder.h"

#include "definition/gkeywordTokens.h"
#include "stationobjects/gstringDecoder.h"

// ANALOG NUMBER, BISTATE, DIGITAL NUMBER and DIGITAL STRINGS join here as they are built.
gdecoder* createDecoder(int32_t kindToken)
{
    switch (kindToken) {
    case kwSTRING: return new gstringDecoder;
    default: return nullptr;
    }
}
