#pragma once
// The interface of every token of the script language: keywords, operators, punctuation,
// literals and variables. The interpreter never switches on a token's text; it asks the token
// to act: run as a statement, read itself as an operand or a reference, combine as an
// operator, match a block while one is skipped, or raise the error for standing where it does.
//
// Script errors are raised at the task's tokenStart (the start of the token read last) unless
// an operation names another place.
#include <cstdint>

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
    // 3 for the end of a line or of the text, 4 for ":", 0 for every other token.
    virtual int32_t isStatementEnd() const { return 0; }
    // Reads the token as an operand into value; answers the token that follows it.
    virtual sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) = 0;
    // Reads the token as a variable reference. Base: 126 when an array is wanted, else 101.
    virtual sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted);
    // Whether the expression being read at that level goes on with this token.
    virtual bool continuesExpression(int32_t level) const;
    // Applies the token as a binary operator to value (its left operand).
    virtual sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) = 0;
    // The words that statements look for: 1 TO, 2 STEP, 3 DO, 4 THEN, 5 GOTO, 6 GOSUB.
    virtual int32_t getKeywordKind() const { return 0; }
    // During block skipping: the block kind that ends the skip, or 0; sets the skip state for
    // the next token. Base: state 0, answer 0.
    virtual int32_t matchBlock(sclTask& task, int32_t skipKind, int32_t& state);
    // The error for this token standing after an expression, a reference or a statement.
    [[noreturn]] virtual void generateExpressionTermError(sclTask& task);
    [[noreturn]] virtual void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) = 0;
    [[noreturn]] virtual void generateStatementTermError(sclTask& task) = 0;

    // Reads the expression that starts with this token at a priority level (0 for a whole
    // expression) into value; answers the first token after it, read but not consumed.
    sclKeyword* parseExpression(sclTask& task, sclValue& value, int32_t level);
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
