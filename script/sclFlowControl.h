#pragma once
// The flow-control statements: IF, WHILE, REPEAT, FOR, GOTO, GOSUB, RETURN, ON, END. They move
// the read position and keep the control records of the run: they are the interpreter's own,
// not the script library's. Each is bound to its keyword with the library's statements, in
// scriptlib/sclKeywordBindings.cpp; statements answer the next interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

int32_t statementIf(sclTask& task);
int32_t statementElseIf(sclTask& task);
int32_t statementElse(sclTask& task);
int32_t statementEndIf(sclTask& task);
int32_t statementWhile(sclTask& task);
int32_t statementEndDo(sclTask& task);
int32_t statementRepeat(sclTask& task);
int32_t statementUntil(sclTask& task);
int32_t statementFor(sclTask& task);
int32_t statementNext(sclTask& task);
int32_t statementGoto(sclTask& task);
int32_t statementGosub(sclTask& task);
int32_t statementReturn(sclTask& task);
int32_t statementOn(sclTask& task);
int32_t statementEnd(sclTask& task);
