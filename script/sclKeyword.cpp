/*
 * Reads expressions by priority climbing and supplies the default answers of tokens.
 * parseExpression picks the sign rule and calls parseOperand, which lets the first token read
 * itself and then lets each following operator fold its right side into the same value. Every step
 * hands back the token after what it read, and that token decides whether the loop goes on.
 */
#include "script/sclKeyword.h"

#include "base/gexception.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

int32_t sclKeyword::execute(sclTask& task, int32_t state)
{
    (void)state;
    task.raise(sclError::commandOrAssignmentExpected);
}

sclKeyword* sclKeyword::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)reference;
    task.raise(arrayWanted ? sclError::arrayNameExpected : sclError::variableNameExpected);
}

bool sclKeyword::continuesExpression(int32_t level) const
{
    (void)level;
    // With this default an operand that follows another operand still enters parseOperand's loop,
    // where sclOperand::evaluateBinaryOperator raises the error for the missing operator.
    return true;
}

sclBlockEnd sclKeyword::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    (void)task;
    (void)skipKind;
    // Leaving the statement start here keeps a block word further on in the same statement from
    // counting.
    state = sclSkipState::insideStatement;
    return sclBlockEnd::none;
}

void sclKeyword::generateExpressionTermError(sclTask& task)
{
    (void)task;
    throw gtextException("sclKeyword::generateExpressionTermError() was called");
}

sclKeyword* sclKeyword::parseExpression(sclTask& task, sclValue& value, int32_t level)
{
    // A sign may start an expression, a parenthesis, an operand of a comparison or of OR, AND,
    // XOR and NOT, and an exponent (2 ^ -1); not an operand of + - * / (2 * -3).
    if (level == powerPriority)
        return parseExponent(task, value);
    return parseOperand(task, value, level, level < sumPriority);
}

sclKeyword* sclKeyword::parseOperand(sclTask& task, sclValue& value, int32_t level, bool signAllowed)
{
    sclNestingGuard nested(task);
    sclKeyword* next = parseValue(task, value, signAllowed);
    // In 2 * 3 + 4 the right operand of * is read at level 7; + has level 6, so that loop stops
    // and returns +, which the outer loop at level 0 then applies to 6.
    while (next->continuesExpression(level))
        next = next->evaluateBinaryOperator(task, value);
    return next;
}

sclKeyword* sclKeyword::parseExponent(sclTask& task, sclValue& value) { return parseOperand(task, value, powerPriority, true); }

sclKeyword* sclOperand::evaluateBinaryOperator(sclTask& task, sclValue& value)
{
    (void)value;
    task.raise(sclError::binaryOperatorExpected);
}

void sclOperand::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    (void)arrayWanted;
    task.raise(assignmentWanted ? sclError::assignmentOperatorExpected : sclError::syntaxError);
}

void sclOperand::generateStatementTermError(sclTask& task) { task.raise(sclError::misplacedValue); }

sclKeyword* sclWord::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)signAllowed;
    // Saved first because parseKeyword moves tokenStart on to the next token, while both errors
    // below must point at the word itself.
    const char* start = sclRunStateOf(task, interpreterKey()).tokenStart;
    getValueDirect(value);
    sclKeyword* next = task.parseKeyword(sclNameToken::unknown);
    if (next == &sclTokens().openBracket)
        sclTask::raiseAt(start, sclError::identifierIsNotAnArray);
    if (next == &sclTokens().openParenthesis)
        sclTask::raiseAt(start, sclError::identifierIsNotAFunction);
    return next;
}

void sclWord::getValueDirect(sclValue& value)
{
    (void)value;
    throw gtextException("sclWord::getValueDirect() was called!");
}
