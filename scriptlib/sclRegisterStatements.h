/*
 * Declares two families of entry points to the station's registers, told apart by their
 * signatures. A statement receives nothing but the running task, so whatever arguments it takes
 * have to come from there, and it hands back an int32_t. A function receives its arguments already
 * gathered in a list, returns nothing and delivers its value through result. The interpreter's
 * classes appear by reference alone, which keeps this header light for a file that only needs the
 * names.
 */
#pragma once
// The station's registers: the statements that change them (sclRegisterStatements.cpp) and the
// functions that read them (sclRegisterFunctions.cpp).
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

// Forward declarations are enough because the prototypes use these classes by reference; a source
// file that touches their members must include the full definitions itself.
class sclArgumentList;
class sclTask;
class sclValue;

// The statements share one signature, so a single function pointer type can hold any of them.
// Changing the parameters or the return type of one would break that.
int32_t statementClearAnalogMaximum(sclTask& task);
int32_t statementClearAnalogMinimum(sclTask& task);
int32_t statementSetAnalogMaximum(sclTask& task);
int32_t statementSetAnalogMinimum(sclTask& task);
int32_t statementSetAnalogValue(sclTask& task);
int32_t statementSetAnalogValueMark(sclTask& task);
int32_t statementSetAnalogValues(sclTask& task);
int32_t statementSetAnalogValuesMarks(sclTask& task);
// Because the signatures are identical, the compiler accepts a mask entry bound where its unmask
// or interrupt counterpart belongs; only the name tells them apart.
int32_t statementMask(sclTask& task);
int32_t statementUnmask(sclTask& task);
int32_t statementInterruptMask(sclTask& task);
int32_t statementInterruptUnmask(sclTask& task);
int32_t statementHide(sclTask& task);
int32_t statementUnhide(sclTask& task);
int32_t statementSetRegisterName(sclTask& task);
int32_t statementSetOnLogString(sclTask& task);
int32_t statementSetOffLogString(sclTask& task);
int32_t statementRevertRegisterName(sclTask& task);
int32_t statementRevertOnLogString(sclTask& task);
int32_t statementRevertOffLogString(sclTask& task);
int32_t statementSetBistateDelay(sclTask& task);
int32_t statementSetBistateValue(sclTask& task);
int32_t statementSetDigitalValue(sclTask& task);
int32_t statementSetStringValue(sclTask& task);
int32_t statementSetIndicatorRange(sclTask& task);
int32_t statementRevertIndicatorRange(sclTask& task);

// The functions share a signature too: result is filled in by the callee, and arguments is not
// const, so a callee may alter the list.
void functionAnalogMark(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionAnalogValue(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionAnalogHigh(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionAnalogLow(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionAnalogMaximum(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionAnalogMinimum(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionBistateDelay(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionBistateValue(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDigitalValue(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDigitalValueName(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionOnLogString(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionOffLogString(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRegisterError(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRegisterHidden(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRegisterMasked(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRegisterName(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRegisterState(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionStringValue(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
