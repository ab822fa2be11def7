// The flow-control statements: IF .. THEN .. ELSEIF .. ELSE .. ENDIF, WHILE .. DO .. ENDDO,
// REPEAT .. UNTIL, FOR .. TO .. STEP .. NEXT, GOTO, GOSUB, RETURN, ON and END. Programs are
// run from their text, so blocks are matched at run time: a part that does not run is read
// forward without running until its block keyword (skipToBlockEnd), and loops move the read
// position back to where they began. IF, block WHILE, FOR and NEXT that ran without error
// are kept in compiled form (runStatementForm); the skips they make are kept by the memo.
#include "script/sclFlowControl.h"

#include <algorithm>

#include "base/gexception.h"
#include "script/sclKeywordTable.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "script/sclArray.h"

using enum sclCategory;

namespace {

// Skips the rest of a statement that starts with a token already read; answers the state
// after it.
int32_t skipRestOfStatement(sclTask& task, sclKeyword* first, sclInterpreterKey key)
{
    sclSkipState state = sclSkipState::statementStart;
    sclBlockEnd found = first->matchBlock(task, sclSkipKind::statement, state);
    if (found == sclBlockEnd::none)
        found = task.skipToBlockEnd(sclSkipKind::statement, key);
    return found == sclBlockEnd::separator ? sclTask::afterSeparator : sclTask::lineStart;
}

// The single statement after THEN or DO: a new name there makes its variable only now that
// the statement runs. The form of the IF that runs it, when given, learns the statement's own.
int32_t runSingleStatement(sclTask& task, sclKeyword* first, sclInterpreterKey key, const sclStatementForm* ifForm = nullptr)
{
    sclRunState& run = sclRunStateOf(task, key);
    // IF .. THEN IF .. THEN .. on one line runs each statement inside the one before it.
    sclNestingGuard nested(task);
    if (first == &sclTokens().unknown) {
        run.readPosition = run.tokenStart;
        first = task.parseKeyword(sclNameToken::variable);
    }
    if (const sclTokenMemo::entry* known = run.tokenMemo.find(run.tokenStart); known && known->statement) {
        const char* after = run.readPosition;
        if (ifForm)
            ifForm->inner = known->statement;
        if (int32_t state = task.runStatementForm(*known->statement, key))
            return state;
        run.readPosition = after;
    }
    return first->execute(task, sclTask::singleStatement);
}

// NEXT names the loop's own variable: the same variable and, for an element, the same indices
// (as many as the array has dimensions).
bool sameElement(const sclVariableReference& a, const sclVariableReference& b)
{
    if (a.variable != b.variable)
        return false;
    size_t n = static_cast<size_t>(a.variable->isArray());
    return a.indices.size() >= n && b.indices.size() >= n &&
           std::equal(a.indices.begin(), a.indices.begin() + static_cast<long>(n), b.indices.begin());
}

// A condition: a truth value followed by the token that ends it.
sclKeyword* readCondition(sclTask& task, sclValue& condition, const char*& start, sclInterpreterKey key)
{
    start = sclRunStateOf(task, key).readPosition;
    return task.readExpression(condition);
}

// Keeps the compiled form of an IF or a WHILE whose condition has one: the read position and
// last token are those after the token that follows THEN or DO.
void rememberCondition(sclTask& task, sclStatementForm::kind_t kind, const char* keyword, const char* condition, sclKeyword* word,
                       sclKeyword* next, sclInterpreterKey key)
{
    sclRunState& run = sclRunStateOf(task, key);
    sclTokenMemo::entry* e = task.offerStatementForm(keyword, key);
    if (!e)
        return;
    if (const sclCompiledExpression* form = task.expressionFormAt(condition, word, true, key))
        e->statement = run.tokenMemo.keep({kind, nullptr, form, run.tokenStart, run.readPosition, next->isStatementEnd(), next});
}

}

