#pragma once
// SOURCE G2D BIT COLLECTION of a digital register: each SECTION follows a digital data object of
// a structured driver on one device (DEVICE, DRIVER, then OBJECT and PARAMETER) and contributes
// its bits (MASK, ROTATE_LEFT); a value that is not valid, void or masked counts as 0. See
// gregisterBitCollection for how the sections combine.
#include "stationobjects/gdeviceObjectBinding.h"
#include "registers/gregisterBitCollection.h"

class g2bitCollectionSection : public gregisterBitSection, public gdeviceObjectBinding {
public:
    using gregisterBitSection::gregisterBitSection;

    // MASK and ROTATE_LEFT, then the binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // ROTATE_LEFT 0 when not given; the binding's defaults.
    void setDefaults() override;
    // A MASK and a complete binding.
    int isComplete() override;
    const void* origin() const override { return objectBlock.dataObject; }

    gregister& ownerRegister() override;
    int acceptsValueType(valueKind kind) const override { return kind == valueKind::digital ? 1 : 0; }
    void openObjectBlock(gparseObject& block) override { openChild = &block; }
    void valueChanged() override;
    void maskChanged(int32_t flag) override;
    void dataMissing() override;
};

class g2bitCollectionSource : public gregisterBitCollection {
public:
    using gregisterBitCollection::gregisterBitCollection;

protected:
    std::unique_ptr<gregisterBitSection> makeSection() override;
};
