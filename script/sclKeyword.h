#pragma once
// The interface of every token of the script language: keywords, operators, punctuation,
// literals and variables. The interpreter never switches on a token's text; it asks the token
// to act: run as a statement, read itself as an operand or a reference, combine as an
// operator, match a block while one is skipped, or raise the error for standing where it does.
//
// Script errors are raised at the task's tokenStart (the start of the token read last) unless
// an operation names another place.
#include <cstdint>

#include "script/sclInterpreterKey.h"

// The words that statements look for after an expression.
enum class sclKeywordKind : int32_t { none, toWord, stepWord, doWord, thenWord, gotoWord, gosubWord };

// What a skip looks for: the end of an IF part that does not run (ELSEIF, ELSE or ENDIF), the
// ENDIF of an IF whose part ran, the ENDDO of a loop, or the end of the current statement.
enum class sclSkipKind : int32_t { ifPart, ifEnd, doLoop, statement };

// Where a skip stands: whether the next token starts a statement (only there do the block
// statements count) or stands inside one.
enum class sclSkipState : int32_t { insideStatement, statementStart };

// What ended a skip. A block statement answers its own kind (UNTIL ends no skip); none goes on
// skipping, and from skipToBlockEnd means that the text ended first.
enum class sclBlockEnd : int32_t { none, endIf, elseBlock, elseIf, endDo, until, lineEnd, separator };

// The token that the tokenizer gives for a name that is no keyword: the unknown-name token, or
// the name's variable, made when the task has none (where a statement may assign to it).
enum class sclNameToken : bool { unknown, variable };

// The priority levels of expression reading: an operator joins the expression read at a level
// below its own (or at it, for the comparisons and the power). Levels are compared as
// quantities.
enum sclPriority : int32_t {
    wholeExpression = 0,
    parenthesisPriority = 1, // the expression inside "("
    orPriority = 2,          // OR, XOR
    andPriority = 3,
    comparisonPriority = 4,
    notPriority = 5,     // NOT's operand
    sumPriority = 6,     // + -, and a sign's operand
    productPriority = 7, // * /
    powerPriority = 8,
};

// The interpreter's states; statements answer the next one. The numbers are the ones callers
// have always been given. sclTask shows them as its own (sclTask::lineStart).
namespace sclInterpreter {
enum state_t : int32_t {
    programEnded = 1,
    stopped = 2,
    lineStart = 3,
    afterSeparator = 4,
    singleStatement = 5,
    afterJump = 6,
    subroutineReturned = 7,
};
}

class sclTask;
class sclValue;
class sclVariableReference;

class sclKeyword {
public:
    sclKeyword() = default;
    virtual ~sclKeyword() = default;
    sclKeyword(const sclKeyword&) = delete;
    sclKeyword& operator=(const sclKeyword&) = delete;

    // Runs the token as a statement entered in the interpreter state given; answers the next
    // state. Base: script error 10.
    virtual int32_t execute(sclTask& task, int32_t state);
    // The state after a statement that this token ends: lineStart for the end of a line or of
    // the text, afterSeparator for ":"; 0 for every other token.
    virtual int32_t isStatementEnd() const { return 0; }
    // Reads the token as an operand into value; answers the token that follows it.
    virtual sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) = 0;
    // Reads the token as a variable reference. Base: 126 when an array is wanted, else 101.
    virtual sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted);
    // Whether the expression being read at that level goes on with this token.
    virtual bool continuesExpression(int32_t level) const;
    // Applies the token as a binary operator to value (its left operand).
    virtual sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) = 0;
    virtual sclKeywordKind getKeywordKind() const { return sclKeywordKind::none; }
    // During block skipping: what ends the skip, or none; sets the skip state for the next
    // token. Base: inside a statement, none.
    virtual sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state);
    // The error for this token standing after an expression, a reference or a statement.
    [[noreturn]] virtual void generateExpressionTermError(sclTask& task);
    [[noreturn]] virtual void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) = 0;
    [[noreturn]] virtual void generateStatementTermError(sclTask& task) = 0;

    // Reads the expression that starts with this token at a priority level (0 for a whole
    // expression) into value; answers the first token after it, read but not consumed.
    sclKeyword* parseExpression(sclTask& task, sclValue& value, int32_t level);
    // The same with the first operand read as parseValue reads it with signAllowed.
    sclKeyword* parseOperand(sclTask& task, sclValue& value, int32_t level, bool signAllowed);
    // Reads the exponent of a power that starts with this token. Base: an expression at the
    // power's level, a sign allowed at its start.
    virtual sclKeyword* parseExponent(sclTask& task, sclValue& value);

protected:
    // The tokens are the interpreter's: each reaches the task's run state with this key.
    static sclInterpreterKey interpreterKey() { return {}; }
};

// A token that can stand as an operand.
class sclOperand : public sclKeyword {
public:
    // Script error 4: an operand where an operator is expected.
    sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) override;
    // 2 when an assignment is wanted, else 73.
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;
    // 51.
    [[noreturn]] void generateStatementTermError(sclTask& task) override;
};

// A token with a value of its own (constants and variables).
class sclWord : public sclOperand {
public:
    // The value; a following "[" raises 23 and "(" 24, at the word.
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    virtual void getValueDirect(sclValue& value);
};
