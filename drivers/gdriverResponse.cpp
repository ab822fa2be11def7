/*
 * Links a response with the message fields that read its texts. The fields hang in a list through
 * their own nextField; applyToCommands() offers a text to each and finishCommands() reports a
 * missing reply, both over the list that firstListener() picks. Changes of liveness go to the
 * response's own list through notifyListeners(), which has to run before the state behind isLive()
 * changes.
 */
#include "drivers/gdriverResponse.h"

#include "base/gexception.h"
#include "drivers/gdevice.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gmessageField.h"

bool gdriverResponse::isLive() const { return (kind == message || enabledCommands != 0) && device && device->enabled && active; }

void gdriverResponse::addCommand()
{
    if (kind == message)
        return;
    // The count must still be 0 here: notifyListeners() passes the flag on only while it equals
    // the old liveness. The fields hear of the step from 0 to 1, not of that from 1 to 2.
    if (enabledCommands == 0)
        notifyListeners(0);
    ++enabledCommands;
}

void gdriverResponse::removeCommand()
{
    if (kind == message)
        return;
    if (enabledCommands == 0)
        throw gtextException("no enabled commands in gdriverResponse::removeCommand()");
    // Likewise told while the count is still 1; after the decrement isLive() would be false and
    // the flag 1 would be dropped.
    if (enabledCommands == 1)
        notifyListeners(1);
    --enabledCommands;
}

void gdriverResponse::setActive(int32_t flag)
{
    flag = flag ? 1 : 0;
    if (kind == response || active == flag)
        return;
    notifyListeners(flag ? 0 : 1);
    active = flag;
}

void gdriverResponse::notifyListeners(int32_t flag)
{
    if ((isLive() ? 1 : 0) != flag)
        return;
    for (gmessageField* f = listeners; f; f = f->nextField)
        f->setResponseActivity(flag);
}

void gdriverResponse::valuesNotCurrent()
{
    for (gmessageField* f = listeners; f; f = f->nextField)
        f->replyMissing();
}

void gdriverResponse::addListener(gmessageField* field)
{
    // The link lives in the field, so a field can be in one list only, and once.
    field->nextField = listeners;
    listeners = field;
}

gmessageField* gdriverResponse::firstListener()
{
    if (gdriverResponse* r = resolved.load())
        return r->listeners;
    std::lock_guard<std::mutex> hold(resolving);
    // Asked again under the lock, as another thread may have stored the result in the meantime.
    if (gdriverResponse* r = resolved.load())
        return r->listeners;
    // These early answers are not stored in resolved, so a later call searches again.
    if (!port || !device || !port->isDeviceOpen() || !port->portReference)
        return listeners;
    gtextDevice* other = port->portReference->devices.findElement(device->name);
    if (!other)
        return listeners;
    gdriverResponse* r = other->responses.findElement(name);
    // The device was found but has no such response: the own fields are settled on for good.
    if (!r)
        r = this;
    resolved.store(r);
    return r->listeners;
}

void gdriverResponse::applyToCommands(const gstr& text)
{
    for (gmessageField* f = firstListener(); f; f = f->nextField)
        f->locate(text.c_str(), text.length);
}

void gdriverResponse::finishCommands()
{
    for (gmessageField* f = firstListener(); f; f = f->nextField)
        f->replyMissing();
}

const gbytePatternList* gdriverResponse::getPrefix() const
{
    if (mask && mask->prefix.isGiven())
        return &mask->prefix;
    if (driver && driver->prefix.isGiven())
        return &driver->prefix;
    return nullptr;
}

const gbytePatternList* gdriverResponse::getSuffix() const
{
    if (mask && mask->suffix.isGiven())
        return &mask->suffix;
    if (driver && driver->suffix.isGiven())
        return &driver->suffix;
    return nullptr;
}

const gbytePatternList* gdriverResponse::getErrorPattern(int useDriverList) const
{
    if (mask && mask->errorPattern.isGiven())
        return &mask->errorPattern;
    if (driver && (driver->errorPattern.isGiven() || useDriverList))
        return &driver->errorPattern;
    return nullptr;
}
