#include "script/sclKeywordTable.h"

#include "script/sclTask.h"

// Each statement and function that is built gives its callback here.

const std::vector<sclStatementBinding>& sclStatementBindings()
{
    static const std::vector<sclStatementBinding> bindings = {
    };
    return bindings;
}

const std::vector<sclFunctionBinding>& sclFunctionBindings()
{
    static const std::vector<sclFunctionBinding> bindings = {
    };
    return bindings;
}
