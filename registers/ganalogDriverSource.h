#pragma once
// SOURCE ANALOG of an analog register: the register follows the values of an analog (or
// digital) data object of a structured driver, on one device (DEVICE, DRIVER, then OBJECT and
// PARAMETER), each value scaled as value x FACTOR + OFFSET. A negative FACTOR also swaps over
// and under range. The object's automatic mask becomes the register's, and a lost value puts
// the register in error. Each delivery brings its own element count.
#include <cmath>
#include <cstdint>

#include "stationobjects/gdeviceObjectBinding.h"
#include "registers/gvalueField.h"

class gregisterAnalogSupplement;

class ganalogDriverSource : public gvalueField<gregisterAnalogSupplement>, public gdeviceObjectBinding {
public:
    using gvalueField::gvalueField;

    double factor = HUGE_VAL; // FACTOR; 1 when not given
    double offset = HUGE_VAL; // OFFSET; 0 when not given

    // FACTOR and OFFSET, then the binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int getElementCount() override { return -1; }
    // Polled values go stale while the register is masked.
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
};
