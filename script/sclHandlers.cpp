/*
 * Carries out what keywords do at the place where they are met: run as a statement, read as a
 * value or a reference, or passed over by a skip. The interpreter calls the method for that place
 * on the token it has just read, so a word in the wrong place raises its own script error from
 * there. Commands and functions test whether the task may use them and then hand over to a
 * callback bound to the word. While text is skipped, matchBlock either reports the block word that
 * ends the skip or sets the state that the next token is judged by.
 */
#include "script/sclHandlers.h"

#include <cstring>

#include "base/gexception.h"
#include "script/sclArgumentList.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

namespace {

// Raised when a word is known to the interpreter but has no callback bound to it. It is an
// exception of its own type, not a script error, and it comes only when the word is really run.
[[noreturn]] void notBuilt(const char* word) { throw sclMissingKeyword{word}; }

}

// Statements.

int32_t sclCommand::runCallback(sclTask& task)
{
    if (!callback)
        notBuilt(word);
    return callback(task);
}

// The driver program test comes first, so a command refused on both grounds reports
// illegalCommandInDriverProgram. The state is not looked at: such a command may also be the single
// statement after THEN or DO.
int32_t sclCommand::execute(sclTask& task, int32_t state)
{
    (void)state;
    if (!task.isAllowedInDriverProgram(category, interpreterKey()))
        task.raise(sclError::illegalCommandInDriverProgram);
    if (!task.allows(category))
        task.raise(sclError::inappropriateCommand);
    return runCallback(task);
}

// The raise does not come back, which is why this and the similar methods below return no token.
sclKeyword* sclCommand::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)value;
    (void)signAllowed;
    task.raise(sclError::misplacedCommand);
}

sclKeyword* sclCommand::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)reference;
    (void)arrayWanted;
    task.raise(sclError::misplacedCommand);
}

sclKeyword* sclCommand::evaluateBinaryOperator(sclTask& task, sclValue& value)
{
    (void)value;
    task.raise(sclError::misplacedCommand);
}

void sclCommand::generateExpressionTermError(sclTask& task) { task.raise(sclError::misplacedCommand); }

void sclCommand::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    (void)assignmentWanted;
    (void)arrayWanted;
    task.raise(sclError::misplacedCommand);
}

void sclCommand::generateStatementTermError(sclTask& task) { task.raise(sclError::misplacedCommand); }

// An expression stops at such a word on every level, so the word goes back to the statement that
// reads the expression, as its ending token.
bool sclFlowControlCommand::continuesExpression(int32_t level) const
{
    (void)level;
    return false;
}

// With continuesExpression() answering false this is not expected to be reached, hence an internal
// exception instead of a script error.
sclKeyword* sclFlowControlCommand::evaluateBinaryOperator(sclTask& task, sclValue& value)
{
    (void)task;
    (void)value;
    throw gtextException("sclFlowControlCommand::evaluateBinaryOperator() was called");
}

// A block word needs a statement of its own: directly after THEN or DO it raises the error given
// for that word.
int32_t sclBlockCommand::execute(sclTask& task, int32_t state)
{
    if (state == sclTask::singleStatement)
        task.raise(misplacedError);
    return runCallback(task);
}

// Answers the block end only if this word closes the kind of skip under way. Nested blocks of that
// kind are swallowed by sclPairKeyword::matchBlock, so a word seen here belongs to the level being
// skipped.
sclBlockEnd sclBlockCommand::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    sclSkipState entered = state;
    state = sclSkipState::insideStatement;
    // Block words count only as the first word of a statement; elsewhere they are passed over and
    // the skip goes on.
    if (entered != sclSkipState::statementStart)
        return sclBlockEnd::none;
    switch (blockKind) {
    case sclBlockEnd::elseIf:
        if (skipKind == sclSkipKind::ifPart)
            return sclBlockEnd::elseIf;
        if (skipKind == sclSkipKind::ifEnd) {
            // Its condition and THEN are read over here: that THEN opens no block of its own.
            task.skipToBlockEnd(sclSkipKind::statement, interpreterKey());
            // The inner skip has read past the end of the ELSEIF statement, so the next token may
            // again be a block word.
            state = sclSkipState::statementStart;
        }
        return sclBlockEnd::none;
    case sclBlockEnd::endIf:
        return skipKind == sclSkipKind::ifPart || skipKind == sclSkipKind::ifEnd ? sclBlockEnd::endIf : sclBlockEnd::none;
    // A skip to ifEnd passes over ELSE, because the part that had to run has already run; a skip
    // for ifPart stops here.
    case sclBlockEnd::elseBlock: return skipKind == sclSkipKind::ifPart ? sclBlockEnd::elseBlock : sclBlockEnd::none;
    case sclBlockEnd::endDo: return skipKind == sclSkipKind::doLoop ? sclBlockEnd::endDo : sclBlockEnd::none;
    default: return sclBlockEnd::none;
    }
}

