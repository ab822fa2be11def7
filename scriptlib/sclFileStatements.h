#pragma once
// Files a program opens under its own numbers, and journal entries.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

int32_t statementOpen(sclTask& task);
int32_t statementConnect(sclTask& task);
int32_t statementClose(sclTask& task);
int32_t statementPrintFile(sclTask& task);
int32_t statementInputFile(sclTask& task);
int32_t statementSetFilePosition(sclTask& task);
int32_t statementLimitFileLength(sclTask& task);
void functionFileLength(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionFilePosition(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
int32_t statementLog(sclTask& task);
int32_t statementLogRed(sclTask& task);
int32_t statementLogGreen(sclTask& task);
int32_t statementLogBlue(sclTask& task);
int32_t statementLogCyan(sclTask& task);
int32_t statementLogMagenta(sclTask& task);
int32_t statementLogYellow(sclTask& task);
int32_t statementFileLog(sclTask& task);
int32_t statementFileLogRed(sclTask& task);
int32_t statementFileLogGreen(sclTask& task);
int32_t statementFileLogBlue(sclTask& task);
int32_t statementFileLogCyan(sclTask& task);
int32_t statementFileLogMagenta(sclTask& task);
int32_t statementFileLogYellow(sclTask& task);
