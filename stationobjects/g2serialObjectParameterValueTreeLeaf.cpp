/*
 * Holds one parameter combination's value and spreads its changes. A setter returns early when the
 * state record is valid and the new value equals the held one; otherwise it stores, clears noValue
 * and goes through propagateChange to the polled object, the dependents and the observers. The
 * noValue bit of the record, which the SOURCE works on too, decides whether the held value counts,
 * so it has to be cleared before a change is propagated. Masking and the loss of a device go the
 * other way: the record is invalidated first and readers are told afterwards.
 */
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

#include <cstring>

#include "stationobjects/g2serialObject.h"
#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverObjectSubscription.h"

namespace {

// Compares representations, not numbers: a NaN equals the same NaN, so repeating it is no change,
// while 0.0 and -0.0 differ and count as one.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Clears a leaf's updating bit however the notification ends.
class updatingGuard {
public:
    explicit updatingGuard(uint8_t& flags) : flags(flags) { flags |= g2serialObjectParameterValueTreeLeaf::updating; }
    // Clears this bit alone, so a mask or bistate bit changed by a dependent during the
    // notification survives.
    ~updatingGuard() { flags &= static_cast<uint8_t>(~g2serialObjectParameterValueTreeLeaf::updating); }
    updatingGuard(const updatingGuard&) = delete;
    updatingGuard& operator=(const updatingGuard&) = delete;

private:
    // Refers to the leaf's own flags, so the leaf must outlive the notification.
    uint8_t& flags;
};

}

// A null record is replaced by a fresh one, so state is never null after construction. The
// definition may be missing; the leaf then gets neither analog entries nor a string.
g2serialObjectParameterValueTreeLeaf::g2serialObjectParameterValueTreeLeaf(g2deviceDataObject& owner,
                                                                           g2serialObjectSourceData* record)
    : owner(owner), state(record ? record : new g2serialObjectSourceData)
{
    // The source is handed only the record, and this pointer leads from it back to the leaf that
    // stores the value.
    state->leaf = this;
    if (const g2serialObject* definition = owner.definition) {
        if (definition->valueType == valueKind::analog) {
            analogValues.setSize(definition->elements);
            analogStates.setSize(definition->elements);
        } else if (definition->valueType == valueKind::string) {
            string = std::make_unique<guardedString>();
        }
    }
}

g2serialObjectParameterValueTreeLeaf::~g2serialObjectParameterValueTreeLeaf() = default;

void g2serialObjectParameterValueTreeLeaf::stored(const g2driverParameterValueHashtable& parameters, int32_t notify)
{
    // Must come before propagateChange, which returns at once while noValue is set.
    state->setFlag(g2serialObjectSourceData::noValue, false);
    propagateChange(parameters, notify);
}

void g2serialObjectParameterValueTreeLeaf::setBistate(const g2driverParameterValueHashtable& parameters, int32_t on,
                                                      int32_t notify)
{
    // Equality counts only for a valid record: an off leaf with noValue set that receives 0 still
    // becomes valid and is reported.
    bool valid = !state->hasFlag(g2serialObjectSourceData::noValue);
    if (valid && isOn() == (on != 0))
        return;
    flags = static_cast<uint8_t>(on ? flags | bistateOn : flags & ~bistateOn);
    stored(parameters, notify);
}

void g2serialObjectParameterValueTreeLeaf::setDigital(const g2driverParameterValueHashtable& parameters, uint32_t value,
                                                      int32_t notify)
{
    if (!state->hasFlag(g2serialObjectSourceData::noValue) && digital == value)
        return;
    digital = value;
    stored(parameters, notify);
}

void g2serialObjectParameterValueTreeLeaf::setValueArrays(const g2driverParameterValueHashtable& parameters,
                                                          const garray<double>& values, const garray<int8_t>& states,
                                                          int32_t notify)
{
    // The counts are compared first, which also keeps the loops below within both arrays.
    bool same = !state->hasFlag(g2serialObjectSourceData::noValue) && values.count == analogValues.count &&
                states.count == analogStates.count;
    for (int32_t i = 0; same && i < values.count; ++i)
        same = sameBits(values[i], analogValues[i]);
    for (int32_t i = 0; same && i < states.count; ++i)
        same = states[i] == analogStates[i];
    if (same)
        return;
    // The arrays are taken over with the sizes delivered, so the entry count follows the caller
    // from here on.
    analogValues = values;
    analogStates = states;
    stored(parameters, notify);
}

