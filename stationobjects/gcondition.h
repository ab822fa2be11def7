#pragma once
// The CONDITION of a message element: a named value of the reply compared with a number, or
// searched with a pattern ("value, operator, operand").
#include <cstdint>

#include "base/gbytePattern.h"

class g2namedValue;
class g2serialTransaction;
class gmessageElementList;

class gcondition {
public:
    // Operator codes, in the order of their keywords "=", "<>", "<", ">", "<=", ">=", "IS",
    // "IS_NOT", "CONTAINS", "DOES_NOT_CONTAIN". 0 to 5 compare numbers, 6 to 9 search texts.
    static constexpr int32_t equal = 0;
    static constexpr int32_t notEqual = 1;
    static constexpr int32_t less = 2;
    static constexpr int32_t greater = 3;
    static constexpr int32_t lessOrEqual = 4;
    static constexpr int32_t greaterOrEqual = 5;
    static constexpr int32_t is = 6;
    static constexpr int32_t isNot = 7;
    static constexpr int32_t contains = 8;
    static constexpr int32_t doesNotContain = 9;

    g2namedValue* valueEntry = nullptr; // an entry of the list's named values; not owned
    int32_t op = 0;
    gbytePatternList pattern; // operators 6 to 9
    uint32_t constant = 0;    // operators 0 to 5

    // 0, 1 or 2 as item readers answer. The value name (not empty) may be one that an element
    // of the list defines later (it is cross-referenced); a name has one type, number or text,
    // and a condition that would give it the other fails. A failure changes nothing.
    int parse(const char* text, const char*& next, gmessageElementList& list);

    // 1 when the condition holds for the values read so far in the run; 0 when it does not or
    // when the run has no value of that name (whatever the operator).
    int evaluate(const g2serialTransaction& run);
};
