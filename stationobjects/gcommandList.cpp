/*
 * Builds the ordered command sequences of ports, devices and drivers. Port and device lists chain
 * their requests through append, which also keeps the numbering; a driver's list only collects
 * entries by name, and copyForDevice turns those into requests of a device's own. prepareCommands
 * and numberEntries walk the request chain, so they find nothing in a driver's list.
 */
#include "stationobjects/gcommandList.h"

#include <memory>

#include "definition/gkeywordTokens.h"
#include "drivers/g2commandRequest.h"
#include "drivers/gtextCommandRequest.h"
#include "drivers/jserialPort.h"

gcommandList::~gcommandList()
{
    // The next link is read before the delete because it lives in the request being freed.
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

void gcommandList::append(g2portRequest* r)
{
    // A count of -1 marks an unnumbered list and stays -1; a port's list counts up from 0.
    if (count >= 0)
        ++count;
    if (last)
        last->next = r;
    else
        first = r;
    last = r;
}

int gcommandList::setAttribute(int32_t token, const gstr& value)
{
    // A driver's list runs on no port: it takes no POLL entry.
    if (mode == driverMode)
        return token == kwCOMMAND && driver ? addDriverEntry(value) : gparseObject::setAttribute(token, value);
    if (!owner)
        return gparseObject::setAttribute(token, value);
    if (token == kwCOMMAND) {
        // The request takes the count before append raises it, so a port's first entry is number 0
        // and its second number 1.
        auto request = std::make_unique<g2commandRequest>(*owner, count);
        if (!request->parseTarget(value))
            return setter::badValue;
        g2commandRequest* r = request.release();
        append(r);
        openChild = r;
        return setter::accepted;
    }
    if (token != kwPOLL)
        return gparseObject::setAttribute(token, value);
    auto request = std::make_unique<gtextCommandRequest>(*owner, count);
    if (!request->parseReference(value))
        return setter::badValue;
    request->keepWithNext = 0;
    append(request.release());
    return setter::accepted;
}

void gcommandList::copyForDevice(g2device& device, const gcommandList& source)
{
    owner = device.port;
    if (!owner)
        return;
    for (int32_t i = 0; i < source.driverEntries.count; ++i)
        append(new g2commandRequest(device, *source.driverEntries.data[i]));
}

void gcommandList::prepareCommands()
{
    for (g2portRequest* r = first; r; r = r->next)
        r->prepare();
}

void gcommandList::numberEntries(int32_t* firstCounter, int32_t* reinitCounter)
{
    for (g2portRequest* r = first; r; r = r->next) {
        // The counters are the caller's and can run on across lists: starting at 5, two entries
        // get 5 and 6 and leave 7.
        if (firstCounter)
            r->position[g2portRequest::firstInitialisation] = (*firstCounter)++;
        if (reinitCounter)
            r->position[g2portRequest::reinitialisation] = (*reinitCounter)++;
    }
}
