#pragma once
// Failed expectations show a journal entry kind as its number, the form of the journal's files.
#include <ostream>

#include "base/plogKind.h"

inline void PrintTo(plogKind kind, std::ostream* out) { *out << plogKindNumber(kind); }
