/*
 * Runs a called program on its caller's memory(), callNesting levels deeper than the caller, so
 * that chained calls add up in one nesting count.
 */
#include "script/sclChildTask.h"

#include "script/sclKeywordTable.h"

using enum sclCategory;

sclChildTask::sclChildTask(sclSource& program, const gptrArray<gargument>* arguments, sclTask& parent, g2device* driver)
    : sclTask(program, arguments, &parent.memory()), parent(parent)
{
    setDriver(driver);
    sclRunStateOf(*this, {}).nesting = sclRunStateOf(parent, {}).nesting + callNesting;
}

int sclChildTask::allows(sclCategory category) { return category == parentVariableCategory ? 1 : parent.allows(category); }
