#include "script/sclError.h"

namespace {

// Texts of errors up to 138 are strings 60000 + N; 141 to 146 follow at 60139; the texts of
// 139 and 140 came after them, and from 147 on the numbers and the strings agree again.
int stringIdOf(int32_t number)
{
    if (number >= 0 && number <= 138)
        return 60000 + number;
    if (number >= 141 && number <= 146)
        return 60139 + (number - 141);
    if (number == 139 || number == 140)
        return 60145 + (number - 139);
    if (number >= 147 && number < sclError::count)
        return 60000 + number;
    return -1;
}

}

gstr scriptErrorText(int32_t number)
{
    gstr text;
    int id = stringIdOf(number);
    if (id < 0)
        return gstr("");
    text.loadString(id);
    return text;
}

gstr scriptErrorMessage(const gstr& programName, int32_t number)
{
    gstr pattern;
    pattern.loadString(59027);
    gstr message("");
    message.appendFormat(pattern, programName, scriptErrorText(number));
    return message;
}

int32_t scriptErrorForMissingKind(int32_t kindBit)
{
    switch (kindBit) {
    case 1: return sclError::stringExpected;
    case 2: return sclError::numberExpected;
    case 4: return sclError::booleanExpected;
    case 8: return sclError::integerExpected;
    case 16: return sclError::unsignedIntegerExpected;
    case 32: return sclError::positiveIntegerExpected;
    case 64: return sclError::byteExpected;
    default: return sclError::illegalValue;
    }
}
