/*
 * Ties a console object to one data object of a device. The attributes name the device and the
 * driver; setDefaults then enters the binding in the device's data object, and isComplete checks
 * that types and drivers agree. attach later hooks the binding onto the leaf that holds the values
 * for its parameters. Both chains are linked through the bindings themselves, newest first.
 */
#include "stationobjects/gdeviceObjectBinding.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"

int gdeviceObjectBinding::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDEVICE: {
        if (device)
            return setter::givenTwice;
        gstr portName;
        gstr deviceName;
        const char* next = nullptr;
        if (portName.interpretItem(value.c_str(), next) != 2 || portName.length == 0)
            return setter::badValue;
        if (deviceName.interpretItem(next, next) != 1 || deviceName.length == 0)
            return setter::badValue;
        // The port is cross-referenced by name, so this line may come before the port's own
        // definition.
        jserialPort* port = gportTable.crossReferenceElement(portName, undefinedReferenceCount);
        device = port->getG2Device(deviceName);
        return setter::accepted;
    }
    case kwDRIVER: {
        if (objectBlock.driver)
            return setter::givenTwice;
        gstr driverName;
        if (!parseOneItem(value, driverName))
            return setter::badValue;
        // Data objects belong to the structured drivers (G2DRIVER), not to the text drivers.
        objectBlock.driver = g2driverTable.crossReferenceElement(driverName, undefinedReferenceCount);
        openObjectBlock(objectBlock);
        return setter::accepted;
    }
    default: return setter::unknown;
    }
}

void gdeviceObjectBinding::setDefaults()
{
    if (!device || !objectBlock.dataObject)
        return;
    g2deviceDataObject& entry = enterDataObject(*device, objectBlock.dataObject->name);
    nextBinding = entry.firstBinding;
    entry.firstBinding = this;
}

int gdeviceObjectBinding::isComplete()
{
    g2serialObject* object = objectBlock.dataObject;
    if (!device || !object || !objectBlock.driver)
        return 0;
    // A data object whose type is still none passes for now; attach tests the type again against
    // the definition.
    if (object->valueType != valueKind::none && !acceptsValueType(object->valueType))
        return 0;
    // The first binding to get here gives a device without a driver its own; later bindings of
    // that device must name the same one.
    if (!device->driver)
        device->driver = objectBlock.driver;
    return device->driver == objectBlock.driver ? 1 : 0;
}

void gdeviceObjectBinding::attach(g2deviceDataObject& entry)
{
    // Without a definition, or with a type this binding does not accept, it joins no leaf and
    // deliveredLeaf is left unchanged.
    if (!entry.definition || !acceptsValueType(entry.definition->valueType))
        return;
    g2serialObjectParameterValueTreeLeaf& leaf = entry.leafFor(objectBlock.parameterValues);
    deliveredLeaf = &leaf;
    nextObserver = leaf.observers;
    leaf.observers = this;
}
