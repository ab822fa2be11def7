/*
 * Turns the lines of a reference into a place in a command's reply. setAttribute collects names
 * and offsets, setDefaults checks the PARAMETER values against the command, and resolve, which
 * needs the command to be defined, replaces the entry name by the DATA entry itself. After
 * subscribe, locate works out for each run which bytes of the matched block belong to the
 * reference.
 */
#include "stationobjects/g2driverObjectRef.h"

#include "stationobjects/g2command.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "definition/gobserver.h"
#include "definition/gparseObject.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/g2driverObjectSubscription.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gmatchRecord.h"
#include "stationobjects/gmessageElement.h"

int g2driverObjectRefBase::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDATA: {
        // dataName is tested too, because it is set whatever findDataObject returned.
        if (request || !dataName.isNull())
            return setter::givenTwice;
        gstr requestName;
        gstr entryName;
        const char* next = nullptr;
        if (requestName.interpretItem(value.c_str(), next) != 2 || requestName.length == 0)
            return setter::badValue;
        if (entryName.interpretItem(next, next) != 1 || entryName.length == 0)
            return setter::badValue;
        g2serialObject* context = ownerContext();
        if (!context || !context->owner)
            return setter::badValue;
        request = context->owner->findDataObject(requestName);
        dataName.adopt(entryName);
        return setter::accepted;
    }
    case kwKEY: {
        if (key.isGiven())
            return setter::givenTwice;
        const char* next = nullptr;
        return key.parseItem(value.c_str(), next, false) == 1 ? setter::accepted : setter::badValue;
    }
    case kwOFFSET: {
        if (offset != INT_MAX)
            return setter::givenTwice;
        int32_t n = 0;
        // INT_MAX marks an offset that was not given, so it is refused as a value: if stored, a
        // second OFFSET would be accepted and setDefaults would turn it into 0.
        if (parseInteger(value.c_str(), n) != 1 || n == INT_MAX)
            return setter::badValue;
        offset = n;
        return setter::accepted;
    }
    case kwOFFSET_PARAM: return appendRotateParamLine(ownerContext(), value, offsetParameters);
    case kwPARAMETER: return parseParameterValueLine(value, parameterValues);
    default: return setter::unknown;
    }
}

void g2driverObjectRefBase::setDefaults()
{
    // From here on INT_MAX no longer occurs, so isComplete and locate can use the offset as a
    // plain number.
    if (offset == INT_MAX)
        offset = 0;
    if (!request)
        return;
    jhashIterator values(parameterValues);
    gtypedValue* v = nullptr;
    while (values.get(v)) {
        gparameterDeclaration* d = request->parameters.enterName(v->name, gparameterDeclaration::commandParameter);
        if (d->flag == 0)
            d->flag = -1; // given from outside the command
        // A declaration without a type takes that of the first value given, and later references
        // are held to it. If one reference gives an analog value, another that gives a string for
        // the same parameter loses its request. Flag 1 marks a parameter internal to the command,
        // which cannot be given here.
        if (d->flag == 1 || (d->type != valueKind::none && d->type != v->kind)) {
            request = nullptr;
            return;
        }
        if (d->type == valueKind::none)
            d->type = v->kind;
    }
}

int g2driverObjectRefBase::isComplete() const
{
    // A negative offset needs a KEY or OFFSET_PARAM that can move the start forward. OFFSET -2
    // alone is refused, while with a KEY that puts the base at 5 the start is 3. Whether the sum
    // is in range is known only per run, in locate.
    if (!key.isGiven() && offsetParameters.count == 0 && offset < 0)
        return 0;
    return request ? 1 : 0;
}

void g2driverObjectRefBase::resolve()
{
    // A command that is named but not yet defined leaves dataName in place, so a later call can
    // still resolve it. Once resolved, dataName is empty and the look-up is not repeated.
    if (!request || !request->defined || !request->commandTemplate)
        return;
    if (!dataName.isNull()) {
        dataEntry = request->commandTemplate->dataEntries.crossReferenceElement(dataName, undefinedReferenceCount);
        dataName = gstr();
    }
    // The reading data object gives the values of its own parameters at run time.
    g2driverParameterValueHashtable none(5);
    g2serialObject* context = ownerContext();
    // A parameter that the context's defaults hold with the right type gets no default here;
    // mergeParameterValues fills it from the values of the run. Without a context the empty table
    // holds nothing back.
    addDefaultParameterValues(context ? context->defaults : none);
}

const gparameterDeclarationList* g2driverObjectRefBase::referencedParameters() const
{
    return request && request->defined ? &request->parameters : nullptr;
}

void g2driverObjectRefBase::subscribe(gobserverGroup& list, g2device& device)
{
    if (!request)
        return;
    g2deviceCommand* command = device.commands.findElement(request->name);
    if (!command)
        return;
    // The null for the observed object makes the node's notify return at once: a command's
    // subscriber has no stored value to ask for.
    auto* node = new g2driverObjectSubscription(*this, nullptr);
    list.add(node);
    command->addSubscriber(*node, parameterValues);
}

bool g2driverObjectRefBase::locate(const g2serialTransaction& run, const g2driverParameterValueHashtable& parameters,
                                   const char*& bytes, int32_t& length) const
{
    const gmessageElement* element = dataEntry ? dataEntry->element : nullptr;
    const gmatchRecord* record = run.matchRecordInUse();
    // Only the reply that matched the element's own list holds its block (never an error reply).
    if (!element || !record || record->elements != element->list || element->index < 0)
        return false;
    // The end of element i is kept at i + 1: for element 2 it is positions[3], so the record needs
    // at least four positions.
    auto end = static_cast<size_t>(element->index) + 1;
    if (end >= record->positions.size() || !record->positions[end])
        return false;
    const char* blockStart = record->positionBefore(element->index);
    const char* blockEnd = record->positions[end];
    if (!blockStart || blockEnd < blockStart)
        return false;
    int64_t blockLength = blockEnd - blockStart;
    int64_t base = 0;
    if (key.isGiven()) {
        gbytePatternList* parts[1] = {const_cast<gbytePatternList*>(&key)};
        gpatternMatch found;
        if (!found.find(parts, 1, gbyteSpan{blockStart, static_cast<uint32_t>(blockLength)}, 0, 0))
            return false;
        base = found.position(1) - blockStart;
    }
    // Summed in 64 bits: parameter offsets from the station file cannot wrap past the block.
    int64_t start = base + offset;
    for (const grotateParam* p : offsetParameters)
        start += p->value(parameters);
    // With a block of 10 bytes, a base of 4, OFFSET 1 and a parameter offset of 2, start is 7 and
    // length 3. A start of 10 fails, as no byte is left, and an empty block fails for any start.
    if (start < 0 || start >= blockLength)
        return false;
    bytes = blockStart + start;
    length = static_cast<int32_t>(blockLength - start);
    return true;
}
