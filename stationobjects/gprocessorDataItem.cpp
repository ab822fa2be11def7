/*
 * Answers a data request with the text result of a script program, run to its end inside appendTo.
 */
#include "stationobjects/gprocessorDataItem.h"

#include "definition/gkeywordTokens.h"
#include "definition/gqlbusRequest.h"
#include "script/sclProcessorTask.h"

int gprocessorDataItem::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwPROGRAM || token == kwARGUMENT)
        return call.setAttribute(token, value);
    return gdataItem::setAttribute(token, value);
}

void gprocessorDataItem::setDefaults()
{
    call.setDefaults();
    gdataItem::setDefaults();
}

// Asks only that a program was named; whether its block was defined is tested at each request, in
// appendTo.
int gprocessorDataItem::isComplete() { return call.program && gdataItem::isComplete() ? 1 : 0; }

void gprocessorDataItem::appendTo(gqlbusRequest& request, gstr& answer)
{
    // A PROGRAM whose block never came has no text to run.
    if (!call.namesDefinedProgram())
        return;
    const gstr noBuffer;
    // The task lives on the stack and borrows noBuffer and the arguments, so they are declared
    // before it and outlive it.
    sclProcessorTask task(*call.program, request.name, noBuffer, nullptr, nullptr, &call.arguments);
    task.run();
    gstr result;
    if (task.getResultString(result) && !result.isNull() && result.isPrintable())
        answer.append(result);
}
