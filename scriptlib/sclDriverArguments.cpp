/*
 * Reads names and command parameters from a script and converts them to the types that the command
 * declares. parseCommandParameters finds the command on the device, walks its declarations with
 * firstWalked and nextWalked, and stores each converted value in the caller's table.
 * convertParameterValue returns an error code instead of raising it, so that each caller can
 * report it at the argument concerned.
 */
#include "scriptlib/sclDriverArguments.h"

#include <cmath>

#include "stationobjects/g2command.h"
#include "definition/gparameterDeclaration.h"
#include "drivers/jserialPort.h"
#include "script/sclTokens.h"
#include "definition/gtypedValue.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

sclNameArgument readNameArgument(sclTask& task, sclTask::argumentPlace place)
{
    sclNameArgument name;
    // Blanks are skipped first so that start points at the argument itself.
    task.skipBlanks();
    name.start = task.argumentStart();
    sclValue value;
    name.end = task.parseExpression(sclValue::stringKind, value, place);
    value.getString(name.text);
    return name;
}

jserialPort& findPortArgument(sclTask& task, const sclNameArgument& name)
{
    jserialPort* port = task.findPort(name.text);
    if (!port)
        sclTask::raiseAt(name.start, sclError::unknownSerialPort);
    return *port;
}

const gparameterDeclaration* firstWalked(const g2deviceCommand& command, parameterWalk walk)
{
    const gparameterDeclaration* d = command.definition ? command.definition->parameters.first : nullptr;
    // Only the head needs this test: nextDeclaration() can step on from a declaration but cannot
    // judge the first one.
    if (d && walk == parameterWalk::enabling && d->flag == 1)
        d = d->nextDeclaration();
    return d;
}

const gparameterDeclaration* nextWalked(const gparameterDeclaration& at, parameterWalk walk)
{
    return walk == parameterWalk::enabling ? at.nextDeclaration() : at.nextInList;
}

int32_t convertParameterValue(const gparameterDeclaration& declaration, const sclValue& value, gtypedValue& out)
{
    // out is reset to the declared type and name before anything is checked, so after an error it
    // holds no converted value.
    out = gtypedValue(declaration.type);
    out.name = declaration.name;
    switch (declaration.type) {
    case valueKind::bistate: {
        int32_t truth = 0;
        if (!value.getBoolean(truth))
            return sclError::booleanExpected;
        // Whatever non-zero number stands for true, it is stored as 1.
        out.integer = truth ? 1 : 0;
        return 0;
    }
    case valueKind::digital: {
        // A text is looked up among the parameter's value names; an unknown name is an error, with
        // no attempt to read it as a number.
        if (value.kindOf() == sclValue::stringKind) {
            uint32_t n = 0;
            if (!declaration.findValue(value.text, n))
                return sclError::illegalValue;
            out.integer = n;
            return 0;
        }
        double x = 0;
        if (!value.getNumber(x))
            return sclError::illegalValue;
        // Rounds to the nearest whole number, halves upwards: 2.5 gives 3 and -0.5 gives 0, but
        // -0.6 gives -1 and is refused. The negated range test also refuses NaN, which fails every
        // comparison, and so keeps the cast below defined.
        const double rounded = std::floor(x + 0.5);
        if (!(rounded >= 0 && rounded <= 4294967295.0))
            return sclError::illegalValue;
        out.integer = static_cast<uint32_t>(rounded);
        return 0;
    }
    case valueKind::analog:
        if (!value.getNumber(out.real))
            return sclError::numberExpected;
        return 0;
    case valueKind::string:
        if (value.kindOf() != sclValue::stringKind)
            return sclError::stringExpected;
        out.text = value.text;
        return 0;
    default: return sclError::illegalValue;
    }
}

namespace {
// Kinds the parser lets through for a parameter. DIGITAL takes strings as well as numbers, because
// its values can be given by name.
int32_t maskFor(valueKind type)
{
    switch (type) {
    case valueKind::bistate: return sclValue::booleanKind;
    case valueKind::digital: return sclValue::stringKind | sclValue::numberKind;
    case valueKind::analog: return sclValue::numberKind;
    default: return sclValue::stringKind;
    }
}
}

sclCommandParameters parseCommandParameters(sclTask& task, g2device& device, g2driverParameterValueHashtable& values,
                                            parameterWalk walk)
{
    sclNameArgument name = readNameArgument(task, sclTask::argumentPlace::either);
    sclCommandParameters parsed;
    parsed.command = device.commands.findElement(name.text);
    if (!parsed.command || !parsed.command->definition)
        sclTask::raiseAt(name.start, sclError::unknownDeviceCommand);
    parsed.end = name.end;
    for (const gparameterDeclaration* d = firstWalked(*parsed.command, walk); d; d = nextWalked(*d, walk)) {
        // With two parameters and one value, the enabling walk returns with the second absent from
        // values, while the sending walk raises tooFewArguments.
        if (parsed.end != &sclTokens().comma) {
            if (walk == parameterWalk::enabling)
                return parsed;
            task.raise(sclError::tooFewArguments);
        }
        task.skipBlanks();
        const char* start = task.argumentStart();
        sclValue value;
        parsed.end = task.parseExpression(maskFor(d->type), value, sclTask::argumentPlace::either);
        gtypedValue typed;
        if (int32_t error = convertParameterValue(*d, value, typed))
            sclTask::raiseAt(start, error);
        values.setValue(typed);
    }
    // Every declaration has its value by now, so a comma announces one argument too many.
    if (parsed.end == &sclTokens().comma)
        task.raise(sclError::tooManyArguments);
    return parsed;
}
