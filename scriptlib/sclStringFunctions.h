#pragma once
// Texts: the functions that cut and search them (sclStringFunctions.cpp), and the statements
// and functions that build them piece by piece and read them field by field
// (sclTextBuilding.cpp).
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

void functionLen(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLeft(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRight(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMid(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionPos(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRegexPos(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionRegexEnd(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDecodeRegex(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);

int32_t statementAppendStr(sclTask& task);
int32_t statementAppendCStr(sclTask& task);
int32_t statementAppendHex(sclTask& task);
int32_t statementAppendEnc(sclTask& task);
int32_t statementParseDec(sclTask& task);
int32_t statementSkipDec(sclTask& task);
int32_t statementParseRegex(sclTask& task);
int32_t statementSkipRegex(sclTask& task);
