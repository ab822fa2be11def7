/*
 * Implements, for the four kinds of register, how DEFAULT is read and how a settable value is
 * written to the store and brought back. Storing does nothing without PERSISTENT YES; it deletes
 * the entry of a register in error and otherwise works from the current value and DEFAULT.
 * Restoring asks the store first and falls back to DEFAULT. Both sides use the same register name
 * and value name, so a restore finds what an earlier run wrote.
 */
#include "registers/gdefaultValueField.h"

#include <cmath>
#include <vector>

#include "base/gregistryKey.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/registerData.h"

namespace {
// The name is built on the first call, so it does not depend on the order in which static objects
// of different source files are constructed. Storing, deleting and restoring all take it from
// here; changing the text would leave values already kept unread.
const gstr& valueName()
{
    static const gstr name("Value");
    return name;
}

void forget(const gregister& reg) { deleteRegisterDataValue(reg.name, valueName()); }

// A register keeps nothing under its key until a value is first kept: the key is made then.
// A key that cannot be made leaves the value unkept, as any setting that cannot be stored.
bool makeKey(const gregister& reg)
{
    return gregistryKey::atPath(registerDataKeyPath(reg.name), registryHive::machine).createKey();
}
} // namespace

// Bistate: ON or OFF.

template <>
int gdefaultValueField<gregisterBistateSupplement>::setDefault(const gstr& value)
{
    // The optional itself records that DEFAULT was given, so a first DEFAULT OFF, held as 0, still
    // makes a second one givenTwice.
    if (defaultValue)
        return setter::givenTwice;
    int32_t state = -1;
    const int result = parseBooleanKeyword(value, state, kwON, kwOFF);
    if (result == setter::accepted)
        defaultValue = state;
    return result;
}

template <>
void gdefaultValueField<gregisterBistateSupplement>::storeValue()
{
    if (!isYes(persistent))
        return;
    const gregister& reg = owner.owner;
    // The state passed on is 1 or 0, so the -1 that stands for a missing DEFAULT can never equal
    // it.
    if (reg.error)
        forget(reg);
    else
        setRegisterDataNumberOrDefault(reg.state ? 1 : 0, defaultValue.value_or(-1), reg.name, valueName());
}

template <>
void gdefaultValueField<gregisterBistateSupplement>::restore()
{
    // -1 means there is nothing to restore. With DEFAULT ON the state starts at 1; a kept 0 turns
    // it to 0, while a kept 7 fails the range test and leaves it at 1.
    int32_t state = defaultValue.value_or(-1);
    int32_t kept = 0;
    if (isYes(persistent) && queryRegisterDataNumber(kept, owner.owner.name, valueName()) && (kept == 0 || kept == 1))
        state = kept;
    if (state != -1)
        owner.setState(state, 1, 0);
}

// Digital: an unsigned 32-bit decimal number.

template <>
int gdefaultValueField<gregisterDigitalSupplement>::setDefault(const gstr& value)
{
    if (defaultValue)
        return setter::givenTwice;
    uint32_t number = 0;
    const char* next = nullptr;
    if (parseUnsignedItem(value.c_str(), next, number) != 1)
        return setter::badValue;
    defaultValue = number;
    return setter::accepted;
}

template <>
void gdefaultValueField<gregisterDigitalSupplement>::storeValue()
{
    if (!isYes(persistent))
        return;
    const gregister& reg = owner.owner;
    // Copied once, so that the comparison with DEFAULT and the write use the same number.
    const uint32_t value = owner.value;
    // With DEFAULT 5, a value of 5 deletes the entry and a value of 6 is written. The key is made
    // just before the write, because a register that has never kept a value has none; if that
    // fails, nothing is written.
    if (reg.error || (defaultValue && *defaultValue == value))
        forget(reg);
    else if (makeKey(reg))
        setRegisterDataNumber(static_cast<int32_t>(value), reg.name, valueName());
}

