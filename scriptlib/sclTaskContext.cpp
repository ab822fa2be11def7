// What a program may know of the event that started it: the data it came with (BUFFER,
// BUFFER$), the objects that started it (TRIGGER$, TRIGGERDRV$, TRIGGERMSG$), the parameters
// of a remote request (RTSPRM$) and its own name (PRGNAME$); the station's parameters (PARAM,
// PARAM$, PARAM%) and who is signed on here (USR$, USRLVL, USRPRV%). The task kind answers, and
// its categories decide which of them a program may use.
#include "scriptlib/sclTaskContext.h"

#include "base/gnumFormat.h"
#include "definition/gsignOnState.h"
#include "registers/gstationParameter.h"
#include "registers/gstationParameterTable.h"
#include "script/sclArgumentList.h"
#include "script/sclSource.h"
#include "script/sclTask.h"

void functionBuffer(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t at = 0;
    arguments.values[0].getPositive(at);
    const gstr& buffer = task.getBuffer();
    if (static_cast<int64_t>(at) > buffer.length)
        result.setNumber(-1);
    else
        result.setNumber(buffer.at(static_cast<int32_t>(at) - 1));
}

void functionBufferText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    const gstr& buffer = task.getBuffer();
    result.setString(buffer.isNull() ? gstr("") : buffer);
}

void functionRtsParameter(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t index = 0;
    arguments.values[0].getPositive(index);
    gstr text = index <= 0x7FFFFFFFu ? task.getRtsParameter(static_cast<int32_t>(index) - 1) : gstr("");
    result.adoptString(text);
}

void functionProgramName(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    result.setString(task.program().getName());
}

void functionTrigger(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gstr name = task.getTriggerName();
    result.adoptString(name);
}

void functionTriggerDriver(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gstr name = task.getTriggerDriverName();
    result.adoptString(name);
}

void functionTriggerMessage(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gstr name = task.getTriggerMessageName();
    result.adoptString(name);
}

namespace {

// The station parameter's text of the name argument; 90 when no PARAMETER defines it.
gstr parameterText(sclArgumentList& arguments)
{
    gstationParameter* parameter = parameterTable.findElement(arguments.values[0].text);
    if (!parameter)
        sclTask::raiseAt(arguments.starts[0], sclError::unknownParameter);
    gstr text;
    parameter->getValue(text);
    return text.isNull() ? gstr("") : text;
}

}

void functionParameter(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gstr text = parameterText(arguments);
    static const gnumFormat decimal(10, '.', nullptr);
    const char* end = nullptr;
    double value = 0;
    if (decimal.parse(text.c_str(), end, value, true) != gnumFormat::valid)
        value = 0;
    result.setNumber(value);
}

void functionParameterText(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gstr text = parameterText(arguments);
    result.adoptString(text);
}

void functionParameterSwitch(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gstr text = parameterText(arguments);
    result.setBoolean(text.length == 2 && (text.data[0] | 0x20) == 'o' && (text.data[1] | 0x20) == 'n');
}

void functionUserName(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gsignOnState& record = localSecurityLevels();
    gstr name("");
    {
        gmutexLock hold(record.signOnLock);
        if (record.signedOnLevel > 0 && !record.userName.isNull())
            name = record.userName;
    }
    result.adoptString(name);
}

void functionUserLevel(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gsignOnState& record = localSecurityLevels();
    int32_t level = 0;
    {
        gmutexLock hold(record.signOnLock);
        level = record.userLevel.load() - 1;
    }
    result.setNumber(level > 0 ? level : 0);
}

void functionUserPrivilege(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t action = 0;
    arguments.values[0].getPositive(action);
    // The twelfth action has no level in the record: nothing is required for it.
    if (action > 12)
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    gsignOnState& record = localSecurityLevels();
    bool allowed = false;
    {
        gmutexLock hold(record.signOnLock);
        allowed = record.allows(static_cast<int32_t>(action) - 1);
    }
    result.setBoolean(allowed ? 1 : 0);
}
