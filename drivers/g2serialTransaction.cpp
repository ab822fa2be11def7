#include "drivers/g2serialTransaction.h"

#include <utility>

#include "base/gexception.h"
#include "definition/g2command.h"
#include "stationobjects/g2commandResponseTemplate.h"

g2serialTransaction::g2serialTransaction(const g2command& definition, const g2driverParameterValueHashtable* deviceValues,
                                         const g2driverParameterValueHashtable* requestValues)
    : definition(&definition)
{
    context.driverValues = deviceValues;
    context.templateValues = &definition.templateValues;
    context.commandValues = requestValues;
    context.transaction = this;
    if (definition.commandTemplate)
        composedOk = encodeElements(definition.commandTemplate->commandElements, composedCommand);
}

g2serialTransaction::~g2serialTransaction()
{
    values.deleteAllEntries();
}

bool g2serialTransaction::compose(const gptrArray<gcommandElement>& elements, std::vector<gframeList>& parts, gframeList& out)
{
    parts.assign(static_cast<size_t>(elements.count), gframeList());
    context.fieldParts = parts.data();
    context.fieldCount = elements.count;
    for (int32_t pass : {gcommandElement::valuePass, gcommandElement::measurePass}) {
        for (int32_t i = 0; i < elements.count; ++i) {
            context.fieldIndex = i;
            if (!elements.data[i]->encode(context, pass, parts[static_cast<size_t>(i)]))
                return false;
        }
    }
    // Every string of the command stays within what a gstr can hold; the sum is taken in 64 bits
    // so that no part can make it wrap.
    int64_t total = frameByteCount(out);
    for (const gframeList& part : parts) {
        total += frameByteCount(part);
        if (total > maximumCommandBytes)
            return false;
    }
    for (const gframeList& part : parts)
        out.append(part);
    return true;
}

bool g2serialTransaction::encodeElements(const gptrArray<gcommandElement>& elements, gframeList& out)
{
    return compose(elements, elementParts, out);
}

bool g2serialTransaction::encodeNamedData(const gstr& name, gframeList& part)
{
    part.clear();
    const g2commandData* block = definition ? definition->dataBlocks.findElement(name) : nullptr;
    if (!block)
        return true;
    // A fresh composition state: the block's elements see their own parts and indexes, and the
    // enclosing list finds its own again when the block is done.
    gcommandEncodeContext enclosing = context;
    std::vector<gframeList> blockParts;
    bool ok = compose(block->elements, blockParts, part);
    context = enclosing;
    if (!ok)
        part.clear();
    return ok;
}

void g2serialTransaction::setValue(g2transactionValue* value)
{
    if (!values.enter(value)) {
        delete value;
        throw gtextException("duplicate value name in g2serialTransaction::setValue()");
    }
}

const g2transactionValue* g2serialTransaction::findValue(const gstr& name) const
{
    return static_cast<const g2transactionValue*>(values.find(name));
}
