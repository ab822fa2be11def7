#pragma once
// SOURCE BIT COLLECTION of a digital data object: one number made of the bits that its SECTION
// blocks read, each section a field of a command's replies with its own encoding, MASK and
// rotation. The sections' bits are ORed, XORed with the collection's MASK and replaced through
// VALUE_MAP.
//
// Sections that read the same field as an earlier one share its index. A section of the first
// field's index waits until every section has a new value since the last delivery (they come
// from one reply); a section of another index combines with what the others hold. A section
// without a value holds every delivery back. The collection is auto-masked while a section is.
#include <cstdint>

#include "base/garray.h"
#include "stationobjects/gvalueSection.h"
#include "drivers/gvalueProcessor.h"
#include "stationobjects/gvalueMap.h"

class gbitCollectionProcessor : public gvalueProcessor, public gvalueSectionOwner {
public:
    gptrArray<gvalueSection> sections; // in the order given
    garray<int32_t> sharedIndex;       // by section, from the defaults
    uint32_t mask = 0;                 // XORed into the bits
    int32_t maskGiven = 0;
    gvalueMap valueMap;

    // MASK (one unsigned number, once), SECTION (no value; opens the new section) and
    // VALUE_MAP; END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // At least one section; each section is complete at its own END.
    int isComplete() override;
    int acceptsKind(valueKind kind) const override { return kind == valueKind::digital; }
    void resolve() override;
    void subscribe(gobserverGroup& list, g2device& device) override;
    // A group with one byte-carrying record per section (the section's current bits).
    g2serialObjectSourceData* createSourceData() override;
    void invalidate(g2serialObjectSourceData& holder) override;

    // What the sections report.
    g2serialObject* ownerContext() override;
    void sectionAvailabilityChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    int32_t argument) override;
    void sectionNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                        int32_t argument) override;
    void sectionValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, uint32_t value,
                      int32_t argument) override;

private:
    void combine(g2serialObjectSourceData& group, const g2driverParameterValueHashtable& parameters, bool forced);
};
