#pragma once
// The integer values of a list that REPEAT_VALUE, LENGTH and FACTOR_VALUE refer to.
#include <cstdint>

#include "base/gstr.h"

class g2namedValue;
class g2replyRun;
class gmessageElementList;

// The list's named value of that name, entered (and counted as a reference) when new; null when
// the name already stands for a text.
g2namedValue* referIntegerValue(gmessageElementList& list, const gstr& name);

// The run's integer value of that name: false when the run has none (or a text).
bool integerValue(const g2replyRun& run, const gstr& name, int64_t& value);
