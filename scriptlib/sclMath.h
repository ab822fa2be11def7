/*
 * Declares the script's numeric functions, which share one signature so that they can be called
 * alike. Operands come evaluated in arguments, and the answer goes into result, since the
 * functions return nothing. A failure leaves by a script error instead: an operand outside the
 * domain is reported at its own start in arguments, whereas an overflow or a division by zero is
 * reported at position. The task is not used by these functions.
 */
#pragma once
// The numeric functions.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

void functionAbs(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionSin(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionCos(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTan(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionExp(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLn(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLog10(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLog2(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionSqrt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRnd(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRndDown(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRndUp(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMod(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
