/*
 * Declares two families of handlers over the same device data. The functions receive arguments
 * that are already evaluated and answer through result, reading values without changing them. The
 * statements receive only the task, because they parse their own arguments from the program text,
 * and they change data by queueing a request and waiting for it. A script error in either family
 * leaves before anything is read or queued.
 */
#pragma once
// The data objects and parameters of a G2DEVICE driver, and those of the triggering message.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

// The definitions leave position unnamed and unused, since errors are placed at the start or end
// of the argument concerned.
void functionDriverObjectError(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverObjectMasked(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverObjectSwitch(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverObjectValue(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverObjectText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverObjectMark(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverObjectHigh(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverObjectLow(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverParameter(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverParameterText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverParameterSwitch(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTriggerParameter(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTriggerParameterText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTriggerParameterSwitch(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// The result is the stopped state when waiting for the queued request fails; otherwise it comes
// from the keyword that ended the statement.
int32_t statementMaskDriverObject(sclTask& task);
int32_t statementUnmaskDriverObject(sclTask& task);
int32_t statementSetDriverObjectValue(sclTask& task);
int32_t statementSetDriverObjectValueMark(sclTask& task);
int32_t statementSetDriverObjectValues(sclTask& task);
int32_t statementSetDriverObjectValuesMarks(sclTask& task);
