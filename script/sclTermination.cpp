/*
 * Makes the punctuation that ends an expression behave as keywords. Such a keyword raises an error
 * when a value is wanted and declines to continue an expression. The separator and the line end
 * also tell a block skip where a statement ends.
 */
#include "script/sclTermination.h"

#include "base/gexception.h"
#include "script/sclSource.h"
#include "script/sclTask.h"

sclKeyword* sclTermination::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)value;
    (void)signAllowed;
    // raise() does not return, so no keyword is handed back.
    task.raise(sclError::valueExpected);
}

bool sclTermination::continuesExpression(int32_t level) const
{
    (void)level;
    return false;
}

sclKeyword* sclTermination::evaluateBinaryOperator(sclTask& task, sclValue& value)
{
    (void)task;
    (void)value;
    // continuesExpression() is false at every level, so a call here is the caller's mistake, not a
    // script error.
    throw gtextException("sclTermination::evaluateBinaryOperator() was called");
}

void sclTermination::generateExpressionTermError(sclTask& task) { task.raise(expressionError); }

void sclTermination::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    (void)assignmentWanted;
    (void)arrayWanted;
    task.raise(referenceError);
}

void sclTermination::generateStatementTermError(sclTask& task) { task.raise(sclError::syntaxError); }

int32_t sclCommandSeparator::execute(sclTask& task, int32_t state)
{
    (void)state;
    task.raise(sclError::misplacedCommandSeparator);
}

sclBlockEnd sclCommandSeparator::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    (void)task;
    // Set for every skip kind, even when no block end is reported.
    state = sclSkipState::statementStart;
    return skipKind == sclSkipKind::statement ? sclBlockEnd::separator : sclBlockEnd::none;
}

int32_t sclEndOfLine::execute(sclTask& task, int32_t state)
{
    if (state == sclTask::afterSeparator) {
        // A ":" ended the line: report it, the last one before this end.
        const char* p = sclRunStateOf(task, interpreterKey()).tokenStart;
        // If the end token starts at offset 3 of "x: ", p steps back to 1; the bound keeps it
        // inside the program text.
        while (p > task.program().code.data && *p != ':')
            --p;
        sclTask::raiseAt(p, sclError::misplacedCommandSeparator);
    }
    return kind == end_t::text ? sclTask::programEnded : sclTask::lineStart;
}

sclBlockEnd sclEndOfLine::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    (void)task;
    state = sclSkipState::statementStart;
    return skipKind == sclSkipKind::statement ? sclBlockEnd::lineEnd : sclBlockEnd::none;
}
