#pragma once
// SOURCE DIGITAL of a digital register: the register follows the value of a digital data object
// of a structured driver, on one device (DEVICE, DRIVER, then OBJECT and PARAMETER). A value
// that is not valid, void or masked counts as 0. The object's automatic mask becomes the
// register's, and a lost value puts the register in error.
//
// The object's VALUE_NAME entries name the register's values wherever the register has none of
// its own: its value log, its indicators and the station image.
#include <cstdint>

#include "stationobjects/gdeviceObjectBinding.h"
#include "registers/gvalueField.h"

class gregisterDigitalSupplement;

class gdigitalDriverSource : public gvalueField<gregisterDigitalSupplement>, public gdeviceObjectBinding {
public:
    using gvalueField::gvalueField;

    // The binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int needsRefresh() override { return 1; }

    gstr getValueName(int32_t of) override;
    int findValueByName(const gstr& name, int32_t& found) override;
    void writeValueNames(gbyteStream& stream) override;

    gregister& ownerRegister() override;
    int acceptsValueType(valueKind kind) const override { return kind == valueKind::digital ? 1 : 0; }
    void openObjectBlock(gparseObject& block) override { openChild = &block; }
    void valueChanged() override;
    void maskChanged(int32_t flag) override;
    void dataMissing() override;
};
