#pragma once
// The keyword setter protocol of every object that a station file defines. The reader hands an
// object one keyword line at a time (token and the rest of the line); nested blocks are routed
// to the innermost open child until that child's own "END" closes it.
#include <cstdint>

#include "base/gstr.h"

// Answers of setAttribute and parseAttribute.
namespace setter {
constexpr int accepted = 0;    // keyword taken, the object stays open
constexpr int complete = 1;    // "END" taken and the object is complete: it closes
constexpr int unknown = 2;     // not this class's keyword: the base class is asked next
constexpr int badValue = 3;    // value refused (also "END" followed by text)
constexpr int givenTwice = 4;  // the keyword was given before
constexpr int incomplete = 5;  // "END" while something required is missing
}

class gparseObject {
public:
    // The nested object that takes the keywords while it is open; not owned.
    gparseObject* openChild = nullptr;

    gparseObject() = default;
    gparseObject(const gparseObject&) = delete;
    gparseObject& operator=(const gparseObject&) = delete;
    virtual ~gparseObject() = default;

    virtual int setAttribute(int32_t token, const gstr& value);
    // Runs once, at "END", before isComplete: replaces what no keyword set by its default.
    virtual void setDefaults() {}
    virtual int isComplete() { return 1; }

    int parseAttribute(int32_t token, const gstr& value);
};

// A value that must be exactly one of two keywords: flag 1 for the first, 0 for the second.
// The flag must still be -1 (not given); a refused value leaves it so.
int parseBooleanKeyword(const gstr& value, int32_t& flag, int32_t firstToken, int32_t secondToken);
