// What a program may know of the event that started it: the data it came with (BUFFER,
// BUFFER$), the objects that started it (TRIGGER$, TRIGGERDRV$, TRIGGERMSG$), the parameters
// of a remote request (RTSPRM$) and its own name (PRGNAME$). The task kind answers, and its
// categories decide which of them a program may use.
#include "script/sclArgumentList.h"
#include "script/sclSource.h"
#include "script/sclTask.h"

void sclTask::functionBuffer(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t at = 0;
    arguments.values[0].getPositive(at);
    const gstr& buffer = getBuffer();
    if (static_cast<int64_t>(at) > buffer.length)
        result.setNumber(-1);
    else
        result.setNumber(buffer.at(static_cast<int32_t>(at) - 1));
}

void sclTask::functionBufferText(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    const gstr& buffer = getBuffer();
    result.setString(buffer.isNull() ? gstr("") : buffer);
}

void sclTask::functionRtsParameter(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t index = 0;
    arguments.values[0].getPositive(index);
    gstr text = index <= 0x7FFFFFFFu ? getRtsParameter(static_cast<int32_t>(index) - 1) : gstr("");
    result.adoptString(text);
}

void sclTask::functionProgramName(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    result.setString(program.getName());
}

void sclTask::functionTrigger(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gstr name = getTriggerName();
    result.adoptString(name);
}

void sclTask::functionTriggerDriver(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gstr name = getTriggerDriverName();
    result.adoptString(name);
}

void sclTask::functionTriggerMessage(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)arguments;
    (void)position;
    gstr name = getTriggerMessageName();
    result.adoptString(name);
}
