#include "stationobjects/gdataCommandElement.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2commandResponseTemplate.h"

int gdataCommandElement::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwNAME)
        return gparseObject::setAttribute(token, value);
    if (boundEntry)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name) || name.length == 0 || !owningTemplate)
        return setter::badValue;
    // A definition: a name that another DATA element of the template holds is refused before
    // the definition count is touched.
    jhashTypedTable<g2sendDataEntry>& table = owningTemplate->sendDataEntries;
    const g2sendDataEntry* existing = table.findElement(name);
    if (existing && existing->defined)
        return setter::givenTwice;
    g2sendDataEntry* entry = table.defineElement(name, undefinedReferenceCount);
    entry->defined = 1;
    entry->element = this;
    boundEntry = entry;
    return setter::accepted;
}

int gdataCommandElement::isComplete() { return boundEntry && gparseObject::isComplete() ? 1 : 0; }

bool gdataCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    if (mode != valuePass)
        return true;
    parts.clear();
    // Outside a run (a field encoded on its own) there is no command to take a block from.
    if (!boundEntry || !context.transaction)
        return true;
    return context.transaction->encodeNamedData(boundEntry->name, parts);
}
