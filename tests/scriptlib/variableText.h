#pragma once
// A program variable's value as a test compares it: a text as it is, a truth as TRUE or FALSE,
// a number as printf's %g; "(none)" for a variable the program never made.
#include <cstdio>
#include <cstring>
#include <string>

#include "script/sclTask.h"
#include "script/sclVariable.h"

inline std::string variableText(sclTask& task, const char* name)
{
    sclValue v;
    sclVariable* variable = task.findVariable(name, static_cast<int32_t>(std::strlen(name)));
    if (!variable)
        return "(none)";
    variable->getValueDirect(v);
    if (v.kindOf() == sclValue::stringKind)
        return std::string(v.text.data ? v.text.data : "", static_cast<size_t>(v.text.length));
    if (v.kindOf() == sclValue::booleanKind)
        return v.truth ? "TRUE" : "FALSE";
    char n[32];
    std::snprintf(n, sizeof n, "%g", v.number);
    return n;
}
