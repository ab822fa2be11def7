/*
 * Maps the kind word of a decoder to a newly allocated object, returned as a plain pointer that
 * the caller must delete, or null for any other word.
 */
#include "stationobjects/gdecoder.h"

#include "definition/gkeywordTokens.h"
#include "stationobjects/gstringDecoder.h"
#include "stationobjects/gvalueDecoders.h"

gdecoder* createDecoder(int32_t kindToken)
{
    switch (kindToken) {
    case kwANALOG_NUMBER: return new ganalogNumberDecoder;
    case kwBISTATE: return new gbistateDecoder;
    case kwDIGITAL_NUMBER: return new gdigitalNumberDecoder;
    case kwDIGITAL_STRINGS: return new gdigitalStringsDecoder;
    case kwSTRING: return new gstringDecoder;
    default: return nullptr;
    }
}
