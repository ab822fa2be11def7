/*
 * Turns the arguments of register keywords into checked objects: a register or its supplement
 * found by name, a parsed value with the places an error can point at, a zero-based index, or the
 * numbers of an array. Lookups and checks hand back no failure; they raise a script error at the
 * position given, so callers use the result without testing it. The supplement lookups share one
 * template built on the plain name lookup.
 */
#include "scriptlib/sclRegisterArguments.h"

#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "definition/sclValue.h"

gregister& findRegisterArgument(const gstr& name, const char* position)
{
    gregister* reg = gregisterTable.findElement(name);
    if (!reg)
        sclTask::raiseAt(position, sclError::unknownRegister);
    return *reg;
}

namespace {
// A register without a class would take the kind asked for: only one of that kind answers.
template <class supplementType>
supplementType& supplementArgument(const gstr& name, const char* position, supplementType* (gregister::*supplementOf)())
{
    gregister& reg = findRegisterArgument(name, position);
    // The class is tested before the getter is called, so a register without one ends in the same
    // error as a register whose getter answers null.
    supplementType* supplement = reg.getClass() ? (reg.*supplementOf)() : nullptr;
    if (!supplement)
        sclTask::raiseAt(position, sclError::registerIsWrongType);
    return *supplement;
}
}

gregisterAnalogSupplement& analogRegisterArgument(const gstr& name, const char* position)
{
    return supplementArgument(name, position, &gregister::getAnalogSupplement);
}

gregisterBistateSupplement& bistateRegisterArgument(const gstr& name, const char* position)
{
    return supplementArgument(name, position, &gregister::getBistateSupplement);
}

gregisterDigitalSupplement& digitalRegisterArgument(const gstr& name, const char* position)
{
    return supplementArgument(name, position, &gregister::getDigitalSupplement);
}

gregisterStringSupplement& stringRegisterArgument(const gstr& name, const char* position)
{
    return supplementArgument(name, position, &gregister::getStringSupplement);
}

bool hasRegisterValue(const gregister& reg) { return !reg.isMasked() && !reg.error; }

int8_t markOfNumber(double number)
{
    const double rounded = roundToValuePrecision(number);
    return static_cast<int8_t>(rounded < 0 ? -1 : rounded > 0 ? 1 : 0);
}

sclValueArgument readValueArgument(sclTask& task, int32_t kinds, sclTask::argumentPlace place)
{
    sclValueArgument a;
    task.skipBlanks();
    // Blanks are skipped first, so that start marks the argument itself and a later error points
    // there.
    a.start = task.argumentStart();
    a.end = task.parseExpression(kinds, a.value, place);
    return a;
}

bool followedByComma(const sclValueArgument& argument) { return argument.end == &sclTokens().comma; }

int32_t elementIndexArgument(const sclValueArgument& argument, size_t count)
{
    uint32_t index = 0;
    if (!argument.value.getPositive(index))
        sclTask::raiseAt(argument.start, sclError::positiveIntegerExpected);
    // With count 3, the indexes 1 to 3 become 0 to 2 and 4 raises; with count 0 no index passes.
    // Zero must already be refused by getPositive, or the subtraction below would wrap.
    if (index > count)
        sclTask::raiseAt(argument.start, sclError::illegalValue);
    return static_cast<int32_t>(index - 1);
}

sclArrayArgument readArrayArgument(sclTask& task, size_t count, sclTask::argumentPlace place)
{
    task.skipBlanks();
    const char* start = task.argumentStart();
    sclVariableReference reference;
    sclArrayArgument a;
    a.end = task.parseVariableReference(sclValue::numberKind, reference, place, true);
    if (reference.variable->isArray() != 1)
        sclTask::raiseAt(start, sclError::arrayHasWrongNumberOfDimensions);
    a.elements.reserve(count);
    std::vector<int32_t> index(1);
    sclValue element;
    for (size_t i = 1; i <= count; ++i) {
        index[0] = static_cast<int32_t>(i);
        reference.variable->getValue(index, element);
        // The result has exactly count entries, script element 1 at elements[0]. What a longer
        // array holds beyond count is not read.
        a.elements.push_back(element.kindOf() == sclValue::numberKind ? element.number : 0);
    }
    return a;
}
