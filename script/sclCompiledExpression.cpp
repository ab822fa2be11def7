/*
 * Turns a number or truth-value expression into a list of steps and later runs those steps in
 * place of the text. compile reads the tokens through expressionCompiler, which holds operands
 * pending until an operator takes them, and answers null for what the steps cannot express.
 * evaluate checks the nesting, then run executes a single step directly or several through
 * runSteps, where results pass over a small stack. Steps hold plain pointers to variables, arrays,
 * constants and other forms, all of which must outlive the form and keep their addresses.
 */
#include "script/sclCompiledExpression.h"

#include <algorithm>

#include "script/sclOperator.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "script/sclArray.h"

namespace {

using operation = sclCompiledExpression::operation;

// Reads the expression the way sclKeyword::parseExpression does, token by token through the
// task's tokenizer, and writes its steps instead of evaluating it. Each function answers
// false for what the form does not express.
class expressionCompiler {
public:
    expressionCompiler(sclTask& task, sclCompiledExpression& form, sclInterpreterKey key) : task(task), form(form), key(key) {}

    // parseExpression at a level.
    bool expression(sclKeyword* first, int32_t level, sclKeyword*& next, bool& truth)
    {
        // At this level a leading sign is taken here and binds at powerPriority, whereas a sign
        // met in value binds at sumPriority.
        if (level == powerPriority) {
            if (first == &tokens.plus || first == &tokens.minus)
                return signedOperand(first, powerPriority, next, truth);
            return operand(first, powerPriority, true, next, truth);
        }
        // Below sumPriority a leading sign is let through; from there on value refuses it,
        // powerPriority aside.
        return operand(first, level, level < sumPriority, next, truth);
    }

private:
    // parseOperand: one nesting level for the operand and the operators that join it.
    bool operand(sclKeyword* first, int32_t level, bool signAllowed, sclKeyword*& next, bool& truth)
    {
        // A failed return leaves depth raised, which does no harm: one false answer discards the
        // whole form.
        ++depth;
        form.nesting = std::max(form.nesting, depth);
        if (!value(first, signAllowed, next, truth))
            return false;
        // next goes in as the operator and comes back as the token after its right operand; the
        // result becomes the left operand of the following operator.
        while (next->continuesExpression(level))
            if (!binary(next, next, truth))
                return false;
        --depth;
        return true;
    }

    bool value(sclKeyword* token, bool signAllowed, sclKeyword*& next, bool& truth)
    {
        if (auto* literal = dynamic_cast<sclNumberLiteral*>(token)) {
            sclValue number;
            next = literal->parseValue(task, number, signAllowed);
            truth = false;
            // Each constant has its own heap cell, so the address held by a step stays good when
            // the vector grows.
            form.constants.push_back(std::make_unique<double>(number.number));
            return push(form.constants.back().get());
        }
        // Must come before the test for sclVariable: an array is one too and would pass it.
        if (auto* array = dynamic_cast<sclArray*>(token))
            return element(*array, next, truth);
        if (auto* variable = dynamic_cast<sclVariable*>(token)) {
            next = task.parseKeyword(sclNameToken::unknown);
            if (next == &tokens.openBracket || next == &tokens.openParenthesis)
                return false;
            if (auto* number = dynamic_cast<sclNumericalVariable*>(variable)) {
                truth = false;
                // The address is kept, not the number, so the form sees what is assigned to the
                // variable after compiling.
                return push(&number->value);
            }
            if (auto* boolean = dynamic_cast<sclBooleanVariable*>(variable)) {
                truth = true;
                return push(&boolean->value);
            }
            return false;
        }
        // Operators that continue at sumPriority join the operand first; the sign then applies to
        // their result.
        if (token == &tokens.plus || token == &tokens.minus)
            return signAllowed && signedOperand(token, sumPriority, next, truth);
        auto* prefix = dynamic_cast<sclPrefixOperator*>(token);
        if (!prefix)
            return false;
        if (!expression(task.parseKeyword(sclNameToken::variable), prefix->level, next, truth))
            return false;
        // The step is added before the kind is checked; on a number operand the false answer
        // discards it with the form.
        if (prefix->code == sclBinaryOperator::notOperator) {
            unary(operation::notTruth);
            return truth;
        }
        // The value inside is already pending, so the parentheses need no step of their own.
        if (next != &tokens.closeParenthesis)
            return false;
        next = task.parseKeyword(sclNameToken::unknown);
        return true;
    }

