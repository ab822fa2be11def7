#pragma once
// What a program knows of the event that started it, of the station's parameters and of the user.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

void functionBuffer(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionBufferText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRtsParameter(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionProgramName(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTrigger(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTriggerDriver(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTriggerMessage(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionParameter(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionParameterText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionParameterSwitch(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionUserName(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionUserLevel(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionUserPrivilege(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
