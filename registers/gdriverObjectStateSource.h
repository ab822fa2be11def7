#pragma once
// SOURCE BISTATE of a bistate register: the register follows the on/off value of a bistate
// data object of a structured driver, on one device (DEVICE, DRIVER, then OBJECT and
// PARAMETER), inverted with INVERT YES as the other on/off sources are. The object's automatic
// mask becomes the register's, and a lost value puts the register in error.
#include <cstdint>

#include "base/gyesNo.h"
#include "stationobjects/gdeviceObjectBinding.h"
#include "registers/gvalueField.h"

class gregisterBistateSupplement;

class gdriverObjectStateSource : public gvalueField<gregisterBistateSupplement>, public gdeviceObjectBinding {
public:
    using gvalueField::gvalueField;

    gyesNo invert = gyesNo::notGiven; // INVERT

    // INVERT, then the binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // The binding's defaults; INVERT not given is NO.
    void setDefaults() override;
    int isComplete() override;

    // Polled values go stale while the register is masked.
    int needsRefresh() override { return 1; }

    gregister& ownerRegister() override;
    int acceptsValueType(valueKind kind) const override { return kind == valueKind::bistate ? 1 : 0; }
    void openObjectBlock(gparseObject& block) override { openChild = &block; }
    // On only for a valid, unmasked, not void value that is on.
    void valueChanged() override;
    void maskChanged(int32_t flag) override;
    void dataMissing() override;
};
