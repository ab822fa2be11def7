/*
 * Reads one named program argument: the name itself fixes the kind its value is parsed as, and the
 * returned keyword tells the caller whether another pair follows.
 */
#include "scriptlib/sclProgramArguments.h"

#include "script/sclError.h"

sclKeyword* readArgumentValue(sclTask& task, sclValue& nameValue, const char* nameStart, gargumentList& list)
{
    gstr name;
    nameValue.getString(name);
    int kind = sclNameType(name);
    if (kind == sclValue::noKind)
        sclTask::raiseAt(nameStart, sclError::illegalValue);
    sclValue value;
    sclKeyword* end = task.parseExpression(kind, value, sclTask::argumentPlace::either);
    if (!list.addArgument(name, value))
        sclTask::raiseAt(nameStart, sclError::duplicateProgramArgument);
    return end;
}
