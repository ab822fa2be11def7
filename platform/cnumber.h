#pragma once
// Numbers of station files, settings and the link are read and written in the "C"
// convention whatever the user's locale.
#include <cstddef>
#include <string>

double cStrtod(const char* text, char** end);
// snprintf in the "C" locale; returns what snprintf returns.
int cFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A real number as "%g" writes it when that reads back as the same number, else with as many
// more digits as it takes (at most 17, which always reads back).
std::string cFormatReal(double value);
