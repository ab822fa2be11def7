#pragma once
// What the driver statements and functions read alike: names of ports and devices, and the
// values of a G2DEVICE command's parameters, each error at the argument that caused it.
#include <cstdint>

#include "base/gstr.h"
#include "script/sclTask.h"

class g2device;
class g2deviceCommand;
class g2driverParameterValueHashtable;
class gtypedValue;
class jserialPort;

struct sclNameArgument {
    gstr text;
    const char* start = nullptr; // where the argument began
    sclKeyword* end = nullptr;   // the token after it
};

// A string argument.
sclNameArgument readNameArgument(sclTask& task, sclTask::argumentPlace place);
// The port of that name; script error 92 at the argument when there is none.
jserialPort& findPortArgument(sclTask& task, const sclNameArgument& name);

// How the parameters of a command are walked: SENDCMD needs a value for every declared
// parameter; ENABLECMD, DISABLECMD and CMDENABLED% leave out the internal ones, and the two
// statements let trailing ones stay absent.
enum class parameterWalk { sending, enabling };

struct sclCommandParameters {
    g2deviceCommand* command = nullptr;
    sclKeyword* end = nullptr; // the token after the last argument
};

// The command's name (script error 86 when the device has no such command) and one value per
// parameter, each by its declared type, into values: 76 when SENDCMD gives fewer, 79 when a
// comma follows the last, 29 for a DIGITAL value that is neither a whole number in range nor
// one of the parameter's value names.
sclCommandParameters parseCommandParameters(sclTask& task, g2device& device, g2driverParameterValueHashtable& values,
                                            parameterWalk walk);

// The value of one argument for a parameter, named like it: 0 when taken, else the script
// error (5, 29, 60 or 71) that the argument deserves.
int32_t convertParameterValue(const gparameterDeclaration& declaration, const sclValue& value, gtypedValue& out);

// The declarations in the order of the walk: the first, and the one after.
const gparameterDeclaration* firstWalked(const g2deviceCommand& command, parameterWalk walk);
const gparameterDeclaration* nextWalked(const gparameterDeclaration& at, parameterWalk walk);
