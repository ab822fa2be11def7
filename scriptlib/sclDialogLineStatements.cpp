// The statements and functions with which a dialog subroutine reads and changes the lines of
// the dialog's lists (the L forms) and menus (the M forms). They name the item by the variable
// bound to it and work only while the subroutine runs (the task's currentDialogEvent).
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

sclDialog& runningDialog(sclTask& task, bool menu, const char* position)
{
    if (!task.currentDialogEvent)
        sclTask::raiseAt(position, menu ? sclError::menuItemOutsideDialogSubroutine : sclError::listItemOutsideDialogSubroutine);
    return *task.currentDialogEvent;
}

bool isMissingLine(int32_t result)
{
    return result == sclError::dialogListHasNoItemWithThatNumber || result == sclError::dialogMenuHasNoItemWithThatNumber;
}

// A line operation's answer: a missing line is reported at its number, the rest at the variable.
void checkLineResult(int32_t result, const char* variableStart, const char* numberStart)
{
    if (result == sclDialogItem::lineDone)
        return;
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

void storeNumber(sclVariableReference& target, double number)
{
    sclValue value;
    value.setNumber(number);
    target.variable->setValue(target.indices, value);
}

// The head of every line statement: the running dialog and the item's variable.
struct lineStatement {
    lineStatement(sclTask& task, bool menu) : dialog(runningDialog(task, menu, task.tokenStart)), menu(menu) {}

    sclKeyword* readVariable(sclTask& task, place where)
    {
        variableStart = dialogArgumentStart(task);
        return task.parseVariableReference(sclValue::numberKind, variable, where, false);
    }
    // The operation's answer checked; numberStart null when no line number was given.
    void edit(int32_t& index, const gstr* text, const char* numberStart)
    {
        checkLineResult(dialog.editLines(menu, variable, index, text), variableStart, numberStart);
    }

    sclDialog& dialog;
    bool menu;
    const char* variableStart = nullptr;
    sclVariableReference variable;
};

// The optional last argument that receives a line number.
struct lineResult {
    sclKeyword* read(sclTask& task, sclKeyword* end)
    {
        given = end == &sclTokens().comma;
        return given ? task.parseVariableReference(sclValue::numberKind, variable, place::last, false) : end;
    }
    void store(int32_t index)
    {
        if (given)
            storeNumber(variable, index + 1);
    }

    sclVariableReference variable;
    bool given = false;
};

int32_t addLine(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    line.readVariable(task, place::beforeMore);
    gstr text;
    lineResult result;
    sclKeyword* end = result.read(task, readDialogText(task, text, place::either));
    int32_t index = -1;
    line.edit(index, &text, nullptr);
    result.store(index);
    return end->isStatementEnd();
}

int32_t setLine(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    line.readVariable(task, place::beforeMore);
    const char* numberStart = dialogArgumentStart(task);
    int32_t index = 0;
    readLineIndex(task, index, place::beforeMore);
    gstr text;
    sclKeyword* end = readDialogText(task, text, place::last);
    line.edit(index, &text, numberStart);
    return end->isStatementEnd();
}

int32_t deleteLine(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    line.readVariable(task, place::beforeMore);
    const char* numberStart = dialogArgumentStart(task);
    int32_t index = 0;
    lineResult result;
    sclKeyword* end = result.read(task, readLineIndex(task, index, place::either));
    line.edit(index, nullptr, numberStart);
    result.store(index);
    return end->isStatementEnd();
}

int32_t clearLines(sclTask& task, bool menu)
{
    lineStatement line(task, menu);
    sclKeyword* end = line.readVariable(task, place::last);
    int32_t index = -1;
    line.edit(index, nullptr, nullptr);
    return end->isStatementEnd();
}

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
    checkLineResult(dialog.getLine(menu, arguments.references[0], functionLineIndex(arguments), text), arguments.starts[0],
                    arguments.starts[1]);
    result.adoptString(text);
}

void lineExists(sclTask& task, bool menu, sclValue& result, sclArgumentList& arguments, const char* position)
{
    sclDialog& dialog = runningDialog(task, menu, position);
    gstr text;
    int32_t answer = dialog.getLine(menu, arguments.references[0], functionLineIndex(arguments), text);
    bool missing = isMissingLine(answer);
    if (!missing)
        checkLineResult(answer, arguments.starts[0], nullptr);
    result.setBoolean(missing ? 0 : 1);
}

}

int32_t sclTask::statementAddListItem() { return addLine(*this, false); }
int32_t sclTask::statementAddMenuItem() { return addLine(*this, true); }
int32_t sclTask::statementSetListItem() { return setLine(*this, false); }
int32_t sclTask::statementSetMenuItem() { return setLine(*this, true); }
int32_t sclTask::statementDeleteListItem() { return deleteLine(*this, false); }
int32_t sclTask::statementDeleteMenuItem() { return deleteLine(*this, true); }
int32_t sclTask::statementClearListItems() { return clearLines(*this, false); }
int32_t sclTask::statementClearMenuItems() { return clearLines(*this, true); }

void sclTask::functionCountListItems(sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(*this, false, true, result, arguments, position);
}

void sclTask::functionCountMenuItems(sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(*this, true, true, result, arguments, position);
}

void sclTask::functionMaxListItem(sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(*this, false, false, result, arguments, position);
}

void sclTask::functionMaxMenuItem(sclValue& result, sclArgumentList& arguments, const char* position)
{
    countLines(*this, true, false, result, arguments, position);
}

void sclTask::functionListItem(sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineText(*this, false, result, arguments, position);
}

void sclTask::functionMenuItem(sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineText(*this, true, result, arguments, position);
}

void sclTask::functionListItemExists(sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineExists(*this, false, result, arguments, position);
}

void sclTask::functionMenuItemExists(sclValue& result, sclArgumentList& arguments, const char* position)
{
    lineExists(*this, true, result, arguments, position);
}
