#pragma once
// The part that SOURCE BIT COLLECTION and G2D BIT COLLECTION of a digital register share: one
// value made of the bits that the SECTION blocks read. Each section rotates its number left by
// ROTATE_LEFT, XORs it with the MASK's pattern and keeps the MASK's bits; the sections' bits are
// ORed, XORed with the collection's MASK and replaced through VALUE_MAP.
//
// A section's new number is combined at once, except while a section is in error (its field or
// object failed, until it has a number again) or while another section that reads the same
// reply or data object has not had its number from it yet: sections of one reply count once
// all of them have read it, and a reply that lacks one section's field gives no value at all.
// The register is masked automatically while any section's input has
// stopped, and is in error when a section fails.
#include <cstdint>
#include <memory>
#include <vector>

#include "definition/gmaskRotation.h"
#include "registers/gvalueField.h"
#include "stationobjects/gvalueMap.h"

class gregisterBitCollection;
class gregisterDigitalSupplement;

class gregisterBitSection : public gparseObject {
public:
    explicit gregisterBitSection(gregisterBitCollection& collection) : collection(collection) {}

    gregisterBitCollection& collection;
    gmaskRotation bits;   // MASK and ROTATE_LEFT
    uint32_t current = 0; // the bits from the latest number
    int32_t fresh = 0;    // a number came since the last combination
    int32_t failed = 0;   // the latest report was a failure
    int32_t inactive = 0; // the input has stopped

    // The reply or data object the section reads: sections with the same one wait for each other.
    virtual const void* origin() const = 0;
};

class gregisterBitCollection : public gvalueField<gregisterDigitalSupplement> {
public:
    using gvalueField::gvalueField;

    // MASK (one unsigned number, once), SECTION (no value; opens the new section), VALUE_MAP; END.
    int setAttribute(int32_t token, const gstr& value) override;
    // At least one section; each is complete at its own END.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    // What the sections report.
    void sectionValue(gregisterBitSection& section, uint32_t number);
    void sectionFailed(gregisterBitSection& section);
    void sectionInactive(gregisterBitSection& section, int32_t flag);

    std::vector<std::unique_ptr<gregisterBitSection>> sections; // in the order given
    uint32_t mask = 0;
    int32_t maskGiven = 0;
    gvalueMap valueMap;

protected:
    virtual std::unique_ptr<gregisterBitSection> makeSection() = 0;
};
