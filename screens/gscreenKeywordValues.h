#pragma once
// Values that screens, their indicators, controls and styles take from a keyword once. Each
// reader answers as a keyword setter does: 0 taken, 3 a bad value, 4 given before; a refused
// value leaves the field as it was.
#include <cstdint>
#include <memory>

#include "base/grectangle.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

// BOUNDS: exactly four integers. The field is given once it is no longer the null rectangle;
// normalised puts the smaller corner first (controls and screens keep theirs as written).
int parseBoundsOnce(const gstr& value, grectangle& field, bool normalised);

// A style value (a line, a fill, a font) read whole by its own parse; given once isGiven says so.
template <class valueType>
int parseValueOnce(const gstr& value, valueType& field)
{
    if (field.isGiven())
        return setter::givenTwice;
    valueType read;
    const char* next = nullptr;
    if (read.parse(value.c_str(), next) != 1)
        return setter::badValue;
    field = read;
    return setter::accepted;
}

// One keyword of a table, each keyword standing for a value of the field. Given once the field
// is no longer notGiven.
struct gkeywordChoice {
    int32_t token;
    int32_t value;
};

int parseKeywordChoiceOnce(const gstr& value, const gkeywordChoice* choices, size_t count, int32_t notGiven, int32_t& field);

template <size_t count>
int parseKeywordChoiceOnce(const gstr& value, const gkeywordChoice (&choices)[count], int32_t notGiven, int32_t& field)
{
    return parseKeywordChoiceOnce(value, choices, count, notGiven, field);
}

// A keyword that takes no value and opens a block of its own (a state's drawing, a look): the
// block make gives is kept in the slot and entered through openChild. Given once.
template <class blockType, class makeType>
int openBlockOnce(const gstr& value, std::unique_ptr<blockType>& slot, gparseObject*& openChild, makeType&& make)
{
    if (slot)
        return setter::givenTwice;
    if (!value.isEmpty())
        return setter::badValue;
    slot = make();
    openChild = slot.get();
    return setter::accepted;
}

template <class blockType>
int openBlockOnce(const gstr& value, std::unique_ptr<blockType>& slot, gparseObject*& openChild)
{
    return openBlockOnce(value, slot, openChild, [] { return std::make_unique<blockType>(); });
}
