#pragma once
// An expression of numbers and truth values in compiled form: its operands resolved (a
// literal's value, a plain variable's storage) and its operators in the order in which reading
// the text applies them. A task compiles an expression once it has read it without error, and
// runs the form when the same place is read again (sclTask::readExpression).
//
// The form holds no place of its own for errors: whenever one of its operations would fail,
// or the nesting it takes would pass the task's bound, it gives up before anything changed,
// and the task reads the expression from its text, which raises the error with its number at
// its place. Texts, arrays, functions and the rest are not compiled: they are read as before.
#include <cstdint>
#include <memory>
#include <vector>

class sclKeyword;
class sclTask;
class sclValue;

class sclCompiledExpression {
public:
    // Compiles the expression at the task's read position; null when it holds anything that
    // the form does not express (or when reading it fails). The task's read position and last
    // token are left where reading the expression leaves them.
    static std::unique_ptr<sclCompiledExpression> compile(sclTask& task);

    // The value into value; false when an operation would fail or the nesting would pass the
    // bound, value then left as it was.
    bool evaluate(const sclTask& task, sclValue& value) const;

    sclKeyword* end = nullptr;         // the token after the expression
    const char* endStart = nullptr;    // where that token starts
    const char* after = nullptr;       // the read position after it

    enum class operation : uint8_t {
        number,          // a literal's value
        numberVariable,  // a plain number variable's value
        truthVariable,   // a plain truth variable's value
        negate,          // a minus sign
        arithmetic,      // + - * / ^ of two numbers
        bitwise,         // OR AND XOR of two numbers
        compare,         // a comparison of two numbers
        truth,           // OR AND XOR = <> of two truth values
        notTruth,        // NOT
    };
    struct step {
        operation what;
        int32_t code = 0;  // the operator's code (sclBinaryOperator::code_t)
        double number = 0;
        const void* variable = nullptr;
    };
    // The largest stack of operands a form may need; a deeper expression is not compiled.
    static constexpr int32_t maximumStack = 32;

    std::vector<step> steps;
    int32_t nesting = 0;  // the interpreter's nesting levels that reading the expression takes
    bool truthValue = false;
};
