#pragma once
// The statements that put text or a question before the user.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

int32_t statementPrint(sclTask& task);
int32_t statementInfo(sclTask& task);
int32_t statementErrMsg(sclTask& task);
int32_t statementPrompt(sclTask& task);
int32_t statementAsk(sclTask& task);
int32_t statementConfirm(sclTask& task);
int32_t statementInput(sclTask& task);