int32_t sclTask::endStatement()
{
    sclKeyword* end = parseKeyword(sclNameToken::unknown);
    int32_t state = end->isStatementEnd();
    if (!state)
        end->generateStatementTermError(*this);
    return state;
}

namespace {

// ENDDO and RETURN: the statement ends, then the block it closes gives back where to go on. The
// error names the statement itself, not what follows it.
const char* endAndPop(sclTask& task, std::vector<sclRunState::sclControlPoint>& stack, int32_t empty, sclInterpreterKey key)
{
    const char* keyword = sclRunStateOf(task, key).tokenStart;
    task.endStatement();
    if (stack.empty())
        sclTask::raiseAt(keyword, empty);
    const char* position = stack.back().position;
    stack.pop_back();
    return position;
}

// The rest of an IF whose condition is false and ended its line: the part that does not run
// is passed over to the next ELSEIF (0: its condition is read next), ELSE or ENDIF.
int32_t skipFalseIfPart(sclTask& task, sclInterpreterKey key)
{
    sclBlockEnd found = task.skipToBlockEnd(sclSkipKind::ifPart, key);
    if (found == sclBlockEnd::none)
        task.raise(sclError::missingEndif);
    if (found == sclBlockEnd::elseIf)
        return 0;
    int32_t state = task.endStatement();
    if (found == sclBlockEnd::elseBlock)
        ++sclRunStateOf(task, key).ifDepth;
    return state;
}

// IF from the reading of a condition: the IF's own (first) or an ELSEIF's.
[[gnu::noinline]] int32_t runIf(sclTask& task, const char* keyword, bool first, sclInterpreterKey key)
{
    for (;;) {
        sclValue condition;
        const char* start = nullptr;
        sclKeyword* word = readCondition(task, condition, start, key);
        if (word->isStatementEnd())
            task.raise(sclError::missingThen);
        sclKeywordKind kind = word->getKeywordKind();
        if (kind != sclKeywordKind::thenWord && kind != sclKeywordKind::gotoWord && kind != sclKeywordKind::gosubWord)
            word->generateExpressionTermError(task);
        if (condition.kindOf() != sclValue::booleanKind)
            sclTask::raiseAt(start, sclError::booleanExpected);
        // IF .. GOTO and IF .. GOSUB: the jump is the statement.
        sclKeyword* next = kind == sclKeywordKind::thenWord ? task.parseKeyword(sclNameToken::unknown) : word;
        if (!next->isStatementEnd()) {
            if (!first)
                task.raise(sclError::singleStatementAfterElseif);
            rememberCondition(task, sclStatementForm::kind_t::singleIf, keyword, start, word, next, key);
            if (!condition.truth)
                return skipRestOfStatement(task, next, key);
            return runSingleStatement(task, next, key);
        }
        if (first)
            rememberCondition(task, sclStatementForm::kind_t::blockIf, keyword, start, word, next, key);
        if (condition.truth) {
            ++sclRunStateOf(task, key).ifDepth;
            return next->isStatementEnd();
        }
        if (int32_t state = skipFalseIfPart(task, key))
            return state;
        first = false;
    }
}

// The rest of a block WHILE once its condition is known.
int32_t enterWhile(sclTask& task, const char* keyword, bool truth, int32_t state, sclInterpreterKey key)
{
    if (truth) {
        sclRunStateOf(task, key).doStack.push_back({keyword});
        return state;
    }
    if (task.skipToBlockEnd(sclSkipKind::doLoop, key) == sclBlockEnd::none)
        task.raise(sclError::missingEnddo);
    return task.endStatement();
}

// FOR from its compiled form; 0 when it gave up. Apart from the loop statements that run
// each turn, so that their frame stays small.
[[gnu::noinline]] int32_t runForForm(sclTask& task, const sclStatementForm& form, sclInterpreterKey key)
{
    sclRunState& run = sclRunStateOf(task, key);
    double start = 0, limit = 0, step = 0;
    int32_t truth = 0;
    if (!form.value->evaluate(task, start, truth))
        return 0;
    // The limit and step are read with the variable already set: they may name it.
    auto* counter = static_cast<sclNumericalVariable*>(form.variable);
    const double previous = counter->value;
    counter->value = start;
    if (!form.limit->evaluate(task, limit, truth) || (form.step && (!form.step->evaluate(task, step, truth) || step == 0))) {
        counter->value = previous;
        return 0;
    }
    if (!form.step)
        step = limit < start ? -1 : 1;
    run.tokenStart = form.endStart;
    run.readPosition = form.after;
    sclVariableReference reference;
    reference.variable = counter;
    run.forStack.push_back({run.readPosition, std::move(reference), roundToValuePrecision(limit), step, counter});
    return form.state;
}

}

