#pragma once
// A named value of one of the four register kinds: the currency of driver parameters (their
// declarations, the values that references, statements and station-file definitions pass to
// device commands). Collected by name in gtypedValueTable.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gstr.h"
#include "definition/gvalueKind.h"

class gtypedValue : public gobject {
public:
    // The kinds are spelled gtypedValue::digital as well as valueKind::digital.
    using enum valueKind;

    // The gobject flag `defined` is the value's given flag: set once parse has read a kind word.
    valueKind kind = none;
    uint32_t integer = 0; // bistate 0 OFF / 1 ON, or the digital value
    double real = 0;      // analog
    gstr text;            // string; null in a value built without a kind

    // No kind, an empty name and a null text: what a table's element factory makes.
    gtypedValue() = default;
    // A zero value of the kind (an empty text for a string).
    explicit gtypedValue(valueKind kind);
    gtypedValue(const gtypedValue&) = delete;

    // Copies the name (null stays null), the kind and the value of that kind: the integer for a
    // bistate or digital value, the double for an analog one, the text (null stays null) for a
    // string. The given flag is never copied, and the fields of the other kinds keep what they
    // held.
    gtypedValue& operator=(const gtypedValue& other);
    // 1 when both have the same kind and equal values (texts byte by byte); two values without
    // a kind are never equal. Names and given flags are not compared.
    int operator==(const gtypedValue& other) const;

    // Reads a typed value as the station file writes it: BISTATE ON|OFF, DIGITAL unsigned,
    // ANALOG real, STRING text-item, the value after the kind word separated by blanks or by a
    // comma ("DIGITAL 42" and "DIGITAL, 42" alike). Answers 0 when the text is no typed value,
    // else 1 when the text ends after the value, or 2 when a comma follows it (next is then the
    // text after the comma and its blanks). A value that is malformed after a good kind word
    // answers 0 with the kind already changed and the given flag set; a word other than ON or
    // OFF after BISTATE leaves the given flag as it was; an unknown kind word changes nothing.
    int parse(const char* source, const char*& next);
};

// The value of each kind when none is given or the given one has another kind: [0] no kind,
// [1] OFF, [2] 0, [3] 0.0, [4] the empty text; all with empty names. Never changed.
extern const gtypedValue gtypedValueDefaults[5];

// The default value of that kind (of gtypedValueDefaults).
inline const gtypedValue& defaultTypedValue(valueKind kind) { return gtypedValueDefaults[static_cast<int32_t>(kind)]; }

// Values by exact name; the table owns them and its factory makes values without a kind.
class gtypedValueTable : public jhashTypedTable<gtypedValue> {
public:
    explicit gtypedValueTable(int32_t bucketCount = 5) : jhashTypedTable(bucketCount) {}
    // A 5-bucket table holding a copy of every entry of the source.
    gtypedValueTable(const gtypedValueTable& source);
    gtypedValueTable& operator=(const gtypedValueTable&) = delete;

    gtypedValue* findValue(const gstr& valueName) const { return findElement(valueName); }
};
