// The statements and functions with which a dialog subroutine reads and changes the lines of
// the dialog's lists (the L forms) and menus (the M forms). They name the item by the variable
// bound to it and work only while the subroutine runs (sclTask::dialogInSubroutine).
#include "scriptlib/sclDialogStatements.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "script/sclArgumentList.h"
#include "script/sclDialog.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "scriptlib/sclDialogArguments.h"

namespace {

using place = sclTask::argumentPlace;

// The dialog whose subroutine is running now; without one, an error at position. The menu flag
// only selects which error that is.
sclDialog& runningDialog(sclTask& task, bool menu, const char* position)
{
    sclDialog* running = task.dialogInSubroutine();
    if (!running)
        sclTask::raiseAt(position, menu ? sclError::menuItemOutsideDialogSubroutine : sclError::listItemOutsideDialogSubroutine);
    return *running;
}

// Both codes are tested whichever form is in use, so callers need not pass the menu flag.
bool isMissingLine(int32_t result)
{
    return result == sclError::dialogListHasNoItemWithThatNumber || result == sclError::dialogMenuHasNoItemWithThatNumber;
}

// A line operation's answer: a missing line is reported at its number, the rest at the variable.
void checkLineResult(int32_t result, const char* variableStart, const char* numberStart)
{
    if (result == sclDialogItem::lineDone)
        return;
    // The answer itself serves as the error code. Forms without a line number pass a null
    // numberStart, and their errors then fall back to the variable.
    sclTask::raiseAt(isMissingLine(result) && numberStart ? numberStart : variableStart, result);
}

// A line number argument: index n - 1.
sclKeyword* readLineIndex(sclTask& task, int32_t& index, place where)
{
    sclValue value;
    sclKeyword* end = task.parseExpression(sclValue::positiveRange, value, where);
    uint32_t n = 0;
    value.getPositive(n);
    index = n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() - 1
                                                                           : static_cast<int32_t>(n) - 1;
    return end;
}

// The value is stored through the reference's indices, so the target may be an element of an
// array.
void storeNumber(sclVariableReference& target, double number)
{
    sclValue value;
    value.setNumber(number);
    target.variable->setValue(target.indices, value);
}

// What every line statement reads: the running dialog, the item's variable, a line number
// where the form has one and, where it is given, the variable that receives the line number
// the operation leaves. The index is -1 until a line number is read.
struct lineStatement {
    // The dialog is looked up before any argument is read. At that moment lastTokenStart still
    // gives the token before the arguments, and an error about a missing dialog is placed there.
    lineStatement(sclTask& task, bool menu) : task(task), dialog(runningDialog(task, menu, task.lastTokenStart())), menu(menu) {}

    sclKeyword* readVariable(place where)
    {
        // The start is noted before parsing moves on, because edit needs it later for its errors.
        variableStart = dialogArgumentStart(task);
        return task.parseVariableReference(sclValue::numberKind, variable, where, false);
    }
    sclKeyword* readIndex(place where)
    {
        numberStart = dialogArgumentStart(task);
        return readLineIndex(task, index, where);
    }
    // The parameter is the keyword that ended the argument before. Only a comma means that a
    // result variable follows; otherwise the keyword is handed back unchanged, so the caller can
    // still test it for the end of the statement.
    sclKeyword* readResult(sclKeyword* end)
    {
        withResult = end == &sclTokens().comma;
        return withResult ? task.parseVariableReference(sclValue::numberKind, result, place::last, false) : end;
    }
    // Checks the operation's answer, then stores the line number it leaves.
    void edit(const gstr* text)
    {
        // The text and the index together tell which operation is meant. A text without a line
        // number (index -1) adds a line and with one sets that line; a null text with a line
        // number deletes that line and without one clears them all. The index must therefore stay
        // -1 in forms that read no number.
        checkLineResult(dialog.editLines(menu, variable, index, text), variableStart, numberStart);
        if (withResult)
            storeNumber(result, index + 1);
    }

