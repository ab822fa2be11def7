#include "stationobjects/gprogramDefinition.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationDatabase.h"
#include "definition/gparseObject.h"
#include "screens/gprogramStart.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gdriver.h"

gdatabaseTableType* gprogramDefinition::getClass() const { return &programType; }

sclSource* gprogramDefinition::findLocalProgram(const gstr& programName)
{
    return programTable.findElement(programName);
}

sclSource* gdriverProgram::findLocalProgram(const gstr& programName)
{
    return owner ? owner->programs.findElement(programName) : nullptr;
}

int gprogramDefinition::setAttribute(int32_t token, const gstr& value)
{
    int result = sclSource::setAttribute(token, value);
    return result != setter::unknown ? result : gdefinitionObject::setAttribute(token, value);
}

void gprogramDefinition::setDefaults()
{
    sclSource::setDefaults();
    gdefinitionObject::setDefaults();
}

int gdriverProgram::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwINTERNAL)
        return parseBooleanKeyword(value, internal, kwYES, kwNO);
    int result = sclSource::setAttribute(token, value);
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
    if (internal == -1)
        internal = 0;
    sclSource::setDefaults();
    gparseObject::setDefaults();
    defined = 1;
}
