/*
 * Parses a script block that belongs to a value source and runs it to compute one value of an
 * object. Lines go to the script source first, then to the general parser. Once the run is over,
 * the object's value kind decides which form of result is asked of the task and which setter of
 * the sink receives it.
 */
#include "drivers/gprocessorProgram.h"

#include <vector>

#include "stationobjects/g2serialObject.h"
#include "drivers/gvalueProcessor.h"
#include "script/sclProcessorTask.h"
#include "stationobjects/gdriver.h"

int gprocessorProgram::setAttribute(int32_t token, const gstr& value)
{
    // Only the answer unknown goes on to gparseObject; a line refused here, as badValue for
    // example, stays refused.
    int result = sclSource::setAttribute(token, value, &openChild);
    return result != setter::unknown ? result : gparseObject::setAttribute(token, value);
}

void gprocessorProgram::setDefaults()
{
    sclSource::setDefaults();
    gparseObject::setDefaults();
}

sclSource* gprocessorProgram::findLocalProgram(const gstr& programName)
{
    return driver ? driver->programs.findElement(programName) : nullptr;
}

void gprocessorProgram::computeFor(gvalueSink& owner, const g2serialObject& object, g2serialObjectSourceData& holder,
                                   const g2driverParameterValueHashtable& parameters, const gstr& buffer)
{
    const gparameterDeclarationList* declarations = driver ? &driver->parameters : nullptr;
    sclProcessorTask task(*this, object.name, buffer, declarations, &parameters);
    task.run();
    switch (object.valueType) {
    case valueKind::bistate: {
        int32_t on = 0;
        // A non-zero result counts as on, so 5 or -1 is delivered as 1.
        if (task.getResultInteger(on))
            owner.setBistate(holder, parameters, on ? 1 : 0);
        break;
    }
    case valueKind::digital: {
        uint32_t n = 0;
        if (task.getResultUnsigned(n))
            owner.setDigital(holder, parameters, n);
        break;
    }
    case valueKind::analog: {
        int32_t count = object.elements > 0 ? object.elements : 1;
        std::vector<double> values(static_cast<size_t>(count));
        std::vector<uint8_t> flags(static_cast<size_t>(count));
        // Delivery is all or nothing: when the values cannot be had the sink is not called. An
        // object whose elements is 0 asks for one value.
        if (!task.getResultValues(count, values.data(), flags.data()))
            break;
        garray<double> delivered;
        garray<int8_t> states;
        for (int32_t i = 0; i < count; ++i) {
            delivered.append(values[static_cast<size_t>(i)]);
            states.append(static_cast<int8_t>(flags[static_cast<size_t>(i)]));
        }
        owner.setValueArrays(holder, parameters, delivered, states);
        break;
    }
    case valueKind::string: {
        gstr text;
        if (task.getResultString(text))
            owner.setString(holder, parameters, text);
        break;
    }
    default: break;
    }
}

int openProcessorProgram(const gstr& value, std::unique_ptr<gprocessorProgram>& program, gdriver* driver,
                         const g2serialObject* object, gparseObject*& openChild)
{
    if (value.length != 0)
        return setter::badValue;
    if (program)
        return setter::givenTwice;
    program = std::make_unique<gprocessorProgram>();
    program->driver = driver;
    if (object)
        program->name = object->name;
    // A borrowed pointer: the caller's unique_ptr keeps the block, and a second PROGRAM is refused
    // above, so the block is not replaced here.
    openChild = program.get();
    return setter::accepted;
}
