/*
 * Looks a name up in one of the driver's tables and records that driver as owner on whatever
 * element comes back, at each call, new or not.
 */
#include "stationobjects/g2driverNames.h"

#include "definition/gdatabaseTableType.h"
#include "stationobjects/gdriver.h"

g2serialObject* findDriverObject(gdriver& driver, const gstr& name)
{
    g2serialObject* object = driver.dataObjects.crossReferenceElement(name, undefinedReferenceCount);
    object->setOwner(&driver);
    return object;
}

g2command* findDriverCommand(gdriver& driver, const gstr& name)
{
    g2command* command = driver.commands.crossReferenceElement(name, undefinedReferenceCount);
    command->owner = &driver;
    return command;
}
