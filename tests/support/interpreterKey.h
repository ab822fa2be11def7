#pragma once
// The way a test reaches the interpreter's side of a task (its run state and the operations
// that take the key), as the interpreter's own parts do: to place the cursor for a reader tested
// alone, or to look at the nesting, the records and the tokens read after a run.
#include "script/sclInterpreterKey.h"

struct sclInterpreterTestKey {
    static sclInterpreterKey make() { return {}; }
};

inline sclInterpreterKey testInterpreterKey() { return sclInterpreterTestKey::make(); }
