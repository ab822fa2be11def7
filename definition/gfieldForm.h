#pragma once
// What a named field of a reply holds, a number or a text: the named values that value
// elements read and conditions test, and the driver's error codes. Its first reference fixes
// the form; every later one must agree.
#include <cstdint>

enum class fieldForm : int32_t { none = 0, number = 1, text = 2 };

// The form that NUMERICAL_VALUE or STRING_VALUE names; none for another token.
fieldForm fieldFormOfKeyword(int32_t token);
