#pragma once
// SOURCE G2D THRESHOLDS of a digital register: a number taken from a data object of a
// structured driver, on one device (DEVICE, DRIVER, then OBJECT and PARAMETER), classified by
// the THRESHOLD steps: the value of the largest threshold it reaches, BOTTOM below them all.
// From a digital object the number is its value; from an analog object it is the element that
// VALUE chooses: VALUE the last (the default), MINIMUM or MAXIMUM the first of the smallest or
// largest. MINIMUM and MAXIMUM need an analog object.
//
// A value that is not valid, void or masked counts as 0; an analog object without elements has
// no number and gives BOTTOM. The object's automatic mask becomes the register's, and a lost
// value puts the register in error.
#include <cstdint>

#include "stationobjects/gdeviceObjectBinding.h"
#include "registers/gvalueField.h"
#include "stationobjects/gthresholdList.h"

class gregisterDigitalSupplement;

class g2thresholdsSource : public gvalueField<gregisterDigitalSupplement>, public gdeviceObjectBinding {
public:
    enum choice : int32_t { notGiven = 0, value = 1, minimum = 2, maximum = 3 };

    using gvalueField::gvalueField;

    // VALUE (once), BOTTOM and THRESHOLD, then the binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // The binding's defaults; VALUE not given is VALUE.
    void setDefaults() override;
    // BOTTOM, some THRESHOLD, a complete binding, and VALUE unless the object is analog.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    gregister& ownerRegister() override;
    int acceptsValueType(valueKind kind) const override
    {
        return kind == valueKind::digital || kind == valueKind::analog ? 1 : 0;
    }
    void openObjectBlock(gparseObject& block) override { openChild = &block; }
    void valueChanged() override;
    void maskChanged(int32_t flag) override;
    void dataMissing() override;

    gthresholdList steps;
    int32_t valueChoice = notGiven;

private:
    int setChoice(const gstr& value);
};
