// The readers with which statements take their arguments: an expression of allowed kinds, a
// variable reference, a line number and a print list. Expressions are evaluated while they are
// read; errors about an argument stand at its start.
#include <algorithm>

#include "base/gexception.h"
#include "base/gnumFormat.h"
#include "platform/charclass.h"
#include "platform/shownText.h"
#include "script/gargument.h"
#include "script/sclArgumentList.h"
#include "script/sclKeywordTable.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "script/sclVariable.h"

namespace {

// The end of one argument: "," where more follow, the statement's end after the last.
void checkArgumentEnd(sclTask& task, sclKeyword* end, sclTask::argumentPlace place)
{
    if (end != &sclTokens().comma) {
        if (!end->isStatementEnd())
            end->generateExpressionTermError(task);
        if (place == sclTask::argumentPlace::beforeMore)
            task.raise(sclError::tooFewArguments);
    } else if (place == sclTask::argumentPlace::last) {
        task.raise(sclError::tooManyArguments);
    }
}

}

sclKeyword* sclTask::endWithoutArguments()
{
    sclKeyword* next = parseKeyword(sclNameToken::unknown);
    if (next->isStatementEnd())
        return next;
    readPosition = tokenStart;
    return nullptr;
}

sclKeyword* sclTask::readExpression(sclValue& value)
{
    const char* start = readPosition;
    const sclTokenMemo::entry* known = tokenMemo.find(start);
    if (known && known->form && known->form->evaluate(*this, value)) {
        readPosition = known->form->after;
        tokenStart = known->form->endStart;
        return known->form->end;
    }
    // A form that gave up leaves the reading to raise the error where it stands.
    sclKeyword* end = parseKeyword(sclNameToken::variable)->parseExpression(*this, value, wholeExpression);
    sclTokenMemo::entry* e = tokenMemo.find(start);
    if (!e || e->formTried || !compileLines)
        return end;
    e->formTried = true;
    const char* after = readPosition;
    const char* last = tokenStart;
    readPosition = start;
    std::unique_ptr<sclCompiledExpression> form = sclCompiledExpression::compile(*this);
    // The form must end where the reading ended; anything else is left to the reading.
    if (form && form->end == end && form->after == after && form->endStart == last) {
        if ((e = tokenMemo.find(start)))
            e->form = tokenMemo.keep(std::move(form));
    }
    readPosition = after;
    tokenStart = last;
    return end;
}

const sclCompiledExpression* sclTask::expressionFormAt(const char* start, sclKeyword* end, bool truthValue, sclInterpreterKey)
{
    const sclTokenMemo::entry* known = tokenMemo.find(start);
    const sclCompiledExpression* form = known ? known->form : nullptr;
    return form && form->end == end && form->truthValue == truthValue ? form : nullptr;
}

sclTokenMemo::entry* sclTask::offerStatementForm(const char* statement, sclInterpreterKey)
{
    sclTokenMemo::entry* e = tokenMemo.find(statement);
    if (!e || e->statementTried || !compileLines)
        return nullptr;
    e->statementTried = true;
    return e;
}

sclKeyword* sclTask::parseExpression(int32_t mask, sclValue& value, argumentPlace place)
{
    const char* start = readPosition;
    sclKeyword* end = readExpression(value);
    checkArgumentEnd(*this, end, place);
    if (!(value.kind & mask))
        raiseAt(start, scriptErrorForMissingKind(mask));
    return end;
}

sclKeyword* sclTask::parseVariableReference(int32_t kind, sclVariableReference& reference, argumentPlace place, bool wholeArray)
{
    const char* start = readPosition;
    sclKeyword* end = parseKeyword(sclNameToken::variable)->parseReference(*this, reference, wholeArray);
    if (end != &sclTokens().comma) {
        if (!end->isStatementEnd())
            end->generateReferenceTermError(*this, false, wholeArray);
        if (place == argumentPlace::beforeMore)
            raise(sclError::tooFewArguments);
    } else if (place == argumentPlace::last) {
        raise(sclError::tooManyArguments);
    }
    if (reference.variable->getType() != kind) {
        switch (kind) {
        case sclValue::stringKind: raiseAt(start, sclError::stringVariableExpected);
        case sclValue::numberKind: raiseAt(start, sclError::numericalVariableExpected);
        case sclValue::booleanKind: raiseAt(start, sclError::booleanVariableExpected);
        default: break;
        }
    }
    return end;
}

