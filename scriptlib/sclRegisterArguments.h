#pragma once
// What the register functions and statements read alike: the register named by an argument,
// of the kind the keyword needs, and the reading of values that treats a masked register or
// one in error as having none.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "script/sclTask.h"
#include "definition/sclValue.h"

class gregister;
class gregisterAnalogSupplement;
class gregisterBistateSupplement;
class gregisterDigitalSupplement;
class gregisterStringSupplement;

// The register of that name (exact case); script error 93 at position when there is none.
gregister& findRegisterArgument(const gstr& name, const char* position);
// The register's supplement of one kind; script error 103 at position for a register of
// another kind.
gregisterAnalogSupplement& analogRegisterArgument(const gstr& name, const char* position);
gregisterBistateSupplement& bistateRegisterArgument(const gstr& name, const char* position);
gregisterDigitalSupplement& digitalRegisterArgument(const gstr& name, const char* position);
gregisterStringSupplement& stringRegisterArgument(const gstr& name, const char* position);

// Neither masked nor in error: its values count.
bool hasRegisterValue(const gregister& reg);

// One argument of a statement, of one of the kinds (sclValue bits), with where it began and the
// token after it.
struct sclValueArgument {
    sclValue value;
    const char* start = nullptr;
    sclKeyword* end = nullptr;
};
sclValueArgument readValueArgument(sclTask& task, int32_t kinds, sclTask::argumentPlace place);
bool followedByComma(const sclValueArgument& argument);

// An index counted from 1 among count elements, made zero-based: script error 65 at the
// argument when it is no positive whole number, 29 when it passes the count.
int32_t elementIndexArgument(const sclValueArgument& argument, size_t count);

// A whole numeric array of one dimension (127 for another count of dimensions), read by its
// elements 1 to count; an element outside the array's bounds reads as 0.
struct sclArrayArgument {
    std::vector<double> elements;
    sclKeyword* end = nullptr;
};
sclArrayArgument readArrayArgument(sclTask& task, size_t count, sclTask::argumentPlace place);

// The greater/less mark of a script number: -1 below 0, +1 above, else 0, after rounding to
// the precision of script values (so that -1e-12 is no mark).
int8_t markOfNumber(double number);
