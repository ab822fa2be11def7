/*
 * Script functions that compute a check value over the text in their first argument and leave it
 * in result, as a number or, for the Byte and Printable forms, as a one-character text.
 */
#pragma once
// Check values of device protocols over texts.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

void functionChksum(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// The second argument is the lane width in bits: 8, 16, 24 or 32.
void functionChksumHiLo(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionChksumLoHi(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// Keeps the low 8 bits of the sum, so 300 gives character 44.
void functionChksumByte(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLrcByte(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLrcHiLo(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLrcLoHi(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionPrintableChksum(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// The CRC functions take the text alone or with both initial and final values; two arguments raise
// an error.
void functionCrc16(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionCrcCcitt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionCrc32(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