// Functions.

namespace {

// Answers -1 for a kind that is not exactly one of the three, and the caller then accepts a
// variable of whatever type.
int32_t errorOfReferenceKind(int32_t kind)
{
    switch (kind) {
    case 1: return sclError::stringVariableExpected;
    case 2: return sclError::numericalVariableExpected;
    case 4: return sclError::booleanVariableExpected;
    default: return -1;
    }
}

}

// Reads the whole call, arguments included, and answers the token behind it, which the expression
// goes on with.
sclKeyword* sclFunction::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    sclRunState& run = sclRunStateOf(task, interpreterKey());
    (void)signAllowed;
    // The start of the name is kept because tokenStart moves with each token read; errors about
    // the function itself and the callback need it.
    const char* position = run.tokenStart;
    if (!task.isAllowedInDriverProgram(description.category, interpreterKey()))
        sclTask::raiseAt(position, sclError::illegalFunctionInDriverProgram);
    if (!task.allows(description.category))
        sclTask::raiseAt(position, sclError::inappropriateFunction);

    sclArgumentList arguments;
    sclKeyword* token = task.parseKeyword(sclNameToken::unknown);
    if (token == &sclTokens().openBracket)
        sclTask::raiseAt(position, sclError::identifierIsNotAnArray);
    // A function without parameters skips this block: the token read above is already the one
    // behind it and is returned as it is.
    if (description.argumentCount > 0 || description.acceptsMore) {
        if (token != &sclTokens().openParenthesis)
            task.raise(sclError::parameterListExpected);
        const char* open = run.tokenStart;
        int32_t i = 0;
        for (;;) {
            int32_t type = i < description.argumentCount ? description.types[i] : sclArgumentType::anyType;
            const char* start = run.readPosition;
            // starts and ends get one entry per argument, but references and values only those of
            // their own sort. With a by-reference argument followed by a value, the value is
            // values[0] while its start is starts[1].
            arguments.starts.push_back(start);
            if (sclArgumentType::isByRef(type)) {
                sclVariableReference reference;
                token = task.parseKeyword(sclNameToken::variable)->parseReference(task, reference, false);
                // The type is tested only if the argument ended properly; otherwise the error for
                // the unexpected token, raised after the loop, takes precedence.
                if (token == &sclTokens().comma || token == &sclTokens().closeParenthesis) {
                    int32_t error = errorOfReferenceKind(sclArgumentType::referenceKind(type));
                    if (error >= 0 && reference.variable->getType() != sclArgumentType::referenceKind(type))
                        sclTask::raiseAt(start, error);
                }
                arguments.references.push_back(std::move(reference));
            } else {
                sclValue argument;
                token = task.readExpression(argument);
                // The type is a set of bits, and one in common is enough: 3 accepts a value of
                // kind 1 or 2 but not of kind 4.
                if ((token == &sclTokens().comma || token == &sclTokens().closeParenthesis) && !(argument.kind & type))
                    sclTask::raiseAt(start, scriptErrorForMissingKind(type));
                arguments.values.push_back(std::move(argument));
            }
            arguments.ends.push_back(run.tokenStart);
            ++i;
            // With two parameters and no more accepted, the comma after the second finds i at 2
            // and leaves the loop, so that it is reported below as tooManyParameters.
            if (token == &sclTokens().comma && (i < description.argumentCount || description.acceptsMore))
                continue;
            break;
        }
        if (token != &sclTokens().closeParenthesis) {
            if (token == &sclTokens().comma)
                task.raise(sclError::tooManyParameters);
            if (!token->isStatementEnd())
                token->generateExpressionTermError(task);
            // The statement ended inside the list, so the error points to the parenthesis left
            // open, not to the end.
            sclTask::raiseAt(open, sclError::unmatchedLeftParenthesis);
        }
        if (i < description.argumentCount)
            task.raise(sclError::tooFewParameters);
        token = task.parseKeyword(sclNameToken::unknown);
    }
    // Tested last, so errors in the arguments are raised even for a function that has no callback.
    if (!callback)
        notBuilt(description.word);
    callback(task, value, arguments, position);
    return token;
}

