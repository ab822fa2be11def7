#pragma once
// How an unsigned number is read from a field of a device's reply: one byte, two to four bytes
// in either byte order, packed BCD, or digit text in base 10, 16, 2 or 8 with optional
// characters before and after the digits. Signs, scaling and meaning are the owner's business.
#include <cstdint>

#include "base/gstr.h"

class gnumberEncoding {
public:
    int32_t type = 0;   // a numberType code; 0 until TYPE
    gstr leading;       // null: nothing skipped; empty: skip up to the first digit
    int32_t width = -1; // -1 until WIDTH; the owner makes it 0 at its END
    gstr trailing;      // null: the digits end the field; empty: anything up to the width

    // TYPE, WIDTH n [, trailing] and LEADING; setter answers (2 for any other keyword). The
    // SIGNED type words are refused (3) unless the owner allows them.
    int setAttribute(int32_t token, const gstr& value, bool allowSigned);
    int isComplete() const;

    // Reads one field from at most `available` bytes at the cursor. 1: the value is stored and
    // the cursor moved past the field; 0: the bytes hold no such field, nothing is changed.
    int decode(const char*& cursor, int32_t available, uint32_t& target) const;
    // What of the value a field of this encoding can carry: the low bytes of a binary field,
    // the low digits of a BCD or fixed-width text field. A text field without width keeps it all.
    uint32_t reduceToWidth(uint32_t value) const;
};

// Whether the byte is one of the set's (LEADING and TRAILING characters).
bool isFillCharacter(const gstr& set, unsigned char c);
// A field of a fixed width whose digits ended at p[i]: the TRAILING characters (null: none;
// empty: anything) fill it up to the width. True when the field then ends exactly there.
bool endsAtWidth(const gstr& trailing, const unsigned char* p, int32_t i, int32_t width);