sclKeyword* sclTask::parseLineNumber(const char*& position, bool list)
{
    const char* start = readPosition;
    sclValue value;
    sclKeyword* end = readExpression(value);
    if (!end->isStatementEnd() && (!list || end != &sclTokens().comma))
        end->generateExpressionTermError(*this);
    uint32_t number = 0;
    if (!value.getUnsigned(number))
        raiseAt(start, sclError::illegalLineNumber);
    const char* line = programSource.findLine(number);
    if (!line)
        raiseAt(start, sclError::unknownLineNumber);
    position = line;
    return end;
}

namespace {

// A list may name one long text many times, and the print line carries over from statement to
// statement: both are checked as they grow, the print line by the length it stands for.
//
// The print line keeps what its window may show of it (platform/shownText.h) and only counts
// the bytes beyond, for the mark the line ends with when it is shown: a loop that prints a text
// of megabytes copies no more of it than that. A text variable named alone is read in place,
// without the copy that evaluating it would make.
class printListText {
public:
    printListText(sclTask& task, gstr& text, bool printLine, bool printableOnly, sclInterpreterKey key)
        : task(task), text(text), printLine(printLine), printableOnly(printableOnly), key(key)
    {}
    void append(const char* bytes, int32_t count, const char* start)
    {
        sclTask::checkTextLength(length() + count, start);
        if (!printLine) {
            text.append(bytes, count);
            return;
        }
        if (task.printLine().leftOut == 0) {
            const int32_t room = static_cast<int32_t>(longestShownText + shownMarkRoom);
            const int32_t taken = std::clamp(room - text.length, 0, count);
            text.append(bytes, taken);
            count -= taken;
        }
        task.printLine().leftOut += count;
    }
    // A value of the list, its text taken over where nothing is on the line yet.
    void appendValue(sclValue& item, const char* start)
    {
        gstr word;
        switch (item.kindOf()) {
        case sclValue::stringKind:
            if (!printLine && text.length == 0) {
                checkPrintable(item.text, start);
                sclTask::checkTextLength(item.text.length, start);
                text = static_cast<gstr&&>(item.text);
                return;
            }
            return appendText(item.text, start);
        case sclValue::numberKind:
            // What the user reads: the locale's decimal separator.
            gnumFormat(10, 0, nullptr).appendToStringExp(word, item.number);
            break;
        default: word.loadString(item.truth ? 59025 : 59026); break;
        }
        append(word.data, word.length, start);
    }
    void appendText(const gstr& value, const char* start)
    {
        checkPrintable(value, start);
        append(value.data, value.length, start);
    }
    // The text of a text variable that the token names alone in the list, and the token after
    // it; null (the read position as it was) for any other item. Only the print line reads in
    // place: elsewhere the whole text is copied anyway.
    const gstr* plainTextVariable(sclKeyword* token, sclKeyword*& next)
    {
        auto* variable = printLine ? dynamic_cast<sclStringVariable*>(token) : nullptr;
        if (!variable)
            return nullptr;
        const char* position = sclRunStateOf(task, key).readPosition;
        const char* start = sclRunStateOf(task, key).tokenStart;
        next = task.parseKeyword(sclNameToken::unknown);
        if (next->isStatementEnd() || next == &sclTokens().comma || next == &sclTokens().semicolon)
            return &variable->value;
        sclRunStateOf(task, key).readPosition = position;
        sclRunStateOf(task, key).tokenStart = start;
        return nullptr;
    }

private:
    int64_t length() const { return static_cast<int64_t>(text.length) + (printLine ? task.printLine().leftOut : 0); }
    void checkPrintable(const gstr& value, const char* start)
    {
        if (printableOnly && !value.isPrintable())
            sclTask::raiseAt(start, sclError::nonPrintableCharacters);
    }

