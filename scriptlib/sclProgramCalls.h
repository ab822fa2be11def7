#pragma once
// Running other programs, answering the one that asked for this one, and the caller's variables.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

int32_t statementCall(sclTask& task);
int32_t statementRtsSend(sclTask& task);
int32_t statementRtsError(sclTask& task);
int32_t statementQlbusReply(sclTask& task);
int32_t statementQlbusError(sclTask& task);
int32_t statementRun(sclTask& task);
int32_t statementDriverCall(sclTask& task);
int32_t statementDriverRun(sclTask& task);
int32_t statementDelay(sclTask& task);
int32_t statementLaunch(sclTask& task);
int32_t statementSetParameter(sclTask& task);

int32_t statementSetParentVariable(sclTask& task);
void pvarNumber(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void pvarString(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void pvarBoolean(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
