#pragma once
// Helpers of the message elements: the integer values of a list that REPEAT_VALUE, LENGTH and
// FACTOR_VALUE refer to, and numbers read from a reply.
#include <cstdint>

#include "base/gstr.h"

class g2namedValue;
class g2replyRun;
class gmessageElementList;
class gnumberEncoding;

// The list's named value of that name, entered (and counted as a reference) when new; null when
// the name already stands for a text.
g2namedValue* referIntegerValue(gmessageElementList& list, const gstr& name);

// A line "name" or "name, adjustment" that refers to an integer value of the list (list may be
// null: the element belongs to none). Answers a setter code; on acceptance entry and adjustment
// are set, on refusal they are untouched and the list gains no name.
int parseIntegerValueReference(gmessageElementList* list, const gstr& value, g2namedValue*& entry, int32_t& adjustment);

// The run's integer value of that name: false when the run has none (or a text).
bool integerValue(const g2replyRun& run, const gstr& name, int64_t& value);

// A number of the reply read with an encoding, from at most the bytes an int32 count can say.
int decodeReplyNumber(const gnumberEncoding& encoding, const char*& cursor, int64_t available, uint32_t& value);