int32_t sclTask::runStatementForm(const sclStatementForm& form, sclInterpreterKey key)
{
    using kind_t = sclStatementForm::kind_t;
    double number = 0;
    int32_t truth = 0;
    if (form.kind == kind_t::assignment) {
        if (!form.value->evaluate(*this, number, truth))
            return 0;
        if (form.value->truthValue)
            form.variable->setBoolean(truth);
        else
            static_cast<sclNumericalVariable*>(form.variable)->value = number;
        readPosition = form.after;
        tokenStart = form.endStart;
        return form.state;
    }
    if (form.kind == kind_t::elementAssignment) {
        // As the reading: the subscripts, the value, then the element, which the block holds or
        // the reading grows it for.
        int32_t indices[sclCompiledExpression::maximumSubscripts];
        const auto count = static_cast<int32_t>(form.subscripts.size());
        for (int32_t i = 0; i < count; ++i)
            if (!form.subscripts[static_cast<size_t>(i)]->evaluate(*this, number, truth) || !sclSubscriptOf(number, indices[i]))
                return 0;
        if (!form.value->evaluate(*this, number, truth))
            return 0;
        auto* array = static_cast<sclArray*>(form.variable);
        int64_t place = 0;
        if (!array->placeToWrite(indices, count, place))
            return 0;
        if (form.value->truthValue)
            static_cast<sclBooleanArray*>(array)->elements[static_cast<size_t>(place)] = truth;
        else
            static_cast<sclNumericalArray*>(array)->elements[static_cast<size_t>(place)] = number;
        readPosition = form.after;
        tokenStart = form.endStart;
        return form.state;
    }
    // The rest are statements of every task; a task that refuses them gets the reading's error.
    if (!allows(commonCategory))
        return 0;
    const char* keyword = tokenStart;
    switch (form.kind) {
    case kind_t::next: {
        if (forStack.empty())
            return 0;
        sclForNextVector& loop = forStack.back();
        // A name that is not the loop's is left to the reading, which raises it.
        if (form.variable && loop.variable.variable != form.variable)
            return 0;
        tokenStart = form.endStart;
        if (loop.next()) {
            readPosition = loop.body;
            return afterJump;
        }
        readPosition = form.after;
        forStack.pop_back();
        return form.state;
    }
    case kind_t::singleIf:
    case kind_t::blockIf:
    case kind_t::blockWhile:
        if (!form.value->evaluate(*this, number, truth))
            return 0;
        tokenStart = form.endStart;
        readPosition = form.after;
        if (form.kind == kind_t::blockWhile)
            return enterWhile(*this, keyword, truth != 0, form.state, key);
        if (form.kind == kind_t::singleIf) {
            if (!truth)
                return skipRestOfStatement(*this, form.next, key);
            if (form.inner) {
                sclNestingGuard nested(*this);
                if (int32_t state = runStatementForm(*form.inner, key))
                    return state;
            }
            return runSingleStatement(*this, form.next, key, &form);
        }
        if (truth) {
            ++ifDepth;
            return form.state;
        }
        if (int32_t state = skipFalseIfPart(*this, key))
            return state;
        return runIf(*this, keyword, false, key);
    case kind_t::forLoop: return runForForm(*this, form, key);
    case kind_t::assignment:
    case kind_t::elementAssignment: break;
    }
    return 0;
}

