#pragma once
// The display texts of the values of a digital value (VALUE_STRING n, text) and the text of
// every value without one (DEFAULT_STRING). A part of its owner, not a parse object of its own.
#include <cstdint>

#include "base/garray.h"
#include "base/gstr.h"

class gvalueStrings {
public:
    gindexedPtrArray<gstr> valueTexts;
    gstr defaultText;  // null until DEFAULT_STRING

    // Setter codes 0, 3 or 4 for VALUE_STRING and DEFAULT_STRING; 2 for other keywords.
    int setAttribute(int32_t token, const gstr& value);
    // A default text that was not given becomes empty.
    void setDefaults();
    // At least one value text was given.
    int isComplete() const { return valueTexts.count() > 0; }

    // The text of the value, or the default text when the value has none.
    void getString(gstr& out, uint32_t value) const;
    // A new empty text for the value, or null when the value has one already.
    gstr* addString(uint32_t value) { return valueTexts.addNew(value); }
};
