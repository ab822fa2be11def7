/*
 * Builds the processor that a SOURCE value names and holds helpers that processors share. The kind
 * word picks a class, the owner's data object decides whether that class fits, and the processor
 * then gets its owner and driver before it parses the rest of the value. A failure at one of these
 * steps yields null, and the half-built processor is freed. The pattern helpers test a text of
 * known length against a single pattern, either as a whole or anywhere in it.
 */
#include "drivers/gvalueProcessor.h"

#include <memory>

#include "base/gbytePattern.h"
#include "stationobjects/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gkeywordTokens.h"
#include "drivers/ganalogNumberProcessor.h"
#include "drivers/gbistateProcessor.h"
#include "drivers/gbitCollectionProcessor.h"
#include "drivers/gbitMaskProcessor.h"
#include "drivers/gdigitalNumberProcessor.h"
#include "drivers/gdigitalStringsProcessor.h"
#include "drivers/gfilterProcessor.h"
#include "drivers/glimitProcessor.h"
#include "drivers/gmultipleProcessor.h"
#include "drivers/gparameterProcessor.h"
#include "drivers/gpatternProcessor.h"
#include "drivers/gprogramProcessor.h"
#include "drivers/gsearchStringProcessor.h"
#include "drivers/gstringProcessor.h"
#include "drivers/gsummaryProcessor.h"
#include "drivers/gthresholdProcessor.h"
#include "drivers/gvalueListProcessor.h"

g2serialObjectSourceData* gvalueProcessor::createSourceData() { return new g2serialObjectSourceData; }

void gvalueProcessor::invalidate(g2serialObjectSourceData& holder) { holder.setFlag(g2serialObjectSourceData::noValue, true); }

// Null until an owner is set; the answer then comes from the owner.
g2serialObject* gvalueProcessor::descriptor() const { return owner ? owner->getDescriptor() : nullptr; }

bool matchesWhole(gbytePatternList& pattern, const char* bytes, int64_t length)
{
    // The 64-bit length is checked before it is narrowed for the span. A pattern that was not
    // given matches nothing, not even an empty text.
    if (!pattern.isGiven() || length < 0 || length > INT32_MAX)
        return false;
    gbytePatternList* parts[1] = {&pattern};
    gpatternMatch match;
    // The last two arguments tie the match to both ends of the text; occursIn passes 0 for both
    // and so accepts a match at another place.
    return match.find(parts, 1, gbyteSpan{bytes, static_cast<uint32_t>(length)}, 1, 1) == 1;
}

bool occursIn(gbytePatternList& pattern, const char* bytes, int64_t length)
{
    if (!pattern.isGiven() || length < 0 || length > INT32_MAX)
        return false;
    gbytePatternList* parts[1] = {&pattern};
    gpatternMatch match;
    return match.find(parts, 1, gbyteSpan{bytes, static_cast<uint32_t>(length)}, 0, 0) == 1;
}

namespace {

// The processor of a kind word; null for a word that names none.
std::unique_ptr<gvalueProcessor> makeProcessor(int32_t kind, bool allowMultiple)
{
    switch (kind) {
    case kwANALOG_NUMBER: return std::make_unique<ganalogNumberProcessor>();
    case kwBISTATE: return std::make_unique<gbistateProcessor>();
    case kwBIT_COLLECTION: return std::make_unique<gbitCollectionProcessor>();
    case kwBIT_MASK: return std::make_unique<gbitMaskProcessor>();
    case kwDIGITAL_NUMBER: return std::make_unique<gdigitalNumberProcessor>();
    case kwDIGITAL_STRINGS: return std::make_unique<gdigitalStringsProcessor>();
    case kwFILTER: return std::make_unique<gfilterProcessor>();
    case kwLIMIT: return std::make_unique<glimitProcessor>();
    // Where MULTIPLE is not allowed it gives null, just as an unknown word does.
    case kwMULTIPLE: return allowMultiple ? std::make_unique<gmultipleProcessor>() : nullptr;
    case kwPARAMETER: return std::make_unique<gparameterProcessor>();
    case kwPATTERN: return std::make_unique<gpatternProcessor>();
    case kwPROCESSOR: return std::make_unique<gprogramProcessor>();
    case kwSEARCH_STRING_SPACED: return std::make_unique<gsearchStringProcessor>();
    case kwSTRING: return std::make_unique<gstringProcessor>();
    case kwSUMMARY: return std::make_unique<gsummaryProcessor>();
    case kwTHRESHOLDS: return std::make_unique<gthresholdProcessor>();
    case kwVALUE_LIST: return std::make_unique<gvalueListProcessor>();
    default: return nullptr;
    }
}

}

gvalueProcessor* createValueProcessor(const gstr& value, gvalueSink& owner, bool allowMultiple)
{
    const char* rest = nullptr;
    int32_t token = -1;
    int readResult = parseKeywordItem(value.c_str(), rest, token);
    if (readResult == 0)
        return nullptr;
    std::unique_ptr<gvalueProcessor> processor = makeProcessor(token, allowMultiple);
    if (!processor)
        return nullptr;
    g2serialObject* descriptor = owner.getDescriptor();
    // Checked before the processor is linked to the owner, so a kind that cannot feed the value
    // type never gets an owner or a driver.
    if (!descriptor || !processor->acceptsKind(descriptor->valueType))
        return nullptr;
    processor->setOwner(&owner);
    processor->setDriver(descriptor->owner);
    // The base parseArguments returns readResult unchanged, so for a kind that takes no arguments
    // anything but 1, meaning that more text follows the word, refuses the value.
    if (processor->parseArguments(readResult, rest) != 1)
        return nullptr;
    // The caller owns the processor from here on; on the earlier returns the unique_ptr deletes
    // it.
    return processor.release();
}
