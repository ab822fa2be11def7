#pragma once
// What the interpreter keeps of a task's run for itself: the read cursor, the tokens read, how
// deep its recursion goes, and the flow-control records. A task holds it privately; the parts
// of the interpreter (the tokenizer, the expression and argument readers, the operators, the
// variables, the flow-control statements, all in script/) reach it through sclRunStateOf, with
// the key that they alone can make (sclInterpreterKey). The statements of the script library
// (scriptlib/) hold no key: they read their own arguments through sclTask's readers and cannot
// move the cursor or the records.
// Being the task's base, it goes after the task's variables and memory account: nothing in it
// reaches them as it goes (forms and records hold plain pointers to variables).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/sclInterpreterKey.h"
#include "script/sclTokenMemo.h"
#include "script/sclVariable.h"

class sclNumericalVariable;
class sclTask;

struct sclRunState {
    // The tokens read so far in this run, by their place in the program text;
    // the statements keep their compiled forms in it (IF, WHILE, FOR, NEXT).
    sclTokenMemo tokenMemo;
    // Where the next token is read: the readers take arguments from there, jumps move it.
    const char* readPosition = nullptr;
    const char* tokenStart = nullptr; // where the last token began: errors are reported there
    // How deep the interpreter's own recursion goes on this thread (see sclTask::maximumNesting).
    int32_t nesting = 0;

    // The flow-control records, newest last. Jumps leave them as they are (a GOTO out of a
    // loop keeps its record for the next NEXT, ENDDO or UNTIL to work on); the task's end
    // frees what no statement popped.
    struct sclControlPoint {
        const char* position; // null only in the return point of runSubroutine
    };
    struct sclForNextVector {
        const char* body;              // the first statement of the loop
        sclVariableReference variable; // a plain variable or an element fixed when FOR ran
        double limit;                  // rounded to the precision of comparisons
        double step;                   // never 0
        // The variable itself when it is a plain number (no array element): NEXT adds to it
        // without going through a value. Variables live as long as their task.
        sclNumericalVariable* plain = nullptr;
        // Adds the step to the variable (stored unrounded) and answers whether the loop goes
        // on: the rounded sum has not passed the limit in the step's direction.
        bool next();
    };
    std::vector<sclForNextVector> forStack;
    std::vector<sclControlPoint> gosubStack;  // return points of GOSUB, ON .. GOSUB, runSubroutine
    std::vector<sclControlPoint> doStack;     // the WHILE of every block being run
    std::vector<sclControlPoint> repeatStack; // the first statement of every REPEAT loop
    int32_t ifDepth = 0;                      // IF blocks whose part is being run
};

// The interpreter's door to a task's run state (defined with sclTask).
sclRunState& sclRunStateOf(sclTask& task, sclInterpreterKey);
const sclRunState& sclRunStateOf(const sclTask& task, sclInterpreterKey);