    // An element as sclArray::parseValue reads it. Its subscripts were each read as a whole
    // expression at their place before this one ended, and kept in compiled form there when
    // they had one: the element takes those forms and passes over their text, so that a form
    // never compiles again what it holds (nested subscripts would take the square of their
    // depth).
    bool element(sclArray& array, sclKeyword*& next, bool& truth)
    {
        const int32_t type = array.getType();
        const int32_t count = array.dimensionCount;
        // An array never used has no number of dimensions to compile against, and runStep collects
        // the indices in an array of maximumSubscripts places.
        if ((type != sclValue::numberKind && type != sclValue::booleanKind) || count == 0 ||
            count > sclCompiledExpression::maximumSubscripts)
            return false;
        if (task.parseKeyword(sclNameToken::unknown) != &tokens.openBracket)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            // Looks up the form by the position where the subscript begins, so the read position
            // must stand exactly there in each round.
            const sclTokenMemo::entry* known = sclRunStateOf(task, key).tokenMemo.find(sclRunStateOf(task, key).readPosition);
            const sclCompiledExpression* subscript = known ? known->form : nullptr;
            // The form must stop at the separator due here: for two subscripts the first at a
            // comma, the second at the closing bracket. One that stops elsewhere means a different
            // number of subscripts.
            if (!subscript || subscript->truthValue || subscript->end != (i + 1 < count ? &tokens.comma : &tokens.closeBracket))
                return false;
            if (!include(*subscript))
                return false;
            // Puts the reader where it stood after the subscript's end token, so the next
            // parseKeyword goes on behind the comma or bracket.
            sclRunStateOf(task, key).readPosition = subscript->after;
            sclRunStateOf(task, key).tokenStart = subscript->endStart;
        }
        next = task.parseKeyword(sclNameToken::unknown);
        auto operands = std::make_unique<const void*[]>(static_cast<size_t>(count));
        // The last subscript is on top of pending, so the places are filled from the back and end
        // up in written order.
        for (int32_t i = count - 1; i >= 0; --i)
            operands[static_cast<size_t>(i)] = take();
        truth = type == sclValue::booleanKind;
        // The kind travels as the truthElement bit beside the count, which runStep masks out
        // again. The step keeps the address of the operand list, which stays the same when its
        // owner moves into subscripts below.
        form.steps.push_back(
            {operation::element, count | (truth ? sclCompiledExpression::truthElement : 0), &array, operands.get()});
        form.subscripts.push_back(std::move(operands));
        return produce();
    }

    // Another form as an operand, one level deeper than the operand that holds it: a literal or
    // a variable alone as itself, a few steps on literals and variables copied (they stay with
    // the other form, which lives as long as this one), any other run whole.
    bool include(const sclCompiledExpression& other)
    {
        constexpr size_t fewSteps = 4;
        // The other form is run without a nesting check of its own, so its depth must count here:
        // at depth 2, a form of nesting 3 makes this one at least 5.
        form.nesting = std::max(form.nesting, depth + other.nesting);
        const std::vector<sclCompiledExpression::step>& steps = other.steps;
        if (steps.size() == 1 && steps[0].what == operation::load)
            return push(steps[0].left);
        const bool leavesOnly = std::all_of(steps.begin(), steps.end(), [](const sclCompiledExpression::step& s) {
            return s.what != operation::element && s.what != operation::form;
        });
        // Copied steps bypass the height count. Each adds at most one result, so room for fewSteps
        // more is asked for beforehand; produce then counts the one result that remains.
        if (steps.size() <= fewSteps && leavesOnly &&
            height + static_cast<int32_t>(fewSteps) < sclCompiledExpression::maximumStack) {
            form.steps.insert(form.steps.end(), steps.begin(), steps.end());
            return produce();
        }
        // Run whole, the other form works on its own stack and takes one place on this one.
        form.steps.push_back({operation::form, 0, &other, nullptr});
        return produce();
    }

    bool signedOperand(sclKeyword* sign, int32_t level, sclKeyword*& next, bool& truth)
    {
        // A second sign directly after the first is refused, and so is a sign before a truth
        // value. A plus leaves no step.
        if (!operand(task.parseKeyword(sclNameToken::variable), level, false, next, truth) || truth)
            return false;
        if (sign == &tokens.minus)
            unary(operation::negate);
        return true;
    }

