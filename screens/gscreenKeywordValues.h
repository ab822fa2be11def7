#pragma once
// Values that screens, their indicators, controls and styles take from a keyword once. Each
// reader answers as a keyword setter does: 0 taken, 3 a bad value, 4 given before; a refused
// value leaves the field as it was.
#include <cstdint>

#include "base/grectangle.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

// BOUNDS: exactly four integers. The field is given once it is no longer the null rectangle;
// normalised puts the smaller corner first (controls and screens keep theirs as written).
int parseBoundsOnce(const gstr& value, grectangle& field, bool normalised);

// A text of one item, quoted or plain; an empty item is a text too. The field is given once it
// is no longer null. literal doubles every "%", so that a text that puts a title in for "%"
// shows it as written.
int parseTextOnce(const gstr& value, gstr& field, bool literal = false);

// An integer of at least lowest; the field holds notGiven until then.
int parseIntegerOnce(const gstr& value, int32_t& field, int32_t notGiven, int32_t lowest);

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