int32_t statementIf(sclTask& task)
{
    const sclInterpreterKey key{};
    return runIf(task, sclRunStateOf(task, key).tokenStart, true, key);
}

int32_t statementElseIf(sclTask& task)
{
    const sclInterpreterKey key{};
    if (sclRunStateOf(task, key).ifDepth == 0)
        task.raise(sclError::elseWithoutIf);
    --sclRunStateOf(task, key).ifDepth;
    task.skipToBlockEnd(sclSkipKind::statement, key);
    if (task.skipToBlockEnd(sclSkipKind::ifEnd, key) == sclBlockEnd::none)
        task.raise(sclError::missingEndif);
    return task.endStatement();
}

int32_t statementElse(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    const char* keyword = run.tokenStart;
    task.endStatement();
    if (run.ifDepth == 0)
        sclTask::raiseAt(keyword, sclError::elseWithoutIf);
    --run.ifDepth;
    sclBlockEnd found = task.skipToBlockEnd(sclSkipKind::ifPart, key);
    if (found == sclBlockEnd::none)
        task.raise(sclError::missingEndif);
    if (found == sclBlockEnd::elseBlock || found == sclBlockEnd::elseIf)
        task.raise(sclError::duplicateElse);
    return task.endStatement();
}

int32_t statementEndIf(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    const char* keyword = run.tokenStart;
    int32_t state = task.endStatement();
    if (run.ifDepth == 0)
        sclTask::raiseAt(keyword, sclError::endifWithoutIf);
    --run.ifDepth;
    return state;
}

int32_t statementWhile(sclTask& task)
{
    const sclInterpreterKey key{};
    const char* keyword = sclRunStateOf(task, key).tokenStart;
    sclValue condition;
    const char* start = nullptr;
    sclKeyword* word = readCondition(task, condition, start, key);
    if (word->isStatementEnd())
        sclTask::raiseAt(keyword, sclError::missingDo);
    if (word->getKeywordKind() != sclKeywordKind::doWord)
        word->generateExpressionTermError(task);
    if (condition.kindOf() != sclValue::booleanKind)
        sclTask::raiseAt(start, sclError::booleanExpected);
    sclKeyword* next = task.parseKeyword(sclNameToken::unknown);
    if (next->isStatementEnd()) {
        rememberCondition(task, sclStatementForm::kind_t::blockWhile, keyword, start, word, next, key);
        return enterWhile(task, keyword, condition.truth != 0, next->isStatementEnd(), key);
    }
    if (!condition.truth)
        return skipRestOfStatement(task, next, key);
    int32_t state = runSingleStatement(task, next, key);
    if (state == sclTask::programEnded || state == sclTask::stopped)
        return state;
    // The loop repeats; a jump that the statement made gives way to this one.
    sclRunStateOf(task, key).readPosition = keyword;
    return sclTask::afterJump;
}

int32_t statementEndDo(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    run.readPosition = endAndPop(task, run.doStack, sclError::enddoWithoutDo, key);
    return sclTask::afterJump;
}

int32_t statementRepeat(sclTask& task)
{
    const sclInterpreterKey key{};
    int32_t state = task.endStatement();
    sclRunStateOf(task, key).repeatStack.push_back({sclRunStateOf(task, key).readPosition});
    return state;
}

int32_t statementUntil(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    const char* keyword = run.tokenStart;
    sclValue condition;
    const char* start = nullptr;
    sclKeyword* end = readCondition(task, condition, start, key);
    int32_t state = end->isStatementEnd();
    if (!state)
        end->generateExpressionTermError(task);
    if (condition.kindOf() != sclValue::booleanKind)
        sclTask::raiseAt(start, sclError::booleanExpected);
    if (run.repeatStack.empty())
        sclTask::raiseAt(keyword, sclError::untilWithoutRepeat);
    if (condition.truth) {
        run.repeatStack.pop_back();
        return state;
    }
    run.readPosition = run.repeatStack.back().position;
    return sclTask::afterJump;
}

