#pragma once
// SOURCE TIMEOUT of a bistate register: on while a device (DEVICE or G2DEVICE port, device; or
// PORT with DRIVER device) fails to answer, or, without a device, while the port's exchanges
// time out. The device or port tells its listeners through a request on the request-queue
// thread; a disabled device masks the register automatically.
#include "drivers/gportTimeoutListener.h"
#include "registers/gvalueField.h"

class gdevice;
class gregisterBistateSupplement;
class jserialPort;

class gregisterTimeoutSource : public gvalueField<gregisterBistateSupplement>, public gportTimeoutListener {
public:
    using gvalueField::gvalueField;

    int setAttribute(int32_t token, const gstr& value) override;
    // Joins the time-out list of its device, else of its port.
    void setDefaults() override;
    int isComplete() override { return port != nullptr; }
    int needsRefresh() override { return 1; }

    void setTimeoutState(int32_t timedOut) override;
    void deviceActivity(int32_t disabled) override;

    jserialPort* port = nullptr; // not owned
    gdevice* device = nullptr;   // not owned
    gstr driverName;             // DRIVER given before PORT

private:
    int setDevice(int32_t token, const gstr& value);
    int setPort(const gstr& value);
    int setDriver(const gstr& value);
};
