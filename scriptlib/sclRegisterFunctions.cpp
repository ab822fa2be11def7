// What a program reads of the station's registers: values, marks, limits, delays, masks, names
// and log texts, read on the task's own thread without a request. Two readings in one
// expression may see values of different moments. A masked register, or one in error, has no
// value: the value functions give 0, FALSE or the empty text for it.
#include "scriptlib/sclRegisterStatements.h"

#include <vector>

#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"
#include "scriptlib/sclRegisterArguments.h"

namespace {

// Relies on the argument list holding a first value that is a text; nothing here checks the number
// or kind of arguments.
gstr nameArgument(sclArgumentList& arguments)
{
    gstr name("");
    arguments.values[0].copyString(name);
    return name;
}

gregister& anyRegister(sclArgumentList& arguments) { return findRegisterArgument(nameArgument(arguments), arguments.starts[0]); }

gregisterAnalogSupplement& analogRegister(sclArgumentList& arguments)
{
    return analogRegisterArgument(nameArgument(arguments), arguments.starts[0]);
}

struct analogReading {
    std::vector<double> values;
    std::vector<int8_t> marks;
};

// Values and marks come from one copyValues call. Callers take both the count for the index check
// and the element itself from this copy, so a change in the register between the two steps cannot
// move the index out of range.
analogReading readValues(gregisterAnalogSupplement& analog)
{
    analogReading r;
    analog.copyValues(r.values, r.marks);
    return r;
}

// ANAVAL and ANAGL: the zero-based index of the optional second argument (counted from 1),
// else the newest; a third argument is one too many.
size_t valueIndex(sclArgumentList& arguments, size_t count)
{
    // The error is placed at the end of the second argument, where the surplus one begins to
    // follow.
    if (arguments.values.size() > 2)
        sclTask::raiseAt(arguments.ends[1], sclError::tooManyParameters);
    // For an empty reading this wraps to the largest size_t. The callers compare the index with
    // the size of the vector before using it, and so answer 0.
    if (arguments.values.size() < 2)
        return count - 1;
    uint32_t index = 0;
    if (!arguments.values[1].getPositive(index))
        sclTask::raiseAt(arguments.starts[1], sclError::positiveIntegerExpected);
    // With 4 values, no second argument gives index 3, a 1 gives 0, a 4 gives 3, and a 5 raises
    // illegalValue.
    if (index > count)
        sclTask::raiseAt(arguments.starts[1], sclError::illegalValue);
    return index - 1;
}

// ANAHIGH and ANALOW: the first of the highest (lowest) values, from position 0.
template <class better>
size_t extremePosition(const std::vector<double>& values, better isBetter)
{
    // The strict comparisons passed in keep the earlier of equal values: for 2, 5, 5 the highest
    // is at position 1. That position counts from 0, while valueIndex counts from 1, so the same
    // element is read back with index 2. An empty vector gives 0.
    size_t held = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (isBetter(values[i], values[held]))
            held = i;
    return held;
}

void analogExtreme(sclValue& result, sclArgumentList& arguments, bool highest)
{
    gregisterAnalogSupplement& analog = analogRegister(arguments);
    // Without a value the answer is 0, which is also the position of the first element; a script
    // that must tell them apart has to ask for the mask or error as well.
    if (!hasRegisterValue(analog.owner)) {
        result.setNumber(0);
        return;
    }
    analogReading r = readValues(analog);
    size_t at = highest ? extremePosition(r.values, [](double a, double b) { return a > b; })
                        : extremePosition(r.values, [](double a, double b) { return a < b; });
    result.setNumber(static_cast<double>(at));
}

// A which of 1 picks the on text and 0 the off text. The kind that getOnOffLogString also fills in
// is dropped, and a null text is turned into an empty one, so that adoptString is handed a real
// string in every case.
void logString(sclValue& result, sclArgumentList& arguments, int32_t which)
{
    gregister& reg = anyRegister(arguments);
    gstr text("");
    if (hasRegisterValue(reg)) {
        plogKind kind = plogKind::ordinary;
        reg.getOnOffLogString(text, kind, which);
        if (text.isNull())
            text = gstr("");
    }
    result.adoptString(text);
}

} // namespace

