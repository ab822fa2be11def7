#include "stationobjects/gprogramDefinition.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gstationDatabase.h"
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
