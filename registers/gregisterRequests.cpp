/*
 * Carries out, on the request-queue thread, the register changes that other threads have queued.
 * An execute hands the values its request carries to the target supplement or register, where the
 * consequences are worked out. The two indicator-range requests do more themselves: they write the
 * supplement's range fields, then tell the register's indicators, and broadcast to linked
 * computers last, when the local state is already complete.
 */
#include "registers/gregisterRequests.h"

#include "registers/gactionAuthor.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterStringSupplement.h"

void grequestAnalogLimit::execute()
{
    if (which == lowLimit)
        supplement.setLowLimit(value, stored);
    else
        supplement.setHighLimit(value, stored);
}

void grequestRecalibrate::execute() { supplement.recalibrate(); }

void grequestAnalogValue::execute()
{
    // Reduces the mark to its sign before narrowing, so that a large one cannot wrap: 256 becomes
    // 1, where a plain cast to int8_t would give 0.
    const auto status = static_cast<int8_t>(mark < 0 ? -1 : mark > 0 ? 1 : 0);
    if (index == noIndex)
        supplement.appendValue(value, status, valueChange::fresh);
    else
        supplement.setElementValue(index, value, status, valueChange::fresh);
}

void grequestAnalogValues::execute() { supplement.setValues(values, marks, valueChange::fresh); }

void grequestRegisterMask::execute()
{
    // Stays in scope until setOperatorMask returns, so that whatever runs inside the call finds
    // who through gactionAuthor::current.
    gactionAuthor author(who);
    reg.setOperatorMask(mask, news);
}

void grequestInterruptMask::execute() { reg.setInterruptMasked(mask); }

void grequestRegisterHidden::execute() { reg.setHidden(hidden); }

void grequestSetRegisterError::execute() { reg.setError(registerError::raised, registerNews::told); }

void grequestBistateDelay::execute()
{
    const bool written = supplement.setDelay(milliseconds);
    if (stored)
        *stored = written;
}

void grequestBistateState::execute() { supplement.setState(state, 0, 1); }

void grequestDigitalValue::execute() { supplement.setValue(value, valueChange::fresh); }

void grequestStringValue::execute() { supplement.setValue(std::move(text), valueChange::fresh); }

void grequestIndicatorRange::execute()
{
    supplement.rangeLow = low;
    supplement.rangeHigh = high;
    supplement.hasRange = true;
    gregister& reg = supplement.owner;
    for (gregisterIndicator* indicator : reg.indicators)
        indicator->setRange(&reg, low, high);
    reg.broadcastChange(linkCode::analogRange, gregisterAnalogSupplement::elementsVersion);
}

void grequestRevertIndicatorRange::execute()
{
    // Clearing hasRange is what withdraws the range; rangeLow and rangeHigh keep their last
    // numbers.
    supplement.hasRange = false;
    gregister& reg = supplement.owner;
    for (gregisterIndicator* indicator : reg.indicators)
        indicator->resetRange(&reg);
    reg.broadcastChange(linkCode::analogRangeCleared, gregisterAnalogSupplement::elementsVersion);
}