// Clause words.

int32_t sclPairKeyword::execute(sclTask& task, int32_t state)
{
    (void)state;
    task.raise(expressionError);
}

sclKeyword* sclPairKeyword::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)value;
    (void)signAllowed;
    task.raise(expressionError);
}

sclKeyword* sclPairKeyword::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)reference;
    (void)arrayWanted;
    task.raise(expressionError);
}

// THEN or DO opens a nested block only if the skip is looking for the end of that same sort of
// block; a skip for doLoop takes no notice of THEN.
sclBlockEnd sclPairKeyword::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    bool opens = (kind == sclKeywordKind::doWord && skipKind == sclSkipKind::doLoop) ||
                 (kind == sclKeywordKind::thenWord && (skipKind == sclSkipKind::ifPart || skipKind == sclSkipKind::ifEnd));
    if (!opens) {
        state = sclSkipState::insideStatement;
        return sclBlockEnd::none;
    }
    sclKeyword* next = task.parseKeyword(sclNameToken::unknown);
    // A statement end right after the word means a block, which is skipped up to its own ENDDO or
    // ENDIF. An inner ELSE is thus passed over and not taken for the outer one. Otherwise only the
    // rest of the single statement is skipped.
    if (next->isStatementEnd())
        task.skipToBlockEnd(kind == sclKeywordKind::doWord ? sclSkipKind::doLoop : sclSkipKind::ifEnd, interpreterKey());
    else
        task.skipToBlockEnd(sclSkipKind::statement, interpreterKey());
    // What was opened is now behind, so a block word that follows can end the outer skip.
    state = sclSkipState::statementStart;
    return sclBlockEnd::none;
}

void sclPairKeyword::generateStatementTermError(sclTask& task) { task.raise(expressionError); }

// The remark.

namespace {

// Moves to the end of the line (before its line feed) and reads that end.
sclKeyword* skipLine(sclTask& task, sclInterpreterKey key)
{
    const char* p = sclRunStateOf(task, key).readPosition;
    // The zero that ends the text stops the search too, so a remark on the last line needs no line
    // feed.
    while (*p && *p != '\n')
        ++p;
    sclRunStateOf(task, key).readPosition = p;
    return task.parseKeyword(sclNameToken::unknown);
}

}

int32_t sclRemark::execute(sclTask& task, int32_t state)
{
    if (state == sclTask::singleStatement)
        task.raise(sclError::misplacedRemark);
    // The end of the line is read as a token, and its code becomes the state after the remark.
    return skipLine(task, interpreterKey())->isStatementEnd();
}

sclKeyword* sclRemark::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)value;
    (void)signAllowed;
    task.raise(sclError::misplacedRemark);
}

sclKeyword* sclRemark::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)reference;
    (void)arrayWanted;
    task.raise(sclError::misplacedRemark);
}

sclKeyword* sclRemark::evaluateBinaryOperator(sclTask& task, sclValue& value)
{
    (void)value;
    task.raise(sclError::misplacedRemark);
}

// The text of a remark must not reach the skip as tokens, or an ENDIF written in it would close a
// block.
sclBlockEnd sclRemark::matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state)
{
    (void)skipKind;
    // Only to the line's end: the skip reads the end of the line next.
    const char* p = sclRunStateOf(task, interpreterKey()).readPosition;
    while (*p && *p != '\n')
        ++p;
    sclRunStateOf(task, interpreterKey()).readPosition = p;
    state = sclSkipState::insideStatement;
    return sclBlockEnd::none;
}

void sclRemark::generateExpressionTermError(sclTask& task) { task.raise(sclError::misplacedRemark); }

void sclRemark::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    (void)assignmentWanted;
    (void)arrayWanted;
    task.raise(sclError::misplacedRemark);
}

void sclRemark::generateStatementTermError(sclTask& task) { task.raise(sclError::misplacedRemark); }

// Constants.

void sclNumberConstant::getValueDirect(sclValue& out) { out.setNumber(value); }

// The length is counted up to the first zero byte each time the constant is read.
void sclStringConstant::getValueDirect(sclValue& out) { out.setString(text, static_cast<int32_t>(std::strlen(text))); }

void sclBooleanConstant::getValueDirect(sclValue& out) { out.setBoolean(value); }
