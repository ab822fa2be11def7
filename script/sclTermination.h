#pragma once
// Punctuation that ends an expression: ",", ";", ")", "]", the command separator ":", the end
// of a line and the end of the program text. Each knows the error it raises when it stands
// where it cannot end what was read.
#include <cstdint>

#include "script/sclKeyword.h"

class sclTermination : public sclKeyword {
public:
    constexpr sclTermination(int32_t expressionError, int32_t referenceError)
        : expressionError(expressionError), referenceError(referenceError)
    {}

    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override; // 100
    bool continuesExpression(int32_t level) const override;                            // 0
    sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) override;       // internal
    [[noreturn]] void generateExpressionTermError(sclTask& task) override;
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;
    [[noreturn]] void generateStatementTermError(sclTask& task) override; // 73

    const int32_t expressionError;
    const int32_t referenceError;
};

// ":": ends a statement (afterSeparator); at the start of a statement it is misplaced (39).
class sclCommandSeparator : public sclTermination {
public:
    constexpr sclCommandSeparator() : sclTermination(39, 39) {}
    int32_t execute(sclTask& task, int32_t state) override;
    int32_t isStatementEnd() const override { return sclInterpreter::afterSeparator; }
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;
};

// The end of a line or of the program text.
class sclEndOfLine : public sclTermination {
public:
    enum class end_t : int32_t { line, text };
    explicit constexpr sclEndOfLine(end_t kind) : sclTermination(84, 84), kind(kind) {}
    // lineStart for a line, programEnded for the text; after ":" (afterSeparator) the separator
    // ended a line: 39 at it.
    int32_t execute(sclTask& task, int32_t state) override;
    int32_t isStatementEnd() const override { return sclInterpreter::lineStart; }
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;

    const end_t kind;
};
