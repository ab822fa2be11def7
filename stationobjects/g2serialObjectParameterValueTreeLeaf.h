#pragma once
// The value of a driver data object for one combination of its parameter values, on one
// device. The object's SOURCE stores values through the setters; a leaf stores a value only
// when it differs from the one held or the leaf holds none (its state is not valid), and then
// tells, in this order, the polled object's listener (when asked to), the references that read
// the value (its dependents) and the register bindings attached to it (its observers). A masked
// leaf still stores values but tells neither dependents nor observers.
//
// Only the string is guarded (its own mutex): the request-queue thread serialises the rest.
#include <cstdint>
#include <memory>

#include "base/garray.h"
#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "definition/g2serialObjectSourceData.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class g2deviceDataObject;
class g2driverObjectSubscription;

// A register-side reader of one leaf (a device data-object binding); leaves chain them.
class g2leafObserver {
public:
    g2leafObserver* nextObserver = nullptr; // not owned

    virtual ~g2leafObserver() = default;
    virtual void valueChanged() = 0;
    virtual void autoMaskRegisterSources(int32_t flag) = 0;
    virtual void refresh() = 0;
};

class g2serialObjectParameterValueTreeLeaf {
public:
    static constexpr uint8_t masked = 1;
    static constexpr uint8_t updating = 2; // the dependents are being told
    static constexpr uint8_t bistateOn = 4;

    // The state record comes from the data object's SOURCE; the leaf takes it over and points
    // it back at itself. An analog object's arrays get ELEMENTS entries, a string object its
    // guarded string.
    g2serialObjectParameterValueTreeLeaf(g2deviceDataObject& owner, g2serialObjectSourceData* state);
    g2serialObjectParameterValueTreeLeaf(const g2serialObjectParameterValueTreeLeaf&) = delete;
    g2serialObjectParameterValueTreeLeaf& operator=(const g2serialObjectParameterValueTreeLeaf&) = delete;
    ~g2serialObjectParameterValueTreeLeaf();

    g2driverParameterValueHashtable key;            // the combination of parameter values it holds
    garray<g2driverObjectSubscription*> dependents; // not owned
    g2deviceDataObject& owner;
    uint8_t flags = 0;
    uint32_t digital = 0;
    garray<double> analogValues;
    garray<int8_t> analogStates;
    std::unique_ptr<g2serialObjectSourceData> state;
    g2leafObserver* observers = nullptr; // not owned

    bool isMasked() const { return (flags & masked) != 0; }
    bool isOn() const { return (flags & bistateOn) != 0; }
    // Valid, not void: what a reader may use.
    bool isUsable() const
    {
        return !state->hasFlag(g2serialObjectSourceData::noValue) && !state->hasFlag(g2serialObjectSourceData::autoMask);
    }

    // The setters. Each takes the parameter values that selected the leaf (passed on to the
    // dependents and the listener) and, last, whether the polled object's listener is told.
    void setBistate(const g2driverParameterValueHashtable& parameters, int32_t on, int32_t notify);
    void setDigital(const g2driverParameterValueHashtable& parameters, uint32_t value, int32_t notify);
    void setValueArrays(const g2driverParameterValueHashtable& parameters, const garray<double>& values,
                        const garray<int8_t>& states, int32_t notify);
    void setAllAnalog(const g2driverParameterValueHashtable& parameters, double value, int32_t stateByte, int32_t notify);
    // Refused (nothing stored) for an index outside the ELEMENTS of the object.
    void setAnalogAt(const g2driverParameterValueHashtable& parameters, int32_t index, double value, int32_t stateByte,
                     int32_t notify);
    // Shifts the history: the oldest value goes, the new one comes last.
    void pushAnalog(const g2driverParameterValueHashtable& parameters, double value, int8_t stateByte, int32_t notify);
    void setString(const g2driverParameterValueHashtable& parameters, const gstr& text, int32_t notify);
    // A copy of the string, taken under its mutex (the null string for other kinds).
    gstr getString() const;

    // Masking a leaf makes its state not valid; unmasking also tells the readers that the
    // value is void no more. Setting the mask it already has does nothing.
    void setMasked(const g2driverParameterValueHashtable& parameters, int32_t mask);
    void notifyMaskChange(const g2driverParameterValueHashtable& parameters, int32_t flag);
    // Asks every reader to fetch the value again (after the source lost it).
    void notifyRefresh(const g2driverParameterValueHashtable& parameters);
    void propagateChange(const g2driverParameterValueHashtable& parameters, int32_t notify);
    void autoMaskRegisterSources(int32_t flag);
    // Its device was disabled: the value is dropped and the register sources learn that it is
    // missing (their registers read as unknown), unless the leaf is masked already.
    void valuesNotCurrent();

    // A new leaf with this one's key, values, mask and dependents, and a copy of its state
    // record; no observers.
    g2serialObjectParameterValueTreeLeaf* clone() const;

private:
    struct guardedString {
        gstr text;
        mutable gmutex mutex{glockRank::parameterLeaf};
    };
    std::unique_ptr<guardedString> string;

    void stored(const g2driverParameterValueHashtable& parameters, int32_t notify);
    void invalidateState();
    template <class tellType>
    void tellDependents(tellType tell);
};