int32_t statementFor(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    sclTokenSet& tokens = sclTokens();
    const char* keyword = run.tokenStart;
    const char* variableStart = run.readPosition;
    sclVariableReference reference;
    sclKeyword* token = task.parseKeyword(sclNameToken::variable)->parseReference(task, reference, false);
    if (token != &tokens.equal)
        token->generateReferenceTermError(task, true, false);
    const char* equalSign = run.tokenStart;
    if (reference.variable->getType() != sclValue::numberKind)
        sclTask::raiseAt(variableStart, sclError::numericalVariableExpected);

    const char* startStart = run.readPosition;
    sclValue start;
    token = task.readExpression(start);
    sclKeyword* to = token;
    if (token->isStatementEnd())
        task.raise(sclError::missingTo);
    if (token->getKeywordKind() != sclKeywordKind::toWord)
        token->generateExpressionTermError(task);
    double startNumber = start.number;
    if (!reference.variable->setValue(reference.indices, start))
        sclTask::raiseAt(equalSign, sclError::typeMismatch);

    const char* limitStart = run.readPosition;
    sclValue limit;
    token = task.readExpression(limit);
    if (!token->isStatementEnd() && token->getKeywordKind() != sclKeywordKind::stepWord)
        token->generateExpressionTermError(task);
    if (limit.kindOf() != sclValue::numberKind)
        sclTask::raiseAt(limitStart, sclError::numberExpected);

    sclKeyword* limitEnd = token;
    const char* stepStart = nullptr;
    double step = limit.number < startNumber ? -1 : 1;
    if (!token->isStatementEnd()) {
        stepStart = run.readPosition;
        sclValue given;
        token = task.readExpression(given);
        if (!token->isStatementEnd())
            token->generateExpressionTermError(task);
        if (given.kindOf() != sclValue::numberKind)
            sclTask::raiseAt(stepStart, sclError::numberExpected);
        if (given.number == 0)
            sclTask::raiseAt(stepStart, sclError::illegalValue);
        step = given.number;
    }
    sclVariable* counter = reference.variable;
    sclNumericalVariable* plain =
        reference.indices.empty() && !counter->isArray() ? static_cast<sclNumericalVariable*>(counter) : nullptr;
    if (sclTokenMemo::entry* e = task.offerStatementForm(keyword, key); e && plain) {
        const sclCompiledExpression* startForm = task.expressionFormAt(startStart, to, false, key);
        const sclCompiledExpression* limitForm = task.expressionFormAt(limitStart, limitEnd, false, key);
        const sclCompiledExpression* stepForm = stepStart ? task.expressionFormAt(stepStart, token, false, key) : nullptr;
        if (startForm && limitForm && (!stepStart || stepForm))
            e->statement = run.tokenMemo.keep({sclStatementForm::kind_t::forLoop, plain, startForm, run.tokenStart,
                                               run.readPosition, token->isStatementEnd(), nullptr, limitForm, stepForm});
    }
    run.forStack.push_back({run.readPosition, std::move(reference), roundToValuePrecision(limit.number), step, plain});
    return token->isStatementEnd();
}

