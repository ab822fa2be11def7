#pragma once
// SOURCE STRING of a string register: the register follows the text of a string data object
// of a structured driver, on one device (DEVICE, DRIVER, then OBJECT and PARAMETER). While the
// object's value is not valid, void or masked the register's text is the null text. The
// object's automatic mask becomes the register's, and a lost value puts the register in error.
#include "stationobjects/gdeviceObjectBinding.h"
#include "registers/gvalueField.h"

class gregisterStringSupplement;

class gregisterStringSource : public gvalueField<gregisterStringSupplement>, public gdeviceObjectBinding {
public:
    using gvalueField::gvalueField;

    // The binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // The binding complete, on a string object.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    gregister& ownerRegister() override;
    int acceptsValueType(valueKind kind) const override { return kind == valueKind::string ? 1 : 0; }
    void openObjectBlock(gparseObject& block) override { openChild = &block; }
    void valueChanged() override;
    void maskChanged(int32_t flag) override;
    void dataMissing() override;

    // The leaf's text, or the null text while it has no usable value.
    static gstr deliveredText(const g2serialObjectParameterValueTreeLeaf* leaf);
};
