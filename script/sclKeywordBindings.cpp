#include "script/sclKeywordTable.h"

#include "script/sclTask.h"

// Each statement and function that is built gives its callback here.

const std::vector<sclStatementBinding>& sclStatementBindings()
{
    static const std::vector<sclStatementBinding> bindings = {
        {"SETPVAR", &sclTask::setParentVariable},
    };
    return bindings;
}

const std::vector<sclFunctionBinding>& sclFunctionBindings()
{
    static const std::vector<sclFunctionBinding> bindings = {
        {"PVAR", &sclTask::pvarNumber},
        {"PVAR$", &sclTask::pvarString},
        {"PVAR%", &sclTask::pvarBoolean},
    };
    return bindings;
}
