/*
 * Links a program to a reply field and runs it on the field's bytes. setAttribute fills call while
 * the station file is read; runProgram later runs the task to its end and only then passes it to
 * applyProcessorResult.
 */
#include "script/gprogramField.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "script/sclProcessorTask.h"

int gprogramField::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwPROGRAM)
        return gmessageField::setAttribute(token, value);
    if (call.program)
        return setter::givenTwice;
    gstr programName;
    if (!programName.interpret(value.c_str()))
        return setter::badValue;
    if (programName.isEmpty()) {
        setOpenChild(call);
        return setter::accepted;
    }
    call.linkProgram(programName);
    return setter::accepted;
}

void gprogramField::runProgram(const char* bytes, int32_t length)
{
    if (!call.namesDefinedProgram())
        return;
    const gstr buffer(bytes, length);
    // The task lives only within this call, so applyProcessorResult must take what it needs before
    // returning.
    sclProcessorTask task(*call.program, getTriggerName(), buffer, nullptr, nullptr, &call.arguments);
    task.run();
    applyProcessorResult(task);
}
