/*
 * Notes where a dialog argument starts and reads text arguments, turning a null text into an empty
 * one for callers.
 */
#include "scriptlib/sclDialogArguments.h"

const char* dialogArgumentStart(sclTask& task)
{
    task.skipBlanks();
    return task.argumentStart();
}

sclKeyword* readDialogText(sclTask& task, gstr& text, sclTask::argumentPlace where)
{
    sclValue value;
    sclKeyword* end = task.parseExpression(sclValue::stringKind, value, where);
    value.getString(text);
    if (text.isNull())
        text = "";
    return end;
}
