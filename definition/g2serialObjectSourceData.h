#pragma once
// The state of one value as its source sees it: one record per leaf of a data object, made by
// the data object's SOURCE, owned by the leaf and pointing back to it. A composite source keeps
// one record per member inside its own and hands each member the member's record.
#include <cstdint>

#include "base/gstr.h"

class g2serialObjectParameterValueTreeLeaf;

class g2serialObjectSourceData {
public:
    static constexpr uint8_t noValue = 1;  // not valid: no value, or a stale one
    static constexpr uint8_t autoMask = 2; // the source declares the value meaningless
    static constexpr uint8_t onState = 4;  // the carried on/off state (SUMMARY members)
    static constexpr uint8_t updated = 8;  // a new value the owner has not used yet

    g2serialObjectSourceData* ownerGroup = nullptr;       // the composite record it is part of; not owned
    g2serialObjectParameterValueTreeLeaf* leaf = nullptr; // the leaf that owns it; not owned
    uint8_t flags = noValue;

    g2serialObjectSourceData() = default;
    g2serialObjectSourceData(const g2serialObjectSourceData&) = delete;
    g2serialObjectSourceData& operator=(const g2serialObjectSourceData&) = delete;
    virtual ~g2serialObjectSourceData() = default;

    bool hasFlag(uint8_t flag) const { return (flags & flag) != 0; }
    void setFlag(uint8_t flag, bool on) { flags = static_cast<uint8_t>(on ? flags | flag : flags & ~flag); }
    // Sets or lifts the automatic mask; false when it was so already. A lifted mask leaves no
    // value: what the record held before the mask is stale.
    bool changeAutoMask(bool masked);

    // A new record with the noValue, autoMask and onState bits of this one; no group, no leaf.
    virtual g2serialObjectSourceData* clone() const;
    // The record of member `position` of a composite record; a plain record has no members
    // (null).
    virtual g2serialObjectSourceData* element(int32_t position);
    // The bytes a record kind carries; the plain record carries none and throws
    // "g2serialObjectSourceData::getData() was called".
    virtual const gstr& getData() const;
};