    sclTask& task;
    gstr& text;
    const bool printLine;
    const bool printableOnly;
    [[no_unique_address]] const sclInterpreterKey key;
};

}

sclKeyword* sclTask::parsePrintList(gstr& text, bool usePrintLine, bool newlineMode, bool printableOnly)
{
    sclTokenSet& tokens = sclTokens();
    const char separator = printableOnly ? ' ' : '\t';
    printListText list(*this, text, usePrintLine, printableOnly, {});
    if (usePrintLine) {
        text = static_cast<gstr&&>(printed.text);
        printed.text.clear();
        if (!printed.open)
            list.append("\n", 1, tokenStart);
    }
    if (text.isNull())
        text = "";
    bool endsWithSeparator = false;
    sclKeyword* token = parseKeyword(sclNameToken::variable);
    while (token == &tokens.comma) {
        list.append(&separator, 1, tokenStart);
        endsWithSeparator = true;
        token = parseKeyword(sclNameToken::variable);
    }
    while (!token->isStatementEnd()) {
        const char* start = tokenStart;
        sclKeyword* next = nullptr;
        if (const gstr* value = list.plainTextVariable(token, next)) {
            list.appendText(*value, start);
            token = next;
        } else {
            sclValue item;
            token = token->parseExpression(*this, item, wholeExpression);
            list.appendValue(item, start);
        }
        endsWithSeparator = false;
        if (token->isStatementEnd())
            break;
        if (token == &tokens.comma) {
            while (token == &tokens.comma) {
                list.append(&separator, 1, tokenStart);
                token = parseKeyword(sclNameToken::variable);
            }
        } else if (token == &tokens.semicolon) {
            token = parseKeyword(sclNameToken::variable);
        } else {
            token->generateExpressionTermError(*this);
        }
        endsWithSeparator = true;
    }
    if (endsWithSeparator && !newlineMode)
        raiseAt(tokenStart, sclError::badExpressionListTermination);
    if (usePrintLine) {
        printed.open = endsWithSeparator;
        printed.text = static_cast<gstr&&>(text);
        text.clear();
    } else if (!endsWithSeparator && newlineMode) {
        list.append("\n", 1, tokenStart);
    }
    return token;
}

sclTask::parentAssignment sclTask::readParentAssignment()
{
    parentAssignment assignment;
    assignment.nameStart = readPosition;
    sclValue name;
    parseExpression(sclValue::stringKind, name, argumentPlace::beforeMore);
    assignment.valueStart = readPosition;
    assignment.end = parseExpression(0xFF, assignment.value, argumentPlace::last);
    name.getString(assignment.name);
    if (!isParentVariableName(assignment.name))
        raiseAt(assignment.nameStart, sclError::illegalValue);
    return assignment;
}

int32_t sclTask::setParentVariable()
{
    parentAssignment assignment = readParentAssignment();
    sclVariable* variable = getParentVariable(assignment.name);
    if (!variable || variable->isArray())
        raiseAt(assignment.nameStart, sclError::illegalValue);
    if (!variable->setValue(assignment.value))
        raiseAt(assignment.valueStart, sclError::typeMismatch);
    return assignment.end->isStatementEnd();
}

void sclTask::getParentVariableValue(int32_t kind, sclValue& result, sclArgumentList& arguments, const char* position)
{
    const char* start = arguments.starts.empty() ? position : arguments.starts[0];
    gstr name;
    if (arguments.values.empty() || !arguments.values[0].copyString(name))
        raiseAt(start, sclError::illegalValue);
    sclVariable* variable = nullptr;
    if (isParentVariableName(name, kind))
        variable = getParentVariable(name);
    if (!variable || variable->isArray())
        raiseAt(start, sclError::illegalValue);
    std::vector<int32_t> none;
    variable->getValue(none, result);
}

sclVariable* sclTask::getParentVariable(const gstr& name)
{
    (void)name;
    throw gtextException("sclTask::getParentVariable() was called");
}