    bool binary(sclKeyword* token, sclKeyword*& next, bool& truth)
    {
        auto* op = dynamic_cast<sclBinaryOperator*>(token);
        if (!op)
            return false;
        bool rightTruth = false;
        // Both sides must be of one kind: a number joined with a truth value is left to the text.
        if (!expression(task.parseKeyword(sclNameToken::variable), op->priority, next, rightTruth) || rightTruth != truth)
            return false;
        const int32_t code = op->code;
        if (truth) {
            if (code != sclBinaryOperator::orOperator && code != sclBinaryOperator::andOperator &&
                code != sclBinaryOperator::xorOperator && code != sclBinaryOperator::equal && code != sclBinaryOperator::notEqual)
                return false;
            return apply(operation::truth, code);
        }
        // The range tests here and below rely on the order of the operator codes in
        // sclBinaryOperator.
        if (code >= sclBinaryOperator::plus && code <= sclBinaryOperator::power)
            return apply(operation::arithmetic, code);
        if (code >= sclBinaryOperator::orOperator && code <= sclBinaryOperator::xorOperator)
            return apply(operation::bitwise, code);
        if (code >= sclBinaryOperator::equal && code <= sclBinaryOperator::lessOrEqual) {
            // Comparing two numbers gives a truth value, so an operator that follows at this level
            // needs a truth value on its right.
            truth = true;
            return apply(operation::compare, code);
        }
        return false;
    }

    // The operands not yet taken by an operator, last on top: a literal's or variable's
    // storage, or null for a result on the evaluation stack.
    bool push(const void* operand)
    {
        // No step is written for a literal or variable; the operator that takes it reads its
        // storage directly. Null is kept for results on the stack.
        pending.push_back(operand);
        return true;
    }
    const void* take()
    {
        const void* operand = pending.back();
        pending.pop_back();
        if (!operand)
            --height;
        return operand;
    }
    bool produce()
    {
        pending.push_back(nullptr);
        // False once more results wait than maximumStack, the length of the array runSteps works
        // on.
        return ++height <= sclCompiledExpression::maximumStack;
    }
    void unary(operation what)
    {
        const void* operand = take();
        form.steps.push_back({what, 0, operand, nullptr});
        produce();
    }
    bool apply(operation what, int32_t code)
    {
        // The right operand was pending last and comes off first, the same order in which runStep
        // pops.
        const void* right = take();
        const void* left = take();
        form.steps.push_back({what, code, left, right});
        return produce();
    }

public:
    // Ends the form: an operand alone is loaded.
    bool finish()
    {
        // Exactly one operand may be left: it is the result that runSteps finds at the bottom of
        // its stack.
        if (pending.size() != 1)
            return false;
        if (pending.back())
            form.steps.push_back({operation::load, 0, pending.back(), nullptr});
        return !form.steps.empty();
    }

private:
    std::vector<const void*> pending;

    sclTask& task;
    sclCompiledExpression& form;
    [[no_unique_address]] sclInterpreterKey key;
    sclTokenSet& tokens = sclTokens();
    int32_t depth = 0;
    int32_t height = 0; // operands on the stack
};

}

// On a null answer the read position stays wherever reading stopped; it is not put back here. An
// sclError thrown while reading also means just that there is no form.
std::unique_ptr<sclCompiledExpression> sclCompiledExpression::compile(sclTask& task)
{
    auto form = std::make_unique<sclCompiledExpression>();
    expressionCompiler compiler(task, *form, {});
    sclKeyword* end = nullptr;
    bool truth = false;
    try {
        if (!compiler.expression(task.parseKeyword(sclNameToken::variable), wholeExpression, end, truth) || !compiler.finish())
            return nullptr;
    } catch (const sclError&) {
        return nullptr;
    }
    // The end token and the two positions let element pass over this text later without reading it
    // again.
    form->end = end;
    form->endStart = sclRunStateOf(task, {}).tokenStart;
    form->after = sclRunStateOf(task, {}).readPosition;
    form->truthValue = truth;
    return form;
}

bool sclCompiledExpression::evaluate(const sclTask& task, sclValue& value) const
{
    double number = 0;
    int32_t truth = 0;
    // value is set only on success; a caller that gets false finds it as it was.
    if (!evaluate(task, number, truth))
        return false;
    if (truthValue)
        value.setBoolean(truth);
    else
        value.setNumber(number);
    return true;
}

