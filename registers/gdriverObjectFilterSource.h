#pragma once
// SOURCE G2D FILTER of a string register: the text of a string data object of a structured
// driver, on one device (DEVICE, DRIVER, then OBJECT and PARAMETER), taken when an ALLOW
// pattern ("{" a repeat count) matches it whole, the last pattern tried first; a text that
// matches none is ignored. While the object's value is not valid, void or masked the
// register's text is the null text. The object's automatic mask becomes the register's, and a
// lost value puts the register in error.
#include "definition/gdeviceObjectBinding.h"
#include "registers/gallowPatterns.h"
#include "registers/gvalueField.h"

class gregisterStringSupplement;

class gdriverObjectFilterSource : public gvalueField<gregisterStringSupplement>, public gdeviceObjectBinding {
public:
    using gvalueField::gvalueField;

    // ALLOW (any number), then the binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // Some pattern and the binding complete, on a string object.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    gregister& ownerRegister() override;
    int acceptsValueType(valueKind kind) const override { return kind == valueKind::string ? 1 : 0; }
    void openObjectBlock(gparseObject& block) override { openChild = &block; }
    void valueChanged() override;
    void maskChanged(int32_t flag) override;
    void dataMissing() override;

    gallowPatterns allowed;
};
