#pragma once
// A named value of one of the four register kinds: the currency of driver parameters.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gstr.h"

class gtypedValue : public gobject {
public:
    // The gobject flag `defined` is the value's given flag.
    int32_t kind = 0;        // 0 none, 1 bistate, 2 digital, 3 analog, 4 string
    uint32_t integer = 0;    // bistate 0 OFF / 1 ON, or the digital value
    double real = 0;         // analog
    gstr text;               // string

    gtypedValue() = default;
    // A zero value of the kind (an empty text for a string).
    explicit gtypedValue(int32_t kind);

    // A value as station files write it: BISTATE ON|OFF, DIGITAL n (unsigned), ANALOG x or
    // STRING text, the kind word followed by a blank or a comma. 0 when it is not such a value,
    // else the value item's result (1 the text ended, 2 a comma follows, next then past it).
    // The kind is changed once its word is read, the given flag once the value is.
    int parse(const char* source, const char*& next);
};

// Values by name; the table owns them.
class gtypedValueTable : public jhashTypedTable<gtypedValue> {
public:
    explicit gtypedValueTable(int32_t bucketCount = 5) : jhashTypedTable(bucketCount) {}

    gtypedValue* findValue(const gstr& valueName) const { return findElement(valueName); }
};
