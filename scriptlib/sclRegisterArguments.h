#pragma once
// What the register functions and statements read alike: the register named by an argument,
// of the kind the keyword needs, and the reading of values that treats a masked register or
// one in error as having none.
#include <cstdint>

#include "base/gstr.h"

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

// The greater/less mark of a script number: -1 below 0, +1 above, else 0, after rounding to
// the precision of script values (so that -1e-12 is no mark).
int8_t markOfNumber(double number);
