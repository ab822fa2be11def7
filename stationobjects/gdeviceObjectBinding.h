#pragma once
// The part of a register source (or another station object) that takes its value from a data
// object of a structured driver as it runs on one device: DEVICE (port, device), DRIVER, and in
// the block that DRIVER opens, OBJECT and PARAMETER. At the embedding object's END the binding
// files itself with the device's entry for the object; when the device starts, the binding is
// attached to the leaf its parameter values select and hears of that leaf's changes.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gvalueKind.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

class g2device;
class g2deviceDataObject;
class gparseObject;
class gregister;

class gdeviceObjectBinding : public g2leafObserver {
public:
    g2device* device = nullptr;                                    // not owned; null until DEVICE
    g2driverObjectBinding objectBlock;                             // opened by DRIVER
    gdeviceObjectBinding* nextBinding = nullptr;                   // the entry's chain of bindings; not owned
    g2serialObjectParameterValueTreeLeaf* deliveredLeaf = nullptr; // set when attached; not owned

    // What the embedding object supplies.
    virtual gregister& ownerRegister() = 0;
    virtual int acceptsValueType(valueKind kind) const = 0;
    virtual void openObjectBlock(gparseObject& block) = 0;
    // The leaf's notices: valueChanged (of g2leafObserver), then these two.
    virtual void maskChanged(int32_t flag) = 0;
    virtual void dataMissing() = 0;
    void autoMaskRegisterSources(int32_t flag) final { maskChanged(flag); }
    void refresh() final { dataMissing(); }

    // DEVICE and DRIVER; 2 for other keywords. The embedding object asks first.
    int setAttribute(int32_t token, const gstr& value);
    // Files the binding with the device's entry for the object.
    void setDefaults();
    // A device and an object are known, the object's type (once defined) is accepted, and the
    // device runs this binding's driver (the first binding checked names it).
    int isComplete();

    // Attaches the binding to the leaf of its parameter values; an object of a type the
    // binding does not accept is left alone.
    void attach(g2deviceDataObject& entry);
};
