#pragma once
// What feeds a register's supplement: the object that a register block's SOURCE (and the like)
// creates and opens, so that the lines up to its END describe it. One instance per register
// kind; ownerType is the kind's supplement, which owns the field.
//
// The operations below answer for a field that overrides none of them: no element count, no
// refresh after an unmask, no value names.
#include <cstdint>
#include <memory>
#include <utility>

#include "base/gbyteStream.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

template <typename ownerType>
class gvalueField : public gparseObject {
public:
    explicit gvalueField(ownerType& owner) : owner(owner) {}

    // The number of values the field delivers: 0 when it sets none, -1 when each delivery
    // brings its own.
    virtual int getElementCount() { return 0; }
    // Keeps the register's current value where the field keeps values (after a change that came
    // from outside).
    virtual void storeValue() {}
    // 1 when the value comes from polling and counts as stale after the register is unmasked.
    virtual int needsRefresh() { return 0; }
    virtual void setMasked(int32_t) {}
    virtual gstr getValueName(int32_t) { return gstr(); }
    virtual int findValueByName(const gstr&, int32_t&) { return 0; }
    // The field's value names for the station image: entries (1, value, name), then 0.
    virtual void writeValueNames(gbyteStream& stream) { stream.writeByte(0); }

    ownerType& owner;
};

// SOURCE (or the like), once: its one word becomes the field that make returns (null: a kind
// the supplement does not take, a bad value), which the register then opens so that the lines
// up to its END describe it.
template <typename ownerType, typename makeType>
int setValueFieldOnce(const gstr& value, std::unique_ptr<gvalueField<ownerType>>& field, gparseObject& reg, makeType make)
{
    if (field)
        return setter::givenTwice;
    int32_t word = -1;
    if (parseKeyword(value.c_str(), word) != 1)
        return setter::badValue;
    std::unique_ptr<gvalueField<ownerType>> made = make(word);
    if (!made)
        return setter::badValue;
    field = std::move(made);
    reg.openChild = field.get();
    return setter::accepted;
}
