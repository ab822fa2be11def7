/*
 * Joins a processor to the data object whose value it tests, through an object binding that calls
 * back into the processor. Keywords go to the derived kind, the binding and the base in that
 * order, and setDefaults then checks that the bound object has the value kind the processor needs.
 * Mask changes and losses go straight on to the owner.
 */
#include "drivers/gbindingProcessor.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

gbindingProcessor::gbindingProcessor()
{
    binding.writer = 1;
    // The binding keeps this pointer for its callbacks, so the processor must stay at its address.
    binding.owner = this;
}

int gbindingProcessor::setAttribute(int32_t token, const gstr& value)
{
    int result = setOwnAttribute(token, value);
    if (result == setter::unknown && token != kwEND)
        result = binding.setAttribute(token, value);
    if (result == setter::unknown)
        result = gparseObject::setAttribute(token, value);
    return result;
}

void gbindingProcessor::setDefaults()
{
    binding.setDefaults();
    setOwnDefaults();
    requireObjectKind(binding, boundKind());
    gparseObject::setDefaults();
}

int gbindingProcessor::isComplete() { return binding.isComplete() && isOwnComplete() && gparseObject::isComplete() ? 1 : 0; }

void gbindingProcessor::resolve()
{
    if (const g2serialObject* context = descriptor())
        binding.addDefaultParameterValues(context->defaults);
}

void gbindingProcessor::autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    owner->autoMaskChanged(holder, parameters);
}

void gbindingProcessor::reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    owner->reportNoValue(holder, parameters);
}

void requireObjectKind(g2driverObjectBinding& binding, valueKind kind)
{
    g2serialObject* object = binding.dataObject;
    if (!object)
        return;
    // The first binding to reach an untyped object fixes its kind: once one has made it bistate, a
    // later one that needs analog loses the object.
    if (object->valueType == valueKind::none)
        object->valueType = kind;
    else if (object->valueType != kind)
        binding.dataObject = nullptr;
}
