#pragma once
// An expression of numbers and truth values in compiled form: its operands resolved (a
// literal's value, a plain variable's storage) and its operators in the order in which reading
// the text applies them. A task compiles an expression once it has read it without error, and
// runs the form when the same place is read again (sclTask::readExpression).
//
// The form holds no place of its own for errors: whenever one of its operations would fail,
// or the nesting it takes would pass the task's bound, it gives up before anything changed,
// and the task reads the expression from its text, which raises the error with its number at
// its place. An element of a number or truth-value array is an operand like a variable, its
// subscripts the forms kept at their own places (each was read as a whole expression); it
// gives up where reading it would fail (a subscript not whole or out of range, another number
// of subscripts) or would make the array (its first use). Texts, functions and the rest are not
// compiled: they are read as before.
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
    // The same into a number or a truth value, as truthValue tells.
    bool evaluate(const sclTask& task, double& number, int32_t& truth) const;
    // The same without the nesting check: for a form inside another, whose check covers it.
    bool run(double& number, int32_t& truth) const;

    sclKeyword* end = nullptr;      // the token after the expression
    const char* endStart = nullptr; // where that token starts
    const char* after = nullptr;    // the read position after it

    enum class operation : uint8_t {
        load,       // an operand alone
        negate,     // a minus sign
        arithmetic, // + - * / ^ of two numbers
        bitwise,    // OR AND XOR of two numbers
        compare,    // a comparison of two numbers
        truth,      // OR AND XOR = <> of two truth values
        notTruth,   // NOT
        element,    // an element of a number array, or of a truth-value array (code's truthElement bit)
        form,       // the number of another form (left), a subscript's
    };
    // An operand: a literal's value or a plain variable's storage (a double for a number, an
    // int32_t for a truth value); null for the result of an earlier step, taken from the stack.
    // Literals and variables are read where the operator that takes them is applied: an
    // expression changes nothing, so they hold the same values as when the text reads them.
    // An element's step: left the array, right its subscripts' operands (as many as the code's
    // count, null for one on the stack, the last on top).
    struct step {
        operation what;
        int32_t code = 0; // the operator's code (sclBinaryOperator::code_t); an element's count
        const void* left = nullptr;
        const void* right = nullptr;
    };
    static constexpr int32_t truthElement = 0x100;
    // The largest stack of operands a form may need; a deeper expression is not compiled. And
    // the most subscripts of an element that a form reads.
    static constexpr int32_t maximumStack = 32;
    static constexpr int32_t maximumSubscripts = 8;

    std::vector<step> steps;
    // The literals' values, each in a block of its own that never moves; the operands of the
    // elements' subscripts likewise.
    std::vector<std::unique_ptr<double>> constants;
    std::vector<std::unique_ptr<const void*[]>> subscripts;
    int32_t nesting = 0; // the interpreter's nesting levels that reading the expression takes
    bool truthValue = false;
};

class sclVariable;

// A subscript's value as an index: a whole number from -2147483648 to 536870911, as reading a
// subscript takes it; false for any other.
inline bool sclSubscriptOf(double x, int32_t& index)
{
    if (!(x >= -2147483648.0 && x <= 536870911.0))
        return false;
    const auto whole = static_cast<int32_t>(x);
    if (static_cast<double>(whole) != x)
        return false;
    index = whole;
    return true;
}

// A statement in compiled form, kept at the place where it starts once it ran without error:
// an assignment of a compiled expression to a plain variable or to an element of a number or
// truth-value array (its subscripts each a compiled expression), a NEXT that names a plain
// variable or none, an IF with a compiled condition (a block, or a single statement after
// THEN, GOTO or GOSUB), a block WHILE with a compiled condition, or a FOR on a plain number
// variable whose start, limit and step are compiled. The interpreter runs it in place of the
// statement's text (sclTask::runStatementForm); like an expression's form, it gives up to the
// text reading, before anything changed, whenever the statement would fail.
struct sclStatementForm {
    enum class kind_t : uint8_t { assignment, elementAssignment, next, singleIf, blockIf, blockWhile, forLoop };
    kind_t kind;
    sclVariable* variable = nullptr;              // the target (an array for an element), NEXT's or
                                                  // FOR's variable
    const sclCompiledExpression* value = nullptr; // an assignment's value, a condition,
                                                  // FOR's start
    const char* endStart = nullptr;               // the last token read: the statement's end,
                                                  // or the first token after THEN
    const char* after = nullptr;                  // the read position after it
    int32_t state = 0;                            // the state that the statement's end gives
    sclKeyword* next = nullptr;                   // the IF's statement: its first token
    const sclCompiledExpression* limit = nullptr; // FOR's limit
    const sclCompiledExpression* step = nullptr;  // FOR's step; null for none
    // The IF's statement's own form once one ran from it; both go with the same memo.
    mutable const sclStatementForm* inner = nullptr;
    // The form of the statement that the loop ran after this one last time, and its place: a
    // loop's statements follow each other the same way turn after turn, so the statement loop
    // looks there before it looks the place up.
    mutable const char* followingAt = nullptr;
    mutable const sclStatementForm* following = nullptr;
    // The subscripts of an element assigned, one for each dimension of its array.
    std::vector<const sclCompiledExpression*> subscripts{};
};
