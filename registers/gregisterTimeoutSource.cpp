/*
 * Ties a bistate register to the time-out state of a port or of one device on it. The attributes
 * settle port and, when a device is named, device; PORT and DRIVER may come in either order.
 * setDefaults then puts this object on the listener list of the device, or of the port when there
 * is no device, and setTimeoutState passes what is reported there to the register.
 */
#include "registers/gregisterTimeoutSource.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

namespace {
// One non-empty item that ends the value.
bool lastItem(const char* at, gstr& item)
{
    // interpretItem answers 1 for an item with nothing behind it and 2 when more follows:
    // setDevice needs 2 for the port name, then 1 here for the device.
    const char* next = nullptr;
    return item.interpretItem(at, next) == 1 && !item.isEmpty();
}
} // namespace

int gregisterTimeoutSource::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDEVICE:
    case kwG2DEVICE: return setDevice(token, value);
    case kwPORT: return setPort(value);
    case kwDRIVER: return setDriver(value);
    default: return gparseObject::setAttribute(token, value);
    }
}

int gregisterTimeoutSource::setDevice(int32_t token, const gstr& value)
{
    if (port)
        return setter::givenTwice;
    gstr portName, deviceName;
    const char* next = nullptr;
    if (portName.interpretItem(value.c_str(), next) != 2 || portName.isEmpty() || !lastItem(next, deviceName))
        return setter::badValue;
    port = gportTable.crossReferenceElement(portName, undefinedReferenceCount);
    if (token == kwG2DEVICE)
        device = port->getG2Device(deviceName);
    else
        device = port->getDevice(deviceName);
    return setter::accepted;
}

int gregisterTimeoutSource::setPort(const gstr& value)
{
    if (port)
        return setter::givenTwice;
    gstr portName;
    if (!lastItem(value.c_str(), portName))
        return setter::badValue;
    port = gportTable.crossReferenceElement(portName, undefinedReferenceCount);
    // DRIVER came first: its name waited in driverName because a device can only be looked up on a
    // known port.
    if (!driverName.isNull())
        device = port->getDevice(driverName);
    return setter::accepted;
}

int gregisterTimeoutSource::setDriver(const gstr& value)
{
    // Testing device as well catches an earlier DEVICE or G2DEVICE, which leaves driverName null.
    if (device || !driverName.isNull())
        return setter::givenTwice;
    gstr name;
    if (!lastItem(value.c_str(), name))
        return setter::badValue;
    if (port)
        device = port->getDevice(name);
    driverName = std::move(name);
    return setter::accepted;
}

void gregisterTimeoutSource::setDefaults()
{
    if (!port)
        return;
    gtimeoutListenerList& list = device ? device->timeoutListeners : port->timeoutListeners;
    list.insert(list.begin(), this);
}

void gregisterTimeoutSource::setTimeoutState(int32_t timedOut) { owner.setState(timedOut, 0, 1); }

void gregisterTimeoutSource::deviceActivity(int32_t disabled)
{
    // Unknown until the device, enabled again, is heard from or not.
    if (disabled)
        owner.owner.setError(registerError::raised, registerNews::told);
}
