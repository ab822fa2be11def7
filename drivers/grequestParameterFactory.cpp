/*
 * Maps a type word to a newly made parameter object that the caller owns. The caller must test for
 * null, since a word outside the five cases makes nothing.
 */
#include "definition/gkeywordTokens.h"
#include "drivers/gbitFieldParameter.h"
#include "drivers/gnumberParameter.h"
#include "drivers/gpatternParameter.h"
#include "drivers/grequestParameter.h"
#include "drivers/gstringsParameter.h"
#include "drivers/gbooleanText.h"

std::unique_ptr<grequestParameter> createRequestParameter(int32_t word)
{
    switch (word) {
    case kwBIT_FIELD: return std::make_unique<gbitFieldParameter>();
    case kwBOOLEAN: return std::make_unique<gbooleanText>();
    case kwNUMBER: return std::make_unique<gnumberParameter>();
    case kwSTRING: return std::make_unique<gpatternParameter>();
    case kwSTRINGS: return std::make_unique<gstringsParameter>();
    default: return nullptr;
    }
}