void functionAnalogMark(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gregisterAnalogSupplement& analog = analogRegister(arguments);
    analogReading r = readValues(analog);
    // The index is checked before the mask is looked at, so a bad index raises an error even for a
    // masked register. The size test on marks below covers both an empty reading and a list of
    // marks shorter than the values.
    size_t index = valueIndex(arguments, r.values.size());
    result.setNumber(hasRegisterValue(analog.owner) && index < r.marks.size() ? r.marks[index] : 0);
}

void functionAnalogValue(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gregisterAnalogSupplement& analog = analogRegister(arguments);
    analogReading r = readValues(analog);
    size_t index = valueIndex(arguments, r.values.size());
    result.setNumber(hasRegisterValue(analog.owner) && index < r.values.size() ? r.values[index] : 0);
}

void functionAnalogHigh(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    analogExtreme(result, arguments, true);
}

void functionAnalogLow(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    analogExtreme(result, arguments, false);
}

void functionAnalogMaximum(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    // The limit is answered without asking hasRegisterValue, so a masked register, or one in
    // error, still gives it. The same holds for the minimum below.
    result.setNumber(analogRegister(arguments).highLimit);
}

void functionAnalogMinimum(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    result.setNumber(analogRegister(arguments).lowLimit);
}

void functionBistateDelay(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gregisterBistateSupplement& bistate = bistateRegisterArgument(nameArgument(arguments), arguments.starts[0]);
    // The delay is held in milliseconds and given to scripts in seconds: 1500 becomes 1.5.
    // statementSetBistateDelay converts the other way.
    result.setNumber(bistate.getEffectiveDelay() * 0.001);
}

void functionBistateValue(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    // The supplement is fetched for its check of the register's kind; the state itself is read
    // from the owning register.
    gregister& reg = bistateRegisterArgument(nameArgument(arguments), arguments.starts[0]).owner;
    result.setBoolean(hasRegisterValue(reg) && reg.state ? 1 : 0);
}

void functionDigitalValue(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gregisterDigitalSupplement& digital = digitalRegisterArgument(nameArgument(arguments), arguments.starts[0]);
    // The value is loaded once and widened to double, the form script numbers take.
    result.setNumber(hasRegisterValue(digital.owner) ? static_cast<double>(digital.value.load()) : 0);
}

void functionDigitalValueName(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gregisterDigitalSupplement& digital = digitalRegisterArgument(nameArgument(arguments), arguments.starts[0]);
    gstr name;
    if (hasRegisterValue(digital.owner))
        name = digital.getValueName(digital.value.load());
    // The name is still null here when the register is masked or in error, and may be when the
    // value has no name; both give the empty text.
    if (name.isNull())
        name = gstr("");
    result.adoptString(name);
}

void functionOnLogString(sclTask&, sclValue& result, sclArgumentList& arguments, const char*) { logString(result, arguments, 1); }

void functionOffLogString(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    logString(result, arguments, 0);
}

void functionRegisterError(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gregister& reg = anyRegister(arguments);
    // The mask wins: a masked register in error answers FALSE, so a script needs the masked
    // function too before it takes FALSE to mean a working register.
    result.setBoolean(reg.error && !reg.isMasked() ? 1 : 0);
}

void functionRegisterHidden(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    result.setBoolean(isYes(anyRegister(arguments).hidden) ? 1 : 0);
}

void functionRegisterMasked(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    result.setBoolean(anyRegister(arguments).isMasked() ? 1 : 0);
}

void functionRegisterName(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gstr name = anyRegister(arguments).getDisplayName();
    result.adoptString(name);
}

void functionRegisterState(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    // Takes a register of whatever kind and leaves the answer to isActive; unlike
    // functionBistateValue, no hasRegisterValue test is made here.
    result.setBoolean(anyRegister(arguments).isActive() ? 1 : 0);
}

void functionStringValue(sclTask&, sclValue& result, sclArgumentList& arguments, const char*)
{
    gregisterStringSupplement& text = stringRegisterArgument(nameArgument(arguments), arguments.starts[0]);
    gstr value("");
    if (hasRegisterValue(text.owner)) {
        value = text.getText();
        // A null text becomes an empty one before it is adopted, as in the other text functions.
        if (value.isNull())
            value = gstr("");
    }
    result.adoptString(value);
}