void g2serialObjectParameterValueTreeLeaf::setAllAnalog(const g2driverParameterValueHashtable& parameters, double value,
                                                        int32_t stateByte, int32_t notify)
{
    auto newState = static_cast<int8_t>(stateByte);
    // With no entries, a valid leaf counts as unchanged, while one without a value still becomes
    // valid and is propagated.
    bool same = !state->hasFlag(g2serialObjectSourceData::noValue);
    for (int32_t i = 0; same && i < analogValues.count; ++i)
        same = sameBits(analogValues[i], value) && analogStates[i] == newState;
    if (same)
        return;
    for (int32_t i = 0; i < analogValues.count; ++i) {
        analogValues[i] = value;
        analogStates[i] = newState;
    }
    stored(parameters, notify);
}

void g2serialObjectParameterValueTreeLeaf::setAnalogAt(const g2driverParameterValueHashtable& parameters, int32_t index,
                                                       double value, int32_t stateByte, int32_t notify)
{
    if (index < 0 || index >= analogValues.count)
        return;
    auto newState = static_cast<int8_t>(stateByte);
    // By bits, as the other setters compare: a NaN once stored must not hold the leaf forever.
    if (!state->hasFlag(g2serialObjectSourceData::noValue) && sameBits(analogValues[index], value) &&
        analogStates[index] == newState)
        return;
    analogValues[index] = value;
    analogStates[index] = newState;
    stored(parameters, notify);
}

// The first value after noValue fills the whole history, so no entry predates it. With three
// entries, pushing 5 gives 5,5,5, then 7 gives 5,5,7, again 7 gives 5,7,7 and then 7,7,7; only
// after that is another 7 no change.
void g2serialObjectParameterValueTreeLeaf::pushAnalog(const g2driverParameterValueHashtable& parameters, double value,
                                                      int8_t stateByte, int32_t notify)
{
    int32_t n = analogValues.count;
    if (state->hasFlag(g2serialObjectSourceData::noValue)) {
        for (int32_t i = 0; i < n; ++i) {
            analogValues[i] = value;
            analogStates[i] = stateByte;
        }
        state->setFlag(g2serialObjectSourceData::noValue, false);
    } else {
        // Every entry has to match, not just the newest: a repeated value still moves older ones
        // out of the history.
        bool same = true;
        for (int32_t i = 0; same && i < n; ++i)
            same = sameBits(analogValues[i], value) && analogStates[i] == stateByte;
        if (same)
            return;
        // Ascending order reads each entry before it is overwritten.
        for (int32_t i = 1; i < n; ++i) {
            analogValues[i - 1] = analogValues[i];
            analogStates[i - 1] = analogStates[i];
        }
        if (n > 0) {
            analogValues[n - 1] = value;
            analogStates[n - 1] = stateByte;
        }
    }
    propagateChange(parameters, notify);
}

void g2serialObjectParameterValueTreeLeaf::setString(const g2driverParameterValueHashtable& parameters, const gstr& text,
                                                     int32_t notify)
{
    if (!string)
        return;
    {
        // The lock covers the comparison, the store and the bit, and ends before propagateChange,
        // so a reader that calls getString while being told does not find the mutex held by this
        // call.
        gmutexLock lock(string->mutex);
        if (!state->hasFlag(g2serialObjectSourceData::noValue) && string->text.compare(text) == 0)
            return;
        string->text = text;
        state->setFlag(g2serialObjectSourceData::noValue, false);
    }
    propagateChange(parameters, notify);
}

gstr g2serialObjectParameterValueTreeLeaf::getString() const
{
    if (!string)
        return gstr();
    gmutexLock lock(string->mutex);
    return string->text;
}

// Not re-entrant: if a dependent causes another change of this leaf while being told, the nested
// call returns here and does not start a second round over the dependents.
template <class tellType>
void g2serialObjectParameterValueTreeLeaf::tellDependents(tellType tell)
{
    if (flags & updating)
        return;
    updatingGuard guard(flags);
    // By index: a dependent may subscribe another one while it is told.
    for (int32_t i = 0; i < dependents.count; ++i)
        tell(*dependents[i]);
}

