#pragma once
// What the message elements of a template read and write while one reply is matched: the
// current parameter values, the run's named values and error codes, where earlier elements
// began in the reply, the command elements as they were sent, and the device that answered.
// The running transaction implements it; tests give a small run of their own.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gfieldForm.h"

class g2device;
class g2transactionValue;
class gparameterDeclaration;
class gtypedValue;

class g2replyRun {
public:
    virtual ~g2replyRun() = default;

    // The current value of a driver or template parameter, or null when it has none.
    virtual const gtypedValue* parameterValue(const gparameterDeclaration& declaration) const = 0;

    // Enters a value read from the reply under its name. False when the run already holds a
    // value of that name: the reply does not fit its template, and nothing is changed.
    virtual bool enterInteger(const gstr& name, uint32_t value) = 0;
    virtual bool enterText(const gstr& name, const gstr& text) = 0;
    // A value entered so far in this run, or null.
    virtual const g2transactionValue* findValue(const gstr& name) const = 0;

    // Finds or makes the run's error code of that name and stores the code: the number or the
    // text, as the form says.
    virtual void setErrorCode(const gstr& name, fieldForm form, uint32_t number, const gstr& text) = 0;

    // Where the element of that index began in the reply, or null when it has not been matched.
    virtual const char* elementStart(int32_t index) const = 0;

    // The command elements as they were sent: their count and the joined bytes of one.
    virtual int32_t sentElementCount() const = 0;
    virtual gstr sentElementBytes(int32_t index) const = 0;

    // The device whose reply this is, for a checksum program's driver statements; null when the
    // reply is matched for no device.
    virtual g2device* device() const { return nullptr; }
};
