/*
 * Maps the lexicon token of a TYPE word to its number type code. Any other keyword gives none,
 * which gnumberEncoding's setAttribute answers as a bad value.
 */
#include "stationobjects/gnumberType.h"

#include "definition/gkeywordTokens.h"

int32_t numberType::fromKeyword(int32_t token)
{
    switch (token) {
    case kwBYTE: return byte;
    case kwSIGNED_BYTE: return signedByte;
    case kwMULTIBYTE_LO_HI: return multibyteLoHi;
    case kwSIGNED_MULTIBYTE_LO_HI: return signedMultibyteLoHi;
    case kwMULTIBYTE_HI_LO: return multibyteHiLo;
    case kwSIGNED_MULTIBYTE_HI_LO: return signedMultibyteHiLo;
    case kwBCD: return bcd;
    case kwDECIMAL: return decimal;
    case kwHEX: return hex;
    case kwBINARY: return binary;
    case kwOCTAL: return octal;
    default: return none;
    }
}
