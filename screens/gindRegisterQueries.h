#pragma once
// What every indicator bound to a register answers from its register: hidden registers are
// not drawn and offer no action, LOCAL ones are not sent to other computers, the context menu
// offers masking and configuring where the register allows them, and the alarm questions are
// the register's. Also how such an indicator finds and binds its register, by the name of a
// REGISTER line or of a record.
#include <cstdint>

#include "base/gstr.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"

inline int registerShown(const gregister* reg) { return reg && isYes(reg->hidden) ? 0 : 1; }

inline int registerTransmitted(const gregister* reg) { return reg && isYes(reg->local) ? 0 : 1; }

// The register and its mask and configure bits; null and 0 while it is hidden.
inline gregister* registerCapabilities(gregister* reg, int32_t& bits)
{
    bits = 0;
    if (!reg || isYes(reg->hidden))
        return nullptr;
    if (reg->maskAllowed != gyesNo::no)
        bits |= capability::mask;
    if (isYes(reg->keepSettings))
        bits |= capability::configure;
    return reg;
}

// Adds the calibrate and limits bits the analog register allows.
inline void addAnalogCapabilities(const gregisterAnalogSupplement& analog, int32_t& bits)
{
    if (isYes(analog.calibrationAllowed))
        bits |= capability::calibrate;
    if (isYes(analog.limitsAllowed))
        bits |= capability::setLimits;
}

// registerCapabilities, with the reaction delay of a bistate register and calibration and
// limits of an analog one. The bistate supplement is asked first: a register without a class
// becomes bistate here.
inline gregister* registerActionCapabilities(gregister* reg, int32_t& bits)
{
    gregister* shown = registerCapabilities(reg, bits);
    if (!shown)
        return nullptr;
    if (gregisterBistateSupplement* bistate = shown->getBistateSupplement(); bistate && bistate->canSetDelay())
        bits |= capability::reactionDelay;
    if (const gregisterAnalogSupplement* analog = shown->getAnalogSupplement())
        addAnalogCapabilities(*analog, bits);
    return shown;
}

inline void acknowledgeRegister(gregister* reg)
{
    if (reg)
        reg->acknowledge();
}

// Its level is ALARM.
inline int registerInAlarm(const gregister* reg) { return reg && reg->level >= gregister::levelAlarm; }

inline int registerAlarmPending(const gregister* reg) { return reg && reg->isUnacknowledgedAlarm(); }

// Binds the indicator to the register of that name in its screen's station, entered there when
// the station defines it further on. bind takes the register's supplement of the kind's class
// and answers false for a register of another class; the indicator then joins the register's
// indicators. False for an empty name or a register of another class, with nothing bound.
template <class bindType>
bool bindToRegister(gindBlinkableObject& indicator, const gstr& registerName, bindType&& bind)
{
    if (registerName.isEmpty())
        return false;
    gregister* reg = indicator.owner.crossReferenceRegister(registerName);
    if (!bind(*reg))
        return false;
    reg->attachIndicator(&indicator);
    return true;
}
