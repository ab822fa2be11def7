#pragma once
// SOURCE BIT COLLECTION of a digital register: each SECTION reads an integer from a field of a
// device's reply (TYPE, KEY, OFFSET, LENGTH, RESPONSE) and contributes its bits (MASK,
// ROTATE_LEFT); see gregisterBitCollection for how they combine.
#include "registers/gregisterBitCollection.h"
#include "stationobjects/gnumericField.h"

class gbitCollectionReplySection : public gregisterBitSection, public gnumericField {
public:
    using gregisterBitSection::gregisterBitSection;

    // MASK and ROTATE_LEFT, then the field's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // ROTATE_LEFT 0 when not given.
    void setDefaults() override;
    // A MASK and a complete field.
    int isComplete() override;
    const void* origin() const override { return response; }

    void value(int32_t v) override;
    void valueFailure() override;
    void setResponseActivity(int32_t flag) override;
};

class gbitCollectionSource : public gregisterBitCollection {
public:
    using gregisterBitCollection::gregisterBitCollection;

protected:
    std::unique_ptr<gregisterBitSection> makeSection() override;
};
