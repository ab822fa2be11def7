#pragma once
// Programs run on another console, and the link server.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

int32_t statementCallRemote(sclTask& task);
int32_t statementRunRemote(sclTask& task);
int32_t statementStartNet(sclTask& task);
int32_t statementStopNet(sclTask& task);
void functionNetUp(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
