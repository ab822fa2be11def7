/*
 * Counts the enabled commands that expect a response, leaves messages uncounted, and throws rather
 * than let the count fall below zero.
 */
#include "stationobjects/gdriverResponse.h"

#include "base/gexception.h"

void gdriverResponse::addCommand()
{
    if (kind == message)
        return;
    ++enabledCommands;
}

void gdriverResponse::removeCommand()
{
    if (kind == message)
        return;
    if (enabledCommands == 0)
        throw gtextException("no enabled commands in gdriverResponse::removeCommand()");
    --enabledCommands;
}