void g2serialObjectParameterValueTreeLeaf::propagateChange(const g2driverParameterValueHashtable& parameters, int32_t notify)
{
    if (state->hasFlag(g2serialObjectSourceData::noValue))
        return;
    // Stands before the mask tests, so the listener hears of values stored in a masked or void
    // leaf as well.
    if (notify)
        owner.valueChanged(*this, parameters);
    if (isMasked() || state->hasFlag(g2serialObjectSourceData::autoMask))
        return;
    tellDependents([&](g2driverObjectSubscription& d) { d.valueChanged(parameters, *this); });
    if (owner.observersEnabled)
        for (g2leafObserver* o = observers; o; o = o->nextObserver)
            o->valueChanged();
}

void g2serialObjectParameterValueTreeLeaf::notifyMaskChange(const g2driverParameterValueHashtable& parameters, int32_t flag)
{
    // setMasked changes the bit before calling, so masking (1) stops here and only unmasking (0)
    // reaches the readers.
    if (isMasked())
        return;
    tellDependents([&](g2driverObjectSubscription& d) { d.maskChanged(parameters, flag); });
    if (owner.observersEnabled)
        for (g2leafObserver* o = observers; o; o = o->nextObserver)
            o->autoMaskRegisterSources(flag);
}

// Unlike propagateChange, this tests neither the masks nor observersEnabled and tells the listener
// unconditionally.
void g2serialObjectParameterValueTreeLeaf::notifyRefresh(const g2driverParameterValueHashtable& parameters)
{
    owner.valueChanged(*this, parameters);
    tellDependents([&](g2driverObjectSubscription& d) { d.refresh(parameters); });
    for (g2leafObserver* o = observers; o; o = o->nextObserver)
        o->refresh();
}

// The SOURCE, if there is one, invalidates the record itself; without a definition or SOURCE the
// bit is set directly.
void g2serialObjectParameterValueTreeLeaf::invalidateState()
{
    gvalueProcessor* source = owner.definition ? owner.definition->source.get() : nullptr;
    if (source)
        source->invalidate(*state);
    else
        state->setFlag(g2serialObjectSourceData::noValue, true);
}

void g2serialObjectParameterValueTreeLeaf::setMasked(const g2driverParameterValueHashtable& parameters, int32_t mask)
{
    if (isMasked() == (mask != 0))
        return;
    flags = static_cast<uint8_t>(mask ? flags | masked : flags & ~masked);
    // While the source holds the value void, only the mask bit changes: the record stays as it is
    // and nobody is told.
    if (state->hasFlag(g2serialObjectSourceData::autoMask))
        return;
    invalidateState();
    notifyMaskChange(parameters, mask);
}

void g2serialObjectParameterValueTreeLeaf::autoMaskRegisterSources(int32_t flag)
{
    if (isMasked() || state->hasFlag(g2serialObjectSourceData::autoMask) || !observers)
        return;
    // Flag 0 means the value is void no more. Invalidating it first makes the next value count as
    // new even if it equals the old one.
    if (flag == 0)
        invalidateState();
    for (g2leafObserver* o = observers; o; o = o->nextObserver)
        o->autoMaskRegisterSources(flag);
}

void g2serialObjectParameterValueTreeLeaf::valuesNotCurrent()
{
    if (isMasked() || state->hasFlag(g2serialObjectSourceData::autoMask) || !observers)
        return;
    // Comes before the refresh, so that an observer reading the leaf from there no longer meets
    // the old value as current. Dependents are not told here.
    invalidateState();
    for (g2leafObserver* o = observers; o; o = o->nextObserver)
        o->refresh();
}

g2serialObjectParameterValueTreeLeaf* g2serialObjectParameterValueTreeLeaf::clone() const
{
    // The constructor points the cloned record at the copy; the original record keeps its own
    // leaf.
    auto* copy = new g2serialObjectParameterValueTreeLeaf(owner, state->clone());
    jhashIterator values(key);
    gtypedValue* v = nullptr;
    while (values.get(v))
        copy->key.setValue(*v);
    copy->dependents = dependents;
    // The updating bit is left out: no guard would clear it in the copy, whose dependents would
    // then never be told.
    copy->flags = static_cast<uint8_t>(flags & (masked | bistateOn));
    copy->digital = digital;
    copy->analogValues = analogValues;
    copy->analogStates = analogStates;
    if (string && copy->string) {
        // Only the source string needs locking, since the copy is not yet known to anyone else.
        gmutexLock lock(string->mutex);
        copy->string->text = string->text;
    }
    return copy;
}
