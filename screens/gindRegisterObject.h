#pragma once
// The base of the indicators that show one register: whether they are drawn and sent, the
// acknowledgement and the alarm questions are that register's (gindRegisterQueries.h).
#include "screens/gindObject.h"

class gindRegisterObject : public gindBlinkableObject {
public:
    using gindBlinkableObject::gindBlinkableObject;

    // The register shown; null until one is bound.
    virtual gregister* bound() const = 0;

    int isVisible() override;
    int isTransmitted() override;
    void acknowledge() override;
    int isInAlarm() override;
    int isAlarmPending() override;
};
