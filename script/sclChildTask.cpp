#include "script/sclChildTask.h"

#include "script/sclKeywordTable.h"

sclChildTask::sclChildTask(sclSource& program, const gptrArray<gargument>* arguments, sclTask& parent, g2device* driver)
    : sclTask(program, arguments, &parent.memory()), parent(parent)
{
    setDriver(driver);
    sclRunStateOf(*this).nesting = sclRunStateOf(parent).nesting + callNesting;
}

int sclChildTask::allows(int32_t category) { return category == parentVariableCategory ? 1 : parent.allows(category); }
