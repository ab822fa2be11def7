/*
 * Turns texts and byte strings into numbers, and numbers back into texts and byte strings, for use
 * in expressions. Each function finds its operands already evaluated in arguments and leaves its
 * answer in result; an operand that is refused raises a script error at the place where that
 * operand starts. The functions keep nothing between calls, so they may be used in any order. The
 * reading forms differ mainly in base, byte order and sign, the writing forms in digits and byte
 * order.
 */
#pragma once
// Conversions between numbers, texts and the byte strings of device messages.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

void functionAscii(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// A first byte of 200 gives -56 here; an empty text gives 0, as in functionAscii.
void functionSignedAscii(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionIval(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionHexVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionBinVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionOctVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionHiLoVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLoHiVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionSignedHiLoVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionSignedLoHiVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionBcdVal(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionEscapes(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionHexDump(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionStr(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionIstr(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// With width 3 and 2 decimals the field is 3 + 2 + 1 = 6 characters, so 1234.5 becomes "234.50"
// and -1234.5 becomes "-234.50".
void functionFmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionChr(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionBinFmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionOctFmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// The digit count is exact: 300 is 12C, so two digits give "2C" and four give "012C". A minus sign
// is added in front of the counted digits.
void functionHexFmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionHexFmtLower(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionBcdFmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionHiLoFmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLoHiFmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
