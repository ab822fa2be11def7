#include "script/sclChildTask.h"

sclChildTask::sclChildTask(sclSource& program, const gptrArray<gargument>* arguments, sclTask& parent)
    : sclTask(program, arguments), parent(parent)
{
    driver = parent.driver;
    nesting = parent.nesting + callNesting;
}

int sclChildTask::allows(int32_t category)
{
    return category == 1 ? 1 : parent.allows(category);
}
