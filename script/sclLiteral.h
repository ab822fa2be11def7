#pragma once
// Literal tokens and the tokens that stand for no value: one shared object reads every text
// literal, four read the number literals (one per base). A literal is not stored in its
// token: the token reads the characters at the task's read position when asked for a value.
#include <cstdint>

#include "base/gnumFormat.h"
#include "script/sclKeyword.h"

class sclStringLiteral : public sclOperand {
public:
    // The characters up to the next double quote (no escapes); 97 at the opening quote when
    // the line or the text ends first.
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;
};

class sclNumberLiteral : public sclOperand {
public:
    explicit sclNumberLiteral(int32_t base);

    // An unsigned number in the token's base; the parse status becomes a script error.
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    sclBlockEnd matchBlock(sclTask& task, sclSkipKind skipKind, sclSkipState& state) override;

    const gnumFormat format;
};

// "[" anywhere but after an array name.
class sclSubscriptStart : public sclKeyword {
public:
    int32_t execute(sclTask& task, int32_t state) override;                            // 52
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override; // 52
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
    sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) override; // 52
    // 130 when a whole array is wanted, else 36.
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;
    [[noreturn]] void generateStatementTermError(sclTask& task) override; // 36
};

// A name that is neither a keyword nor a variable, read without creation. Readers that meet it
// where a new variable is acceptable read the name again with creation; it never runs.
class sclUnknownKeyword : public sclOperand {
public:
    int32_t execute(sclTask& task, int32_t state) override;
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
};
