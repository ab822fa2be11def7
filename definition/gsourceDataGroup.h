#pragma once
// The record of a composite source (MULTIPLE, BIT COLLECTION, SUMMARY, LIMIT): one member record
// per child, in child order, each pointing back at the group through its ownerGroup. The members
// are where the children keep their own flags; the group's flags are the composite's.
#include <cstdint>

#include "base/garray.h"
#include "definition/g2serialObjectSourceData.h"

class gsourceDataGroup : public g2serialObjectSourceData {
public:
    gsourceDataGroup() = default;

    // Takes the member over as the next element; null members are not kept.
    void add(g2serialObjectSourceData* member);
    int32_t count() const { return elements.count; }

    // The group's noValue, autoMask and onState bits, and a copy of every member.
    g2serialObjectSourceData* clone() const override;
    // Null outside 0 .. count - 1.
    g2serialObjectSourceData* element(int32_t position) override;

protected:
    gptrArray<g2serialObjectSourceData> elements;
};
