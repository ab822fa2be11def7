#include "stationobjects/gcommandList.h"

#include <memory>

#include "definition/gkeywordTokens.h"
#include "drivers/gtextCommandRequest.h"
#include "drivers/jserialPort.h"

gcommandList::~gcommandList()
{
    while (first) {
        g2portRequest* r = first;
        first = r->next;
        delete r;
    }
}

int gcommandList::addDriverEntry(const gstr& value)
{
    auto entry = std::make_unique<g2driverCommandEntry>();
    if (!entry->parseTarget(*driver, value))
        return setter::badValue;
    driverEntries.append(entry.get());
    openChild = entry.release();
    return setter::accepted;
}

int gcommandList::setAttribute(int32_t token, const gstr& value)
{
    // A driver's list runs on no port: it takes no POLL entry.
    if (mode == driverMode)
        return token == kwCOMMAND && driver ? addDriverEntry(value) : gparseObject::setAttribute(token, value);
    if (token != kwPOLL || !owner)
        return gparseObject::setAttribute(token, value);
    auto request = std::make_unique<gtextCommandRequest>(*owner, count);
    if (!request->parseReference(value))
        return setter::badValue;
    request->keepWithNext = 0;
    if (count >= 0)
        ++count;
    g2portRequest* r = request.release();
    if (last)
        last->next = r;
    else
        first = r;
    last = r;
    return setter::accepted;
}

void gcommandList::prepareCommands()
{
    for (g2portRequest* r = first; r; r = r->next)
        r->prepare();
}

void gcommandList::numberEntries(int32_t* firstCounter, int32_t* reinitCounter)
{
    for (g2portRequest* r = first; r; r = r->next) {
        if (firstCounter)
            r->position[g2portRequest::firstInitialisation] = (*firstCounter)++;
        if (reinitCounter)
            r->position[g2portRequest::reinitialisation] = (*reinitCounter)++;
    }
}