namespace {

// Nothing marks which member is in use: the compiler's kind checks decide which one each step
// reads.
union operand {
    double number;
    int32_t truth;
};

// One step; an operand's storage is read directly, a null one is taken off the stack (the
// right operand before the left). With leavesOnly, no operand is on the stack.
template <bool leavesOnly>
inline bool runStep(const sclCompiledExpression::step& s, bool truthValue, operand* stack, int32_t& top)
{
    auto number = [&](const void* from) {
        // With leavesOnly the pointer is read without a null test, which holds for a form of one
        // step since no earlier step could have left a result.
        if (leavesOnly || from)
            return *static_cast<const double*>(from);
        return stack[top--].number;
    };
    auto truth = [&](const void* from) {
        if (leavesOnly || from)
            return *static_cast<const int32_t*>(from);
        return stack[top--].truth;
    };
    switch (s.what) {
    case operation::load:
        if (truthValue)
            stack[++top].truth = truth(s.left);
        else
            stack[++top].number = number(s.left);
        return true;
    case operation::negate: {
        double x = -number(s.left);
        stack[++top].number = x;
        return true;
    }
    case operation::arithmetic: {
        // The right operand lies on top and must be popped first; the other order would turn 7 - 2
        // into 2 - 7 when both come from the stack.
        double b = number(s.right);
        double a = number(s.left);
        double out = 0;
        // An answer other than 0 means there is no result, and the run gives up.
        if (sclBinaryOperator::numberResult(s.code, a, b, out))
            return false;
        stack[++top].number = out;
        return true;
    }
    case operation::bitwise: {
        sclValue a, b;
        b.setNumber(number(s.right));
        a.setNumber(number(s.left));
        uint32_t x = 0, y = 0;
        // An operand that getUnsigned does not accept ends the run, leaving the expression to the
        // text.
        if (!a.getUnsigned(x) || !b.getUnsigned(y))
            return false;
        stack[++top].number = sclBinaryOperator::bitwiseResult(s.code, x, y);
        return true;
    }
    case operation::compare: {
        double b = number(s.right);
        double a = number(s.left);
        stack[++top].truth = sclBinaryOperator::compareNumbers(s.code, a, b) ? 1 : 0;
        return true;
    }
    case operation::truth: {
        int32_t b = truth(s.right);
        int32_t a = truth(s.left);
        int32_t out = 0;
        if (sclBinaryOperator::truthResult(s.code, a, b, out))
            return false;
        stack[++top].truth = out;
        return true;
    }
    case operation::notTruth: {
        int32_t x = truth(s.left);
        stack[++top].truth = x == 0 ? 1 : 0;
        return true;
    }
    case operation::form: {
        double x = 0;
        int32_t t = 0;
        // Only the number is used, since element takes no subscript form with a truth value. run
        // is called rather than evaluate because include has already counted the nesting.
        if (!static_cast<const sclCompiledExpression*>(s.left)->run(x, t))
            return false;
        stack[++top].number = x;
        return true;
    }
    case operation::element: {
        const int32_t count = s.code & ~sclCompiledExpression::truthElement;
        const auto* operands = static_cast<const void* const*>(s.right);
        int32_t indices[sclCompiledExpression::maximumSubscripts];
        // Subscript results were pushed in written order, so the last is popped first: for [i + 1,
        // j + 2] the sum with j is on top.
        for (int32_t i = count - 1; i >= 0; --i)
            if (!sclSubscriptOf(number(operands[i]), indices[i]))
                return false;
        const auto* array = static_cast<const sclArray*>(s.left);
        int64_t place = 0;
        // The array is looked at anew on each run, since its storage, covered range or number of
        // dimensions may have changed after compiling.
        if (!array->placeOf(indices, count, place))
            return false;
        // For a place of -1 this wraps to a huge index, but it is used only after the test for
        // place >= 0; outside the covered range the element reads as 0.
        const auto at = static_cast<size_t>(place);
        if (s.code & sclCompiledExpression::truthElement)
            stack[++top].truth = place >= 0 ? static_cast<const sclBooleanArray*>(array)->elements[at] : 0;
        else
            stack[++top].number = place >= 0 ? static_cast<const sclNumericalArray*>(array)->elements[at] : 0;
        return true;
    }
    }
    return false;
}

// The steps of a form of more than one step, the result into out; its stack stays out of the
// frame of the common case.
[[gnu::noinline]] bool runSteps(const std::vector<sclCompiledExpression::step>& steps, bool truthValue, operand& out)
{
    operand stack[sclCompiledExpression::maximumStack];
    int32_t top = -1;
    for (const sclCompiledExpression::step& s : steps)
        if (!runStep<false>(s, truthValue, stack, top))
            return false;
    // For (a * b) + (c * d) the products go to places 0 and 1; the sum pops both and lands in
    // place 0, as any form's last result does.
    out = stack[0];
    return true;
}

}

bool sclCompiledExpression::evaluate(const sclTask& task, double& result, int32_t& truthResult) const
{
    // The limit applies to the task's own depth plus the form's: a form of nesting 3 runs up to
    // maximumNesting - 3.
    if (sclRunStateOf(task, {}).nesting > sclTask::maximumNesting - nesting)
        return false;
    return run(result, truthResult);
}

bool sclCompiledExpression::run(double& result, int32_t& truthResult) const
{
    // An operand alone, or one operator on literals and variables (the common case), runs
    // without a stack.
    operand out;
    // With top at -1 the single step writes its result to place 0, which is out itself.
    int32_t top = -1;
    if (steps.size() == 1 ? !runStep<true>(steps[0], truthValue, &out, top) : !runSteps(steps, truthValue, out))
        return false;
    if (truthValue)
        truthResult = out.truth;
    else
        result = out.number;
    return true;
}
