#pragma once
// A YES or NO that a definition may leave out. The field holds notGiven until its keyword is
// read, and its owner's END settles it to the owner's default, so after END it is yes or no.
// The numbers are the ones these fields always held (a few are copied into records), so a
// conversion to or from a byte spells them out rather than casting a bool.
#include <cstdint>

enum class gyesNo : int32_t {
    notGiven = -1,
    no = 0,
    yes = 1,
};

constexpr bool isYes(gyesNo value) { return value == gyesNo::yes; }
constexpr gyesNo yesNoOf(bool yes) { return yes ? gyesNo::yes : gyesNo::no; }

// Gives a value that was not given the owner's default; a given one stays.
constexpr void settleYesNo(gyesNo& value, gyesNo byDefault)
{
    if (value == gyesNo::notGiven)
        value = byDefault;
}