template <>
void gdefaultValueField<gregisterDigitalSupplement>::restore()
{
    // The store holds signed numbers, so the value is cast on the way in and back here: 4294967295
    // is kept as -1 and returns as 4294967295.
    int32_t kept = 0;
    if (isYes(persistent) && queryRegisterDataNumber(kept, owner.owner.name, valueName()))
        owner.setValue(static_cast<uint32_t>(kept), valueChange::restored);
    else if (defaultValue)
        owner.setValue(*defaultValue, valueChange::restored);
}

// Analog: a finite number for every element.

template <>
int gdefaultValueField<gregisterAnalogSupplement>::setDefault(const gstr& value)
{
    if (defaultValue)
        return setter::givenTwice;
    // The local starts at the same HUGE_VAL on every call, so it cannot show that a DEFAULT came
    // earlier; the test of the optional above does that.
    double number = HUGE_VAL;
    const int result = parseNumberOnce(value, number, HUGE_VAL);
    if (result == setter::accepted)
        defaultValue = number;
    return result;
}

template <>
void gdefaultValueField<gregisterAnalogSupplement>::storeValue()
{
    if (!isYes(persistent))
        return;
    const gregister& reg = owner.owner;
    // Both arrays are copied under one lock, so that each status belongs to its raw value. The
    // comparison and the write to the store then work on the copies without holding the lock.
    std::vector<double> values;
    std::vector<int8_t> statuses;
    {
        // The raw values: restored as raw, they give back the same calibrated ones whatever
        // calibration is in force.
        gmutexLock lock(owner.mutex);
        values = owner.raw;
        statuses = owner.statuses;
    }
    // Without DEFAULT this starts false, the loop is skipped and the values are written. Otherwise
    // a single differing element or nonzero status keeps the whole list: with DEFAULT 2, raw
    // values 2, 2 with statuses 0, 0 delete the entry, while 2, 3 store both.
    bool isDefault = defaultValue.has_value();
    for (size_t i = 0; isDefault && i < values.size(); ++i)
        isDefault = values[i] == *defaultValue && statuses[i] == 0;
    if (reg.error || isDefault)
        forget(reg);
    else if (makeKey(reg))
        setRegisterValueList(values, statuses, reg.name, valueName());
}

template <>
void gdefaultValueField<gregisterAnalogSupplement>::restore()
{
    if (isYes(persistent) && owner.elementCount > 0) {
        const auto count = static_cast<size_t>(owner.elementCount);
        // The arrays are sized to the register's present element count before the store fills
        // them. If the read fails they are dropped and DEFAULT applies; if it succeeds, the return
        // keeps DEFAULT from overwriting the restored values.
        std::vector<double> values(count, 0.0);
        std::vector<int8_t> statuses(count, 0);
        if (getRegisterValueList(values, statuses, owner.owner.name, valueName())) {
            owner.setValues(values, statuses, valueChange::restored);
            return;
        }
    }
    if (defaultValue)
        owner.setValue(*defaultValue, 0, valueChange::restored);
}

// String: one item of text.

template <>
int gdefaultValueField<gregisterStringSupplement>::setDefault(const gstr& value)
{
    if (defaultValue)
        return setter::givenTwice;
    gstr text;
    const int result = parseTextOnce(value, text);
    if (result == setter::accepted)
        defaultValue = text;
    return result;
}

template <>
void gdefaultValueField<gregisterStringSupplement>::storeValue()
{
    if (!isYes(persistent))
        return;
    const gregister& reg = owner.owner;
    gstr text = owner.getText();
    // Null is replaced before the comparison and the write, so neither has to deal with a null
    // text.
    if (text.isNull())
        text = gstr("");
    if (reg.error || (defaultValue && *defaultValue == text))
        forget(reg);
    else if (makeKey(reg))
        setRegisterDataString(text, reg.name, valueName(), 0);
}

template <>
void gdefaultValueField<gregisterStringSupplement>::restore()
{
    gstr kept;
    // The result of the read decides, not the text it gives, so DEFAULT is used only when the read
    // fails or PERSISTENT is not YES.
    if (isYes(persistent) && getRegisterDataString(kept, owner.owner.name, valueName(), 0))
        owner.setValue(kept, valueChange::restored);
    else if (defaultValue)
        owner.setValue(*defaultValue, valueChange::restored);
}
