#pragma once
// The key to the interpreter's side of a task: its run state (sclRunStateOf) and the few
// operations of sclTask that take one. Only the interpreter's parts make a key: the task itself,
// the tokens (sclKeyword hands one to what derives from it), the compiled expressions, a called
// program's task, the nesting guard and the flow-control statements. A part may hand its key to
// a helper of its own. Tests make one through sclInterpreterTestKey (tests/support/interpreterKey.h).
#include <cstdint>

class sclTask;

class sclInterpreterKey {
private:
    constexpr sclInterpreterKey() = default;
    friend class sclTask;
    friend class sclKeyword;
    friend class sclCompiledExpression;
    friend class sclChildTask;
    friend class sclNestingGuard;
    friend struct sclInterpreterTestKey;
    friend int32_t statementIf(sclTask& task);
    friend int32_t statementElseIf(sclTask& task);
    friend int32_t statementElse(sclTask& task);
    friend int32_t statementEndIf(sclTask& task);
    friend int32_t statementWhile(sclTask& task);
    friend int32_t statementEndDo(sclTask& task);
    friend int32_t statementRepeat(sclTask& task);
    friend int32_t statementUntil(sclTask& task);
    friend int32_t statementFor(sclTask& task);
    friend int32_t statementNext(sclTask& task);
    friend int32_t statementGoto(sclTask& task);
    friend int32_t statementGosub(sclTask& task);
    friend int32_t statementReturn(sclTask& task);
    friend int32_t statementOn(sclTask& task);
};
