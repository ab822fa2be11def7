#pragma once
// The keyword setter protocol of every object that a station file defines. The reader hands an
// object one keyword line at a time (token and the rest of the line); nested blocks are routed
// to the innermost open child until that child's own "END" closes it.
#include <cstdint>

#include "base/garray.h"
#include "base/gstr.h"
#include "base/gyesNo.h"

class gbytePatternList;
class gtimeout;

// Answers of setAttribute and parseAttribute.
namespace setter {
constexpr int accepted = 0;   // keyword taken, the object stays open
constexpr int complete = 1;   // "END" taken and the object is complete: it closes
constexpr int unknown = 2;    // not this class's keyword: the base class is asked next
constexpr int badValue = 3;   // value refused (also "END" followed by text)
constexpr int givenTwice = 4; // the keyword was given before
constexpr int incomplete = 5; // "END" while something required is missing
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
// YES or NO, once: the flag must still be notGiven; a refused value leaves it so.
int parseYesNo(const gstr& value, gyesNo& flag);

// One non-empty item that ends the value (a name, a text).
bool parseOneItem(const gstr& value, gstr& item);

// The keywords that take one value, once. Each answers as a setter: 4 when the field was given
// already, 3 for a value it refuses (the field is then left as it was).
//
// An integer: the field still holds notGiven, and the number is at least lowest.
int parseIntegerOnce(const gstr& value, int32_t& field, int32_t notGiven, int32_t lowest);
// A text of one item, quoted or plain, which may be empty: an empty text is kept as empty, not
// as not given. literal doubles every "%", so that a text that puts a title in for "%" shows it
// as written.
int parseTextOnce(const gstr& value, gstr& field, bool literal = false);
// MASK of a bit collection: an unsigned integer, once (maskGiven still 0, then 1).
int parseMaskOnce(const gstr& value, uint32_t& mask, int32_t& maskGiven);
// A finite number: the field still holds notGiven.
int parseNumberOnce(const gstr& value, double& field, double notGiven);
// A time in seconds: the field is still forever (not given); with refuseZero a time of 0 is
// refused too.
int parseDelayOnce(const gstr& value, gtimeout& field, bool refuseZero = false);
// One pattern item, braces literal or counts as the keyword says.
int parsePatternOnce(const gstr& value, gbytePatternList& list, bool bracesLiteral = false);

// One or more unsigned integers, comma separated, that end the text: appended to list. False
// when the text is no such list; list is then as it was.
bool parseUnsignedList(const char* text, gvector<uint32_t>& list);

// The modes that the VALUES of every value log takes, numbered alike in each log.
namespace logValues {
constexpr int32_t notGiven = 0;
constexpr int32_t none = 1;
constexpr int32_t all = 2;
constexpr int32_t onState = 3;
constexpr int32_t offState = 4;
}
// VALUES of a value log, once: NONE, ALL, ON_STATE or OFF_STATE, alone, sets mode. Any other
// first word answers setter::unknown with the word and how its item was read (1: it ends the
// value; 2: more follows from next), for the log's own modes.
int parseLogValues(const gstr& value, int32_t& mode, int32_t& word, int& read, const char*& next);
