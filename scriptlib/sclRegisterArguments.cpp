#include "scriptlib/sclRegisterArguments.h"

#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "script/sclTask.h"
#include "script/sclValue.h"

namespace {
template <class supplementType>
supplementType& ofKind(supplementType* supplement, const char* position)
{
    if (!supplement)
        sclTask::raiseAt(position, sclError::registerIsWrongType);
    return *supplement;
}
}

gregister& findRegisterArgument(const gstr& name, const char* position)
{
    gregister* reg = gregisterTable.findElement(name);
    if (!reg)
        sclTask::raiseAt(position, sclError::unknownRegister);
    return *reg;
}

// A register without a class would take the kind asked for: only one of that kind answers.
gregisterAnalogSupplement& analogRegisterArgument(const gstr& name, const char* position)
{
    gregister& reg = findRegisterArgument(name, position);
    return ofKind(reg.getClass() ? reg.getAnalogSupplement() : nullptr, position);
}

gregisterBistateSupplement& bistateRegisterArgument(const gstr& name, const char* position)
{
    gregister& reg = findRegisterArgument(name, position);
    return ofKind(reg.getClass() ? reg.getBistateSupplement() : nullptr, position);
}

gregisterDigitalSupplement& digitalRegisterArgument(const gstr& name, const char* position)
{
    gregister& reg = findRegisterArgument(name, position);
    return ofKind(reg.getClass() ? reg.getDigitalSupplement() : nullptr, position);
}

gregisterStringSupplement& stringRegisterArgument(const gstr& name, const char* position)
{
    gregister& reg = findRegisterArgument(name, position);
    return ofKind(reg.getClass() ? reg.getStringSupplement() : nullptr, position);
}

bool hasRegisterValue(const gregister& reg) { return !reg.isMasked() && !reg.error; }

int8_t markOfNumber(double number)
{
    const double rounded = roundToValuePrecision(number);
    return static_cast<int8_t>(rounded < 0 ? -1 : rounded > 0 ? 1 : 0);
}