    sclTask& task;
    sclDialog& dialog;
    bool menu;
    const char* variableStart = nullptr;
    const char* numberStart = nullptr;
    sclVariableReference variable;
    int32_t index = -1;
    bool withResult = false;
    sclVariableReference result;
};

int32_t addLine(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    line.readVariable(place::beforeMore);
    gstr text;
    // The text may end the statement or be followed by the result variable, hence place::either.
    // The text is read first, and the keyword that ended it decides whether readResult reads on.
    sclKeyword* end = line.readResult(readDialogText(task, text, place::either));
    line.edit(&text);
    return end->isStatementEnd();
}

int32_t setLine(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    line.readVariable(place::beforeMore);
    line.readIndex(place::beforeMore);
    gstr text;
    // This form has no result variable, so the text must be the last argument.
    sclKeyword* end = readDialogText(task, text, place::last);
    line.edit(&text);
    return end->isStatementEnd();
}

int32_t deleteLine(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    line.readVariable(place::beforeMore);
    // The line number is read first; the keyword after it tells readResult whether a variable
    // follows.
    sclKeyword* end = line.readResult(line.readIndex(place::either));
    line.edit(nullptr);
    return end->isStatementEnd();
}

int32_t clearLines(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    sclKeyword* end = line.readVariable(place::last);
    // No line number was read, so the index is still -1 and the null text applies to the whole
    // list or menu.
    line.edit(nullptr);
    return end->isStatementEnd();
}

// Serves four functions: onlyPresent is true for the two counting forms and false for the two that
// ask for the highest line.
void countLines(sclTask& task, bool menu, bool onlyPresent, sclValue& result, sclArgumentList& arguments, const char* position)
{
    sclDialog& dialog = runningDialog(task, menu, position);
    int32_t count = 0;
    checkLineResult(dialog.countLines(menu, arguments.references[0], onlyPresent, count), arguments.starts[0], nullptr);
    result.setNumber(count);
}

int32_t functionLineIndex(const sclArgumentList& arguments)
{
    double n = std::floor(arguments.values[0].number + 0.5);
    return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() - 1 : static_cast<int32_t>(n) - 1;
}

void lineText(sclTask& task, bool menu, sclValue& result, sclArgumentList& arguments, const char* position)
{
    sclDialog& dialog = runningDialog(task, menu, position);
    gstr text;
    // A missing line is an error here, reported at the line number; lineExists answers the same
    // case with false.
    checkLineResult(dialog.getLine(menu, arguments.references[0], functionLineIndex(arguments), text), arguments.starts[0],
                    arguments.starts[1]);
    result.adoptString(text);
}

void lineExists(sclTask& task, bool menu, sclValue& result, sclArgumentList& arguments, const char* position)
{
    sclDialog& dialog = runningDialog(task, menu, position);
    gstr text;
    // The line is fetched only for the answer code; its text is dropped.
    int32_t answer = dialog.getLine(menu, arguments.references[0], functionLineIndex(arguments), text);
    bool missing = isMissingLine(answer);
    // A missing line is a proper answer to this question, but other failures still raise an error
    // at the variable.
    if (!missing)
        checkLineResult(answer, arguments.starts[0], nullptr);
    result.setBoolean(missing ? 0 : 1);
}

}

// Each pair below shares one routine; false selects the dialog's lists and true its menus.
int32_t statementAddListItem(sclTask& task) { return addLine(task, false); }
int32_t statementAddMenuItem(sclTask& task) { return addLine(task, true); }
int32_t statementSetListItem(sclTask& task) { return setLine(task, false); }
int32_t statementSetMenuItem(sclTask& task) { return setLine(task, true); }
int32_t statementDeleteListItem(sclTask& task) { return deleteLine(task, false); }
int32_t statementDeleteMenuItem(sclTask& task) { return deleteLine(task, true); }
int32_t statementClearListItems(sclTask& task) { return clearLines(task, false); }
int32_t statementClearMenuItems(sclTask& task) { return clearLines(task, true); }

void functionCountListItems(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(task, false, true, result, arguments, position);
}

void functionCountMenuItems(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(task, true, true, result, arguments, position);
}

void functionMaxListItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(task, false, false, result, arguments, position);
}

void functionMaxMenuItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(task, true, false, result, arguments, position);
}

void functionListItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineText(task, false, result, arguments, position);
}

void functionMenuItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineText(task, true, result, arguments, position);
}

void functionListItemExists(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineExists(task, false, result, arguments, position);
}

void functionMenuItemExists(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineExists(task, true, result, arguments, position);
}
