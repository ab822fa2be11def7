/*
 * Runs a short program and turns the variables it leaves behind into plain C++ values. allows()
 * admits the buffer, the trigger name and the trigger parameters only when the constructor was
 * given them, and the two trigger lookups throw when their table is missing. The program's enabled
 * flag is shared by its runs: reportError() clears it and isStopRequested() reads it, so one
 * failure also stops runs on other threads. The result getters look variables up by name, so they
 * belong after the run.
 */
#include "script/sclProcessorTask.h"

#include <cmath>

#include "base/gexception.h"
#include "base/grequest.h"
#include "definition/gparameterDeclaration.h"
#include "script/sclErrorReport.h"
#include "script/sclKeywordTable.h"
#include "script/sclSource.h"
#include "script/sclArray.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

using enum sclCategory;

sclProcessorTask::sclProcessorTask(sclSource& program, const gstr& triggerName, const gstr& buffer,
                                   const gparameterDeclarationList* parameters,
                                   const g2driverParameterValueHashtable* parameterValues, const gptrArray<gargument>* arguments,
                                   g2device* driver)
    : sclTask(program, arguments), triggerName(triggerName), buffer(buffer), parameters(parameters),
      parameterValues(parameterValues)
{
    setDriver(driver);
}

int sclProcessorTask::allows(sclCategory category)
{
    switch (category) {
    case registerValueCategory:
    case driverObjectValueCategory: return 1;
    case bufferCategory: return buffer.isNull() ? 0 : 1;
    case triggerNameCategory: return triggerName.isNull() ? 0 : 1;
    case triggerParameterCategory: return parameterValues ? 1 : 0;
    // Relies on the order of the enum: everything from parentVariableCategory to
    // qlbusReplyCategory is refused unless a case above names it, so a category inserted in that
    // range is refused here.
    default: return category < parentVariableCategory || category > qlbusReplyCategory ? 1 : 0;
    }
}

int sclProcessorTask::isStopRequested(gtimeout timeout)
{
    (void)timeout;
    // Answers at once and never waits out the timeout.
    return !program().enabled.load() || isRequestQueueStopping() ? 1 : 0;
}

// The error may come from a program that this one called: the processor's own program is
// the one that is disabled, the report names where the error stands.
void sclProcessorTask::reportError(const sclError& error, sclSource& erring)
{
    if (program().enabled.exchange(0) == 1)
        postProgramErrorReport(erring, error);
}

gparameterDeclaration* sclProcessorTask::findTriggerParameter(const gstr& name)
{
    if (!parameters)
        throw gtextException("No parameters in sclProcessorTask::findTriggerParameter()");
    return parameters->findElement(name);
}

gtypedValue* sclProcessorTask::findTriggerParameterValue(const gstr& name)
{
    if (!parameterValues)
        throw gtextException("No parameter values in sclProcessorTask::findTriggerParameterValue()");
    return parameterValues->findValue(name);
}

int sclProcessorTask::getResultInteger(int32_t& out)
{
    sclVariable* v = findVariable("RESULT%", 7);
    return v ? v->getBoolean(out) : 0;
}

int sclProcessorTask::getResultUnsigned(uint32_t& out)
{
    sclVariable* v = findVariable("RESULT", 6);
    double x = 0;
    if (!v || !v->getNumber(x))
        return 0;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The test must precede the cast, which is undefined outside the range; 3.5 fails because
    // its ceiling is 4.
    if (!(x >= 0 && x <= 4294967295.0) || std::ceil(x) != x)
        return 0;
    out = static_cast<uint32_t>(x);
    return 1;
}

namespace {

uint8_t greaterLessByte(double g)
{
    // Rounded first, so a value that rounds to 0 gives 0 and not a sign.
    g = roundToValuePrecision(g);
    return g < 0 ? 255 : g > 0 ? 1 : 0;
}

// Element i of a one-dimensional array when the array covers it.
bool readElement(sclVariable* v, int32_t i, double& out)
{
    auto* array = dynamic_cast<sclArray*>(v);
    if (!array || array->dimensionCount != 1 || array->getType() != sclValue::numberKind)
        return false;
    // 64 bits keep the sum of bound and size from overflowing. An array with lower bound 1 and
    // size 4 covers 1 to 4, so element 0 is not found.
    int64_t first = array->lowerBounds[0];
    if (i < first || i >= first + array->sizes[0])
        return false;
    sclValue value;
    array->getValue({i}, value);
    return value.getNumber(out) != 0;
}

}

int sclProcessorTask::getResultValues(int32_t count, double* values, uint8_t* flags)
{
    sclVariable* result = findVariable("RESULT", 6);
    if (!result)
        return 0;
    sclVariable* greaterLess = findVariable("GLRESULT", 8);
    // A single value may also come from an array: when RESULT is not readable as a number, the
    // loop below tries its element 0.
    if (count == 1 && result->getNumber(values[0])) {
        double g = 0;
        flags[0] = greaterLess && greaterLess->getNumber(g) ? greaterLessByte(g) : 0;
        return 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!readElement(result, i, values[i]))
            return 0;
        double g = 0;
        // A missing GLRESULT element gives 0 and does not fail the call, unlike a missing RESULT
        // element.
        flags[i] = greaterLess && readElement(greaterLess, i, g) ? greaterLessByte(g) : 0;
    }
    return 1;
}

int sclProcessorTask::getResultString(gstr& out)
{
    sclVariable* v = findVariable("RESULT$", 7);
    return v ? v->getString(out) : 0;
}

int32_t sclProcessorTask::getMaskResult()
{
    sclVariable* v = findVariable("MASKRESULT%", 11);
    int32_t b = 0;
    return v && v->getBoolean(b) ? b : 0;
}
