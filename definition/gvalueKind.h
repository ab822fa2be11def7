#pragma once
// The kind of a value that drivers carry: of a typed value, a declared parameter, a data object
// and the processors that feed it. The numbers are those of the station model and its records;
// convert explicitly only where they are read or written as bytes.
#include <cstdint>

enum class valueKind : int32_t { none = 0, bistate = 1, digital = 2, analog = 3, string = 4 };

// The kind that a type word (BISTATE, DIGITAL, ANALOG, STRING) names; none for another token.
valueKind valueKindOfKeyword(int32_t token);

// Whether the kind is one of the four that a value can have.
constexpr bool isValueKind(valueKind kind) { return kind >= valueKind::bistate && kind <= valueKind::string; }
