#include "script/sclCompiledExpression.h"

#include <algorithm>

#include "script/sclOperator.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

namespace {

using operation = sclCompiledExpression::operation;

// Reads the expression the way sclKeyword::parseExpression does, token by token through the
// task's tokenizer, and writes its steps instead of evaluating it. Each function answers
// false for what the form does not express.
class expressionCompiler {
public:
    expressionCompiler(sclTask& task, sclCompiledExpression& form) : task(task), form(form) {}

    // parseExpression at a level.
    bool expression(sclKeyword* first, int32_t level, sclKeyword*& next, bool& truth)
    {
        if (level == powerPriority) {
            if (first == &tokens.plus || first == &tokens.minus)
                return signedOperand(first, powerPriority, next, truth);
            return operand(first, powerPriority, true, next, truth);
        }
        return operand(first, level, level < sumPriority, next, truth);
    }

private:
    // parseOperand: one nesting level for the operand and the operators that join it.
    bool operand(sclKeyword* first, int32_t level, bool signAllowed, sclKeyword*& next, bool& truth)
    {
        ++depth;
        form.nesting = std::max(form.nesting, depth);
        if (!value(first, signAllowed, next, truth))
            return false;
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
            return push({operation::number, 0, number.number, nullptr});
        }
        if (auto* variable = dynamic_cast<sclVariable*>(token)) {
            if (variable->isArray())
                return false;
            next = task.parseKeyword(false);
            if (next == &tokens.openBracket || next == &tokens.openParenthesis)
                return false;
            if (auto* number = dynamic_cast<sclNumericalVariable*>(variable)) {
                truth = false;
                return push({operation::numberVariable, 0, 0, &number->value});
            }
            if (auto* boolean = dynamic_cast<sclBooleanVariable*>(variable)) {
                truth = true;
                return push({operation::truthVariable, 0, 0, &boolean->value});
            }
            return false;
        }
        if (token == &tokens.plus || token == &tokens.minus)
            return signAllowed && signedOperand(token, sumPriority, next, truth);
        auto* prefix = dynamic_cast<sclPrefixOperator*>(token);
        if (!prefix)
            return false;
        if (!expression(task.parseKeyword(true), prefix->level, next, truth))
            return false;
        if (prefix->code == sclBinaryOperator::notOperator) {
            form.steps.push_back({operation::notTruth});
            return truth;
        }
        if (next != &tokens.closeParenthesis)
            return false;
        next = task.parseKeyword(false);
        return true;
    }

    bool signedOperand(sclKeyword* sign, int32_t level, sclKeyword*& next, bool& truth)
    {
        if (!operand(task.parseKeyword(true), level, false, next, truth) || truth)
            return false;
        if (sign == &tokens.minus)
            form.steps.push_back({operation::negate});
        return true;
    }

    bool binary(sclKeyword* token, sclKeyword*& next, bool& truth)
    {
        auto* op = dynamic_cast<sclBinaryOperator*>(token);
        if (!op)
            return false;
        bool rightTruth = false;
        if (!expression(task.parseKeyword(true), op->priority, next, rightTruth) || rightTruth != truth)
            return false;
        --height;
        const int32_t code = op->code;
        if (truth) {
            if (code != sclBinaryOperator::orOperator && code != sclBinaryOperator::andOperator &&
                code != sclBinaryOperator::xorOperator && code != sclBinaryOperator::equal &&
                code != sclBinaryOperator::notEqual)
                return false;
            form.steps.push_back({operation::truth, code});
            return true;
        }
        if (code >= sclBinaryOperator::plus && code <= sclBinaryOperator::power) {
            form.steps.push_back({operation::arithmetic, code});
        } else if (code >= sclBinaryOperator::orOperator && code <= sclBinaryOperator::xorOperator) {
            form.steps.push_back({operation::bitwise, code});
        } else if (code >= sclBinaryOperator::equal && code <= sclBinaryOperator::lessOrEqual) {
            form.steps.push_back({operation::compare, code});
            truth = true;
        } else {
            return false;
        }
        return true;
    }

    bool push(const sclCompiledExpression::step& step)
    {
        form.steps.push_back(step);
        return ++height <= sclCompiledExpression::maximumStack;
    }

    sclTask& task;
    sclCompiledExpression& form;
    sclTokenSet& tokens = sclTokens();
    int32_t depth = 0;
    int32_t height = 0;  // operands on the stack
};

}

std::unique_ptr<sclCompiledExpression> sclCompiledExpression::compile(sclTask& task)
{
    auto form = std::make_unique<sclCompiledExpression>();
    expressionCompiler compiler(task, *form);
    sclKeyword* end = nullptr;
    bool truth = false;
    try {
        if (!compiler.expression(task.parseKeyword(true), wholeExpression, end, truth))
            return nullptr;
    } catch (const sclError&) {
        return nullptr;
    }
    form->end = end;
    form->endStart = task.tokenStart;
    form->after = task.readPosition;
    form->truthValue = truth;
    return form;
}

bool sclCompiledExpression::evaluate(const sclTask& task, sclValue& value) const
{
    if (task.nesting > sclTask::maximumNesting - nesting)
        return false;
    struct operand {
        double number;
        int32_t truth;
    };
    operand stack[maximumStack];
    int32_t top = -1;
    for (const step& s : steps) {
        switch (s.what) {
        case operation::number: stack[++top].number = s.number; break;
        case operation::numberVariable: stack[++top].number = *static_cast<const double*>(s.variable); break;
        case operation::truthVariable: stack[++top].truth = *static_cast<const int32_t*>(s.variable); break;
        case operation::negate: stack[top].number = -stack[top].number; break;
        case operation::arithmetic: {
            --top;
            if (sclBinaryOperator::numberResult(s.code, stack[top].number, stack[top + 1].number, stack[top].number))
                return false;
            break;
        }
        case operation::bitwise: {
            --top;
            sclValue a, b;
            a.setNumber(stack[top].number);
            b.setNumber(stack[top + 1].number);
            uint32_t x = 0, y = 0;
            if (!a.getUnsigned(x) || !b.getUnsigned(y))
                return false;
            stack[top].number = sclBinaryOperator::bitwiseResult(s.code, x, y);
            break;
        }
        case operation::compare:
            --top;
            stack[top].truth = sclBinaryOperator::compareNumbers(s.code, stack[top].number, stack[top + 1].number) ? 1 : 0;
            break;
        case operation::truth:
            --top;
            if (sclBinaryOperator::truthResult(s.code, stack[top].truth, stack[top + 1].truth, stack[top].truth))
                return false;
            break;
        case operation::notTruth: stack[top].truth = stack[top].truth == 0 ? 1 : 0; break;
        }
    }
    if (truthValue)
        value.setBoolean(stack[0].truth);
    else
        value.setNumber(stack[0].number);
    return true;
}
