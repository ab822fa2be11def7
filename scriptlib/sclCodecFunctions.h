#pragma once
// The program's own decoders and encoders, reached from expressions.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

void functionDecode(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDecodeText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDecodeBoolean(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionEncode(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
