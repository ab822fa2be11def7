#include "stationobjects/gprogramDefinition.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gprogramStart.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gprogramTable.h"
#include "stationobjects/gscheduleEntry.h"

gdatabaseTableType* gprogramDefinition::getClass() const { return &programType; }

sclSource* gprogramDefinition::findLocalProgram(const gstr& programName)
{
    return programTable.findElement(programName);
}

sclSource* gdriverProgram::findLocalProgram(const gstr& programName)
{
    return owner ? owner->programs.findElement(programName) : nullptr;
}

void gprogramTimer::fire()
{
    program.start();
}

gprogramDefinition::~gprogramDefinition()
{
    while (gscheduleEntry* entry = schedules) {
        schedules = entry->next;
        delete entry;
    }
}

int gprogramDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwEXEC_AT_STARTUP: return parseYesNo(value, execAtStartup);
    case kwSHOW_ALWAYS: return parseYesNo(value, showAlways);
    case kwINTERVAL: {
        if (intervalTimer.interval != gintervalTimer::noInterval)
            return setter::givenTwice;
        gtimeout every;
        if (every.parse(value.c_str()) != 1 || every.milliseconds == 0 || every.milliseconds > INT32_MAX)
            return setter::badValue;
        intervalTimer.interval = static_cast<int32_t>(every.milliseconds);
        return setter::accepted;
    }
    case kwSCHEDULE: {
        if (value.length != 0)
            return setter::badValue;
        auto* entry = new gscheduleEntry(*this);
        entry->next = schedules;
        schedules = entry;
        openChild = entry;
        return setter::accepted;
    }
    default: break;
    }
    int result = sclSource::setAttribute(token, value, &openChild);
    return result != setter::unknown ? result : gdefinitionObject::setAttribute(token, value);
}

void gprogramDefinition::setDefaults()
{
    settleYesNo(execAtStartup, gyesNo::no);
    sclSource::setDefaults();
    gdefinitionObject::setDefaults();
}

int gdriverProgram::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwINTERNAL)
        return parseYesNo(value, internal);
    int result = sclSource::setAttribute(token, value, &openChild);
    return result != setter::unknown ? result : gparseObject::setAttribute(token, value);
}

void gprogramDefinition::start()
{
    gargumentList call;
    call.program = this;
    startProgramTask(call, 0);
}

void gdriverProgram::setDefaults()
{
    settleYesNo(internal, gyesNo::no);
    sclSource::setDefaults();
    gparseObject::setDefaults();
    defined = 1;
}
