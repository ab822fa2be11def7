#include "drivers/gvalueProcessor.h"

#include <memory>

#include "definition/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"

g2serialObjectSourceData* gvalueProcessor::createSourceData()
{
    return new g2serialObjectSourceData;
}

void gvalueProcessor::invalidate(g2serialObjectSourceData& holder)
{
    holder.setFlag(g2serialObjectSourceData::noValue, true);
}

namespace {

// The processor of a kind word; null for the kinds not built.
std::unique_ptr<gvalueProcessor> makeProcessor(int32_t, bool)
{
    return nullptr;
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
    if (!descriptor || !processor->acceptsKind(descriptor->valueType))
        return nullptr;
    processor->setOwner(&owner);
    processor->setDriver(descriptor->owner);
    if (processor->parseArguments(readResult, rest) != 1)
        return nullptr;
    return processor.release();
}
