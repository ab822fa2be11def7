#pragma once
// The categories of keywords that a task kind allows or refuses (sclTask::allows), named in
// each row of the keyword list. commonCategory lets every kind of task run the keyword: one that
// reaches files, the operator, drivers, registers or other programs has the category that guards
// them. The numbers are those the categories always had.
#include <cstdint>

enum class sclCategory : int32_t {
    commonCategory = 0,         // every task
    parentVariableCategory = 1, // SETPVAR, PVAR: the caller's variables
    registerValueCategory = 2,
    registerStatementCategory = 3,
    driverObjectValueCategory = 4,
    driverObjectStatementCategory = 5,
    userDialogueCategory = 6,
    driverStatusCategory = 7,
    fileCategory = 8,       // files, journal, connections
    programRunCategory = 9, // RUN, LAUNCH, CALLRMT, DELAY
    // What a call brings with it: the categories from here to qlbusReplyCategory.
    bufferCategory = 10,
    triggerNameCategory = 11,
    triggerDriverCategory = 12,
    triggerMessageCategory = 13,
    triggerParameterCategory = 14,
    remoteRequestCategory = 15,
    qlbusReplyCategory = 16,
};

// Whether the category is one of what a call brings with it (buffer, trigger, remote request,
// serial-bus reply): only the task kinds that have it allow it.
constexpr bool sclIsCallContextCategory(sclCategory category)
{
    return category >= sclCategory::bufferCategory && category <= sclCategory::qlbusReplyCategory;
}