int32_t statementNext(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    const char* keyword = run.tokenStart;
    sclKeyword* token = task.parseKeyword(sclNameToken::variable);
    sclVariableReference named;
    const char* namedStart = nullptr;
    if (!token->isStatementEnd()) {
        namedStart = run.tokenStart;
        token = token->parseReference(task, named, false);
        if (!token->isStatementEnd())
            token->generateReferenceTermError(task, false, false);
    }
    // The statement reads the same each time: what it names, where it ends.
    if (sclTokenMemo::entry* e = task.offerStatementForm(keyword, key)) {
        if (!named.variable || !named.variable->isArray())
            e->statement = run.tokenMemo.keep({sclStatementForm::kind_t::next, named.variable, nullptr, run.tokenStart,
                                               run.readPosition, token->isStatementEnd(), nullptr});
    }
    if (run.forStack.empty())
        sclTask::raiseAt(keyword, sclError::nextWithoutFor);
    sclRunState::sclForNextVector& loop = run.forStack.back();
    if (namedStart && !sameElement(named, loop.variable))
        sclTask::raiseAt(namedStart, sclError::wrongNextVariable);
    if (loop.next()) {
        run.readPosition = loop.body;
        return sclTask::afterJump;
    }
    run.forStack.pop_back();
    return token->isStatementEnd();
}

bool sclRunState::sclForNextVector::next()
{
    double sum = 0;
    if (plain) {
        sum = plain->value + step;
        plain->value = sum;
    } else {
        sclValue value;
        variable.variable->getValue(variable.indices, value);
        if (value.kindOf() != sclValue::numberKind)
            throw gtextException("variable not numerical in sclForNextVector::next()");
        sum = value.number + step;
        value.setNumber(sum);
        variable.variable->setValue(variable.indices, value);
    }
    double rounded = roundToValuePrecision(sum);
    return step > 0 ? rounded <= limit : rounded >= limit;
}

int32_t statementGoto(sclTask& task)
{
    const sclInterpreterKey key{};
    const char* target = nullptr;
    task.parseLineNumber(target, false);
    sclRunStateOf(task, key).readPosition = target;
    return sclTask::afterJump;
}

int32_t statementGosub(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    const char* keyword = run.tokenStart;
    const char* target = nullptr;
    task.parseLineNumber(target, false);
    if (run.gosubStack.size() >= sclTask::maximumGosubDepth)
        sclTask::raiseAt(keyword, sclError::nestingTooDeep);
    run.gosubStack.push_back({run.readPosition});
    run.readPosition = target;
    return sclTask::afterJump;
}

int32_t statementReturn(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    const char* back = endAndPop(task, run.gosubStack, sclError::returnWithoutGosub, key);
    if (!back)
        return sclTask::subroutineReturned;
    run.readPosition = back;
    return sclTask::afterJump;
}

int32_t statementOn(sclTask& task)
{
    const sclInterpreterKey key{};
    sclRunState& run = sclRunStateOf(task, key);
    const char* keyword = run.tokenStart;
    const char* start = run.readPosition;
    sclValue selector;
    sclKeyword* word = task.readExpression(selector);
    if (word->isStatementEnd())
        task.raise(sclError::missingGotoOrGosub);
    sclKeywordKind kind = word->getKeywordKind();
    if (kind != sclKeywordKind::gotoWord && kind != sclKeywordKind::gosubWord)
        word->generateExpressionTermError(task);
    if (selector.kindOf() != sclValue::numberKind)
        sclTask::raiseAt(start, sclError::numberExpected);
    // Every target is looked up before one is chosen.
    std::vector<const char*> targets;
    sclKeyword* end = nullptr;
    do {
        const char* target = nullptr;
        end = task.parseLineNumber(target, true);
        targets.push_back(target);
    } while (end == &sclTokens().comma);
    uint32_t k = 0;
    if (selector.getPositive(k) && k <= targets.size()) {
        if (kind == sclKeywordKind::gosubWord) {
            if (run.gosubStack.size() >= sclTask::maximumGosubDepth)
                sclTask::raiseAt(keyword, sclError::nestingTooDeep);
            run.gosubStack.push_back({run.readPosition});
        }
        run.readPosition = targets[k - 1];
        return sclTask::afterJump;
    }
    return end->isStatementEnd();
}

int32_t statementEnd(sclTask& task)
{
    task.endStatement();
    return sclTask::programEnded;
}
