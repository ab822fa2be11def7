/*
 * Declares handlers that share one signature, so they can be bound to keywords in a uniform way.
 * Each one returns void and hands its answer back through result, with the calling task and the
 * already collected arguments passed in by reference. What they answer concerns the drivers and
 * the last exchange of the task that asks.
 */
#pragma once
// What a program can ask about the drivers and its last exchange with a device.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

// Forward declarations are enough here because the signatures use these classes only by reference.
// Code that defines a handler or builds its arguments must include the full script headers itself.
class sclArgumentList;
class sclTask;
class sclValue;

void functionDriverSuccess(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverTimeout(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverErrorReply(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverErrorText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverErrorNumber(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverData(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverNamedData(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverNamedErrorNumber(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverNamedErrorText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverEnabled(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDriverReady(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMessageEnabled(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionSuspended(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionCommandEnabled(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
