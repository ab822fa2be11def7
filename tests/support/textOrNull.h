#pragma once
// A string's bytes for a comparison in a test, with "(null)" for the null string, so that a
// test sees the difference between the null and the empty string that the console keeps.
#include <cstddef>
#include <string>

#include "base/gstr.h"

inline std::string textOrNull(const gstr& s) { return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : "(null)"; }
