#pragma once
// SOURCE G2D BIT MASK of a bistate register: the register follows bits of the value of a
// digital data object of a structured driver, on one device (DEVICE, DRIVER, then OBJECT and
// PARAMETER), tested as BIT MASK tests a reply's field: on when (value XOR pattern) AND MASK is
// not zero, the other way round with INVERT YES. A value that is not valid, void or masked
// counts as 0. The object's automatic mask becomes the register's, and a lost value puts the
// register in error.
#include <cstdint>

#include "definition/gbitField.h"
#include "stationobjects/gdeviceObjectBinding.h"
#include "registers/gvalueField.h"

class gregisterBistateSupplement;

class gdriverObjectBitMaskSource : public gvalueField<gregisterBistateSupplement>, public gdeviceObjectBinding {
public:
    using gvalueField::gvalueField;

    gbitField bits; // MASK and INVERT

    // MASK and INVERT, then the binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // The binding's defaults; INVERT not given is NO.
    void setDefaults() override;
    // MASK given and the binding complete.
    int isComplete() override;

    // Polled values go stale while the register is masked.
    int needsRefresh() override { return 1; }

    gregister& ownerRegister() override;
    int acceptsValueType(valueKind kind) const override { return kind == valueKind::digital ? 1 : 0; }
    void openObjectBlock(gparseObject& block) override { openChild = &block; }
    void valueChanged() override;
    void maskChanged(int32_t flag) override;
    void dataMissing() override;
};
