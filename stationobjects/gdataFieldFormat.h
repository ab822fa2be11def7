#pragma once
// How one unsigned number is written into the bytes of a message sent to a device: one raw
// byte, a binary integer of two to four bytes in either byte order, packed BCD, or digit text
// in base 10, 16, 2 or 8 laid out in its field width. Encoding never fails: what does not fit
// the width loses its high-order bytes or leading digits, as devices have always received it.
#include <cstdint>

#include "base/gstr.h"
#include "stationobjects/gfieldWidth.h"

class gdataFieldFormat {
public:
    gfieldWidth field; // WIDTH, justification, fill character
    int32_t type = 0;  // a numberType code; 0 until TYPE
    char letter = 'A'; // HEX: the character for the digit value 10

    // TYPE here, WIDTH through the field width (a bare width accepted). The owner's allowance
    // admits the SIGNED type words and FULL RIGHT; only the number field passes it set.
    int setAttribute(int32_t token, const gstr& value, bool allowance);
    // What every owner does at its END: a width not given becomes 0.
    void setDefaultWidth()
    {
        if (field.width == -1)
            field.width = 0;
    }
    int isComplete() const;

    gstr encode(uint32_t value) const;
    // Zero bytes as wide as the field: what stands for a value that is known only once the
    // other fields are written, so that they can count its length.
    gstr placeholder() const;
    // The text kinds: digits in the base, then laid out by applyWidth.
    gstr formatInBase(uint32_t value, uint32_t base) const;
    // Lays digits (stored least significant first) out in the width: fill characters before
    // them unless LEFT, after them with LEFT; a number wider than the field keeps its low digits.
    gstr applyWidth(const char* digits, int32_t count) const;
};
