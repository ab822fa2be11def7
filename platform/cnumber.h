#pragma once
// Numbers of station files, settings and the link are read and written in the "C"
// convention whatever the user's locale.
#include <cstddef>

double cStrtod(const char* text, char** end);
// snprintf in the "C" locale; returns what snprintf returns.
int cFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
