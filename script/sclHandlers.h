#pragma once
// The handler kinds of the keyword table: statements, flow and block statements, built-in
// functions, the clause words (TO, STEP, DO, THEN), the remark and the constants.
#include <cstdint>

#include "base/gstr.h"
#include "script/sclKeyword.h"
#include "script/sclKeywordTable.h"
#include "script/sclOperator.h"
#include "script/sclTermination.h"

// A statement keyword: checks its category against the task, then runs its callback.
class sclCommand : public sclKeyword {
public:
    sclCommand(const char* word, sclStatementCallback callback, sclCategory category)
        : word(word), callback(callback), category(category)
    {}

    int32_t execute(sclTask& task, int32_t state) override;
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override; // 38
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
    sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) override;
    [[noreturn]] void generateExpressionTermError(sclTask& task) override;
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;
    [[noreturn]] void generateStatementTermError(sclTask& task) override;

    const char* const word;
    const sclStatementCallback callback;
    const sclCategory category;

protected:
    int32_t runCallback(sclTask& task);
};

// GOTO and GOSUB: also the words that ON looks for.
class sclFlowControlCommand : public sclCommand {
public:
    sclFlowControlCommand(const char* word, sclStatementCallback callback, sclKeywordKind kind)
        : sclCommand(word, callback, sclCategory::commonCategory), kind(kind)
    {}
    bool continuesExpression(int32_t level) const override;
    sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) override;
    sclKeywordKind getKeywordKind() const override { return kind; }

    const sclKeywordKind kind;
};

// ELSE, ELSEIF, ENDDO, ENDIF, UNTIL: commonCategory, misplaced as the single statement after THEN
// or DO; they end the skipping of blocks.
class sclBlockCommand : public sclCommand {
public:
    sclBlockCommand(const char* word, sclStatementCallback callback, sclBlockEnd blockKind, int32_t misplacedError)
        : sclCommand(word, callback, sclCategory::commonCategory), blockKind(blockKind), misplacedError(misplacedError)
    {}
    int32_t execute(sclTask& task, int32_t state) override;
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;

    const sclBlockEnd blockKind;
    const int32_t misplacedError;
};

// A built-in function: read as an operand, it reads its argument list and calls back.
class sclFunction : public sclOperand {
public:
    sclFunction(const sclKeywordDescription& description, sclFunctionCallback callback)
        : description(description), callback(callback)
    {}

    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;

    const sclKeywordDescription& description;
    const sclFunctionCallback callback;
};

// TO, STEP, DO, THEN: words that statements look for; anywhere else they are
// misplaced.
class sclPairKeyword : public sclTermination {
public:
    sclPairKeyword(sclKeywordKind kind, int32_t error) : sclTermination(error, error), kind(kind) {}
    int32_t execute(sclTask& task, int32_t state) override;
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
    sclKeywordKind getKeywordKind() const override { return kind; }
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;
    [[noreturn]] void generateStatementTermError(sclTask& task) override;

    const sclKeywordKind kind;
};

// REM: the rest of the line is a remark.
class sclRemark : public sclKeyword {
public:
    int32_t execute(sclTask& task, int32_t state) override;
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
    sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) override;
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;
    [[noreturn]] void generateExpressionTermError(sclTask& task) override;
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;
    [[noreturn]] void generateStatementTermError(sclTask& task) override;
};

class sclNumberConstant : public sclWord {
public:
    explicit sclNumberConstant(double value) : value(value) {}
    void getValueDirect(sclValue& out) override;
    const double value;
};

class sclStringConstant : public sclWord {
public:
    explicit sclStringConstant(const char* text) : text(text) {}
    void getValueDirect(sclValue& out) override;
    const char* const text;
};

class sclBooleanConstant : public sclWord {
public:
    explicit sclBooleanConstant(int32_t value) : value(value) {}
    void getValueDirect(sclValue& out) override;
    const int32_t value;
};
