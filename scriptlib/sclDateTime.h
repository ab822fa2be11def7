/*
 * Makes, converts, takes apart and prints points in time for use in expressions. A time comes from
 * the clock or from six calendar fields, and can be moved between local and universal time. The
 * calendar functions each decode the time afresh through one shared check, then give a number, a
 * name from the user's locale or a text. The interval functions take a length of time instead and
 * refuse negative or infinite ones.
 */
#pragma once
// Date and time functions.
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

class sclArgumentList;
class sclTask;
class sclValue;

void functionTime(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionGmt(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionLocalTime(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
// Fields that make no valid date raise an error at the argument at fault; they are not carried
// over into the next month or day.
void functionMakeTime(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionYear(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMonth(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionDay(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionHours(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMinutes(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionSeconds(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionWeekday(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMonthName(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMonthAbbreviation(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionWeekdayName(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionWeekdayAbbreviation(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionTimeText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionIntervalHours(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionIntervalMinutes(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
