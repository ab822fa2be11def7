#pragma once
// The display texts of the values of a digital value (VALUE_STRING n, text) and the text of
// every value without one (DEFAULT_STRING). A part of its owner, not a parse object of its own.
#include <cstdint>

#include "base/garray.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

// The head of a line whose value starts with a number and a comma (VALUE_STRING and the other
// numbered entries): setter code 0 with the number and next at what follows the comma, 3 when
// the value does not start so, 4 when the entries hold the number already.
template <class objectType>
int parseEntryNumber(const gstr& value, const gindexedPtrArray<objectType>& entries, uint32_t& number, const char*& next)
{
    if (parseUnsignedItem(value.c_str(), next, number) != 2)
        return setter::badValue;
    return entries.find(number) ? setter::givenTwice : setter::accepted;
}

class gvalueStrings {
public:
    gindexedPtrArray<gstr> valueTexts;
    gstr defaultText; // null until DEFAULT_STRING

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
