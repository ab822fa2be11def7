#pragma once
// Runs one assignment of an expression and hands back its value or the script error it raised.
#include <string>

#include "script/sclVariable.h"
#include "script/testTask.h"

struct scriptOutcome {
    int32_t error;    // -1 for none
    long errorOffset; // in "R = expression": the expression starts at 4 (5 for a text)
    double number;
    std::string text;
};

// "R = expression", or "R$ = expression" for a text result. The expression may hold any bytes.
inline scriptOutcome evaluateScript(const std::string& expression, bool textResult)
{
    std::string line = (textResult ? "R$ = " : "R = ") + expression;
    testProgram program("");
    program.code.assign(line.data(), static_cast<int32_t>(line.size()));
    testTask task(program);
    task.run();
    scriptOutcome o{task.error(), task.errorOffset(), 0, {}};
    if (o.error < 0) {
        sclValue v;
        task.findVariable(textResult ? "R$" : "R", textResult ? 2 : 1)->getValueDirect(v);
        o.number = v.number;
        o.text.assign(v.text.c_str(), static_cast<size_t>(v.text.length));
    }
    return o;
}
