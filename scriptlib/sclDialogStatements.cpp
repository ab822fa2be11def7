// The statements that build a script dialog item by item (on the task's dialog under
// construction) and DIALOG, which runs it. Each item that shows a value is bound to a variable
// whose value is read at once, so that a cancel can give it back.
#include "scriptlib/sclDialogStatements.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "script/sclDialog.h"
#include "script/sclDialogList.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "scriptlib/sclDialogArguments.h"

namespace {

using place = sclTask::argumentPlace;

// Resource id of the caption that statementCancelButton loads when the statement has no argument.
constexpr int cancelText = 59055; // "Annuler"

// Tokens are compared by address: the comma is one shared entry of sclTokens(), so no text
// comparison is needed.
bool isComma(sclKeyword* token) { return token == &sclTokens().comma; }

// The statement's keyword, where its own errors are reported.
const char* statementStart(sclTask& task) { return task.lastTokenStart(); }

// Narrows to int32_t by clamping instead of wrapping: 3000000000 becomes 2147483647, where a plain
// cast would turn it negative.
int32_t positiveOf(const sclValue& value)
{
    uint32_t n = 0;
    value.getPositive(n);
    return n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                          : static_cast<int32_t>(n);
}

// Gives back the token that ended the expression, which callers test for a comma to learn whether
// another argument follows.
sclKeyword* readPositive(sclTask& task, int32_t& n, place where)
{
    sclValue value;
    sclKeyword* end = task.parseExpression(sclValue::positiveRange, value, where);
    n = positiveOf(value);
    return end;
}

// An argument that is a text or a positive integer (29 for anything else).
struct textOrCount {
    // Tells which of the two fields below was filled; the other keeps its default.
    bool isText = false;
    gstr text;
    int32_t count = 0;
};

sclKeyword* readTextOrCount(sclTask& task, textOrCount& out)
{
    sclValue value;
    // Both kinds are allowed in one parse because the argument's meaning is known only once it has
    // been evaluated. The kind of the value then picks the branch.
    sclKeyword* end = task.parseExpression(sclValue::stringKind | sclValue::positiveRange, value, place::either);
    out.isText = value.kindOf() == sclValue::stringKind;
    if (out.isText) {
        value.getString(out.text);
        if (out.text.isNull())
            out.text = "";
    } else {
        out.count = positiveOf(value);
    }
    return end;
}

// The dialog under construction, made on the first item statement.
sclDialog& getDialog(sclTask& task) { return task.dialogToBuild(); }

// Takes ownership of the item. A null variable means that the item shows no value and is added
// unbound; otherwise the reference is copied into the call together with the statement's position.
void addItem(sclTask& task, const char* statement, std::unique_ptr<sclDialogItem> item, const sclVariableReference* variable)
{
    sclDialog& dialog = getDialog(task);
    int32_t number = variable ? dialog.addBoundItem(std::move(item), *variable, statement) : dialog.addItem(std::move(item));
    // A full dialog: the ids of another item would meet the buttons'.
    if (number < 0)
        sclTask::raiseAt(statement, sclError::illegalValue);
}

// Reads label and variable, then a tail that depends on the kind. integerEdit takes units,
// minimum, maximum and width, where units may be left out; the other kinds take units and width,
// or the width alone.
int32_t editStatement(sclTask& task, int32_t kind)
{
    // Must come before any parsing, which moves the task's last token on and would lose the
    // keyword's position.
    const char* statement = statementStart(task);
    auto item = std::make_unique<sclDialogEdit>();
    item->kind = kind;
    readDialogText(task, item->label, place::beforeMore);
    sclVariableReference variable;
    // The kind of variable follows the kind of item, so item->kind is set above, ahead of this
    // isNumeric() call.
    sclKeyword* end = task.parseVariableReference(item->isNumeric() ? sclValue::numberKind : sclValue::stringKind, variable,
                                                  place::either, false);
    if (kind == sclDialogEdit::integerEdit) {
        // Infinite limits stand for "no limit": with only units given, both stay as they are, and
        // a lone minimum leaves the top open.
        item->minimum = -std::numeric_limits<double>::infinity();
        item->maximum = std::numeric_limits<double>::infinity();
        if (isComma(end)) {
            sclValue first;
            // The first argument may be the units or already the minimum; its kind tells them
            // apart. So 5, 10, 20 gives minimum 5, maximum 10 and width 20, and "kg", 5, 10, 20
            // gives the same with units.
            end = task.parseExpression(sclValue::stringKind | sclValue::numberKind, first, place::either);
            bool withMinimum = first.kindOf() == sclValue::numberKind;
            if (withMinimum) {
                item->minimum = first.number;
            } else {
                first.getString(item->units);
                if (isComma(end)) {
                    sclValue minimum;
                    end = task.parseExpression(sclValue::numberKind, minimum, place::either);
                    item->minimum = minimum.number;
                    withMinimum = true;
                }
            }
            // A maximum can only follow a minimum. After units alone, end is not a comma and this
            // part is passed over.
            if (withMinimum && isComma(end)) {
                // Kept before the parse so that a bad maximum is reported at its own argument and
                // not at the statement.
                const char* maximumStart = dialogArgumentStart(task);
                sclValue maximum;
                end = task.parseExpression(sclValue::numberKind, maximum, place::either);
                // Both limits are rounded to the precision of script values first, so a difference
                // too small for a script to express is no error. Equal limits pass; a minimum of
                // 10 with a maximum of 5 raises illegalValue. The limits stored are the unrounded
                // ones.
                if (roundToValuePrecision(maximum.number) < roundToValuePrecision(item->minimum))
                    sclTask::raiseAt(maximumStart, sclError::illegalValue);
                item->maximum = maximum.number;
                if (isComma(end))
                    end = readPositive(task, item->width, place::last);
            }
        }
    } else if (isComma(end)) {
        // A text here is the units and may be followed by a width; a number is the width and ends
        // the list. So "kg", 8 sets both and 8 sets only the width, while 8, "kg" raises
        // tooManyArguments.
        textOrCount next;
        end = readTextOrCount(task, next);
        if (next.isText) {
            item->units = next.text;
            if (isComma(end))
                end = readPositive(task, item->width, place::last);
        } else {
            item->width = next.count;
            // Units come before the width, never after it.
            if (isComma(end))
                task.raise(sclError::tooManyArguments);
        }
    }
    // The item joins the dialog only after its whole statement has been read, so an error raised
    // above leaves the dialog without a half-filled item.
    addItem(task, statement, std::move(item), &variable);
    return end->isStatementEnd();
}

// Lines after a list's or menu's head, each after a comma, added to the item.
sclKeyword* readLines(sclTask& task, sclKeyword* end, sclDialogLines& lines)
{
    // Expects end to be the token after the previous argument, and hands back the first token that
    // is not a comma. With no comma at the start it reads nothing.
    while (isComma(end)) {
        gstr line;
        end = readDialogText(task, line, place::either);
        if (lines.count(false) >= sclDialogLines::maximumCount)
            task.raise(sclError::illegalValue);
        // The limit was tested just before, so a line is appended only while there is room and the
        // item cannot grow past maximumCount here.
        lines.lines.push_back(line);
    }
    return end;
}

// The head shared by the list and menu statements: the label, the variable, the width where
// the form has one, then a line or a count (into count) and the lines.
int32_t lineItemStatement(sclTask& task, std::unique_ptr<sclDialogLineItem> item, int32_t& count, bool withWidth)
{
    // Saved ahead of the parsing below, since addItem reports a refused item at this position.
    const char* statement = statementStart(task);
    readDialogText(task, item->label, place::beforeMore);
    sclVariableReference variable;
    // With a width the variable must be followed by another argument, hence beforeMore; without
    // one, the statement may end here.
    sclKeyword* end =
        task.parseVariableReference(sclValue::numberKind, variable, withWidth ? place::beforeMore : place::either, false);
    if (withWidth)
        end = readPositive(task, item->width, place::either);
    if (isComma(end)) {
        // The argument after the head is either the first line or the count. 5, "a", "b" sets
        // count to 5 and adds two lines; "a", "b" leaves count at the item's default and adds the
        // same two.
        textOrCount next;
        end = readTextOrCount(task, next);
        if (next.isText)
            item->lines.lines.push_back(next.text);
        else
            count = next.count;
        end = readLines(task, end, item->lines);
    }
    // Last use of the item here: count refers to a field inside it, so it has to be written before
    // ownership passes to the dialog.
    addItem(task, statement, std::move(item), &variable);
    return end->isStatementEnd();
}

// style is a set of sclDialogList flags. The optional count of the shared head goes to the list's
// rows.
int32_t listStatement(sclTask& task, int32_t style, bool withWidth)
{
    auto item = std::make_unique<sclDialogList>();
    item->style = style;
    // The reference is taken before the call because item is moved in the same argument list:
    // reading item->rows there could meet an emptied pointer. The object itself does not move, so
    // the reference stays good.
    int32_t& rows = item->rows;
    return lineItemStatement(task, std::move(item), rows, withWidth);
}

// For a menu the optional count is the width, so the form with a separate width argument is not
// used. The reference is bound before the move for the same reason as in listStatement.
int32_t menuStatement(sclTask& task, int32_t optional)
{
    auto item = std::make_unique<sclDialogMenu>();
    item->optional = optional;
    int32_t& width = item->width;
    return lineItemStatement(task, std::move(item), width, false);
}

// Buttons may be given here after the variable, or added later by statementRadioButton while the
// group is still the last item. A group may therefore start out without any.
int32_t radioGroupStatement(sclTask& task, int32_t optional)
{
    const char* statement = statementStart(task);
    auto item = std::make_unique<sclDialogRadioGroup>();
    item->optional = optional;
    sclVariableReference variable;
    sclKeyword* end = task.parseVariableReference(sclValue::numberKind, variable, place::either, false);
    while (isComma(end)) {
        gstr text;
        end = readDialogText(task, text, place::either);
        // A refused button is reported at the statement's keyword, not at the text that was
        // refused.
        if (!item->addRadioButton(text))
            sclTask::raiseAt(statement, sclError::illegalValue);
    }
    addItem(task, statement, std::move(item), &variable);
    return end->isStatementEnd();
}

// LITEM, MITEM and RDBTN: texts for the last item, which must take them.
int32_t addToLastItem(sclTask& task, int (sclDialogItem::*add)(const gstr&), int32_t refused)
{
    const char* statement = statementStart(task);
    // Looks at the dialog without creating one: with no dialog yet, last is null and the first
    // text raises the refused error. getDialog would instead leave an empty dialog behind.
    sclDialogItem* last = task.dialogBeingBuilt() ? task.dialogBeingBuilt()->lastItem() : nullptr;
    sclKeyword* end = nullptr;
    // At least one text is required. Each is added as soon as it is read, so several can be given
    // in one statement, and those before a refused one have already been added.
    do {
        gstr text;
        end = readDialogText(task, text, place::either);
        if (!last || !(last->*add)(text))
            sclTask::raiseAt(statement, refused);
    } while (isComma(end));
    return end->isStatementEnd();
}

// Shared by the two plain button statements; the cancel button has its own, since its caption may
// be left out.
int32_t buttonStatement(sclTask& task, int32_t kind)
{
    const char* textStart = dialogArgumentStart(task);
    gstr text;
    sclKeyword* end = readDialogText(task, text, place::last);
    // The empty caption is tested first, so it raises the error before getDialog can create a
    // dialog.
    if (text.isEmpty() || !getDialog(task).addButton(text, kind))
        sclTask::raiseAt(textStart, sclError::illegalValue);
    return end->isStatementEnd();
}

}

// The edit statements differ only in the kind they pass. Of these, only the integer form reads a
// minimum and a maximum.
int32_t statementNumEdit(sclTask& task) { return editStatement(task, sclDialogEdit::numberEdit); }
int32_t statementIntEdit(sclTask& task) { return editStatement(task, sclDialogEdit::integerEdit); }
int32_t statementStrEdit(sclTask& task) { return editStatement(task, sclDialogEdit::stringEdit); }
int32_t statementStrEdit0(sclTask& task) { return editStatement(task, sclDialogEdit::optionalStringEdit); }
int32_t statementPwdEdit(sclTask& task) { return editStatement(task, sclDialogEdit::passwordEdit); }
int32_t statementPwdEdit0(sclTask& task) { return editStatement(task, sclDialogEdit::optionalPasswordEdit); }

// The list statements are combinations of two style flags, sorted and optional, with or without a
// width argument. Style 0 is neither sorted nor optional.
int32_t statementList(sclTask& task) { return listStatement(task, 0, false); }
int32_t statementList0(sclTask& task) { return listStatement(task, sclDialogList::optional, false); }
int32_t statementListW(sclTask& task) { return listStatement(task, 0, true); }
int32_t statementListW0(sclTask& task) { return listStatement(task, sclDialogList::optional, true); }
int32_t statementSortedList(sclTask& task) { return listStatement(task, sclDialogList::sorted, false); }
int32_t statementSortedList0(sclTask& task)
{
    return listStatement(task, sclDialogList::sorted | sclDialogList::optional, false);
}
int32_t statementSortedListW(sclTask& task) { return listStatement(task, sclDialogList::sorted, true); }
int32_t statementSortedListW0(sclTask& task)
{
    return listStatement(task, sclDialogList::sorted | sclDialogList::optional, true);
}

// The number passed is the item's optional setting: 0 for the plain form, 1 for the other. The
// radio group statements below use the same values.
int32_t statementMenu(sclTask& task) { return menuStatement(task, 0); }
int32_t statementMenu0(sclTask& task) { return menuStatement(task, 1); }

int32_t statementRadioGroup(sclTask& task) { return radioGroupStatement(task, 0); }
int32_t statementRadioGroup0(sclTask& task) { return radioGroupStatement(task, 1); }

// Each of the three statements here passes the adding method for its kind of item and the error to
// raise when the last item does not take the text.
int32_t statementRadioButton(sclTask& task)
{
    return addToLastItem(task, &sclDialogItem::addRadioButton, sclError::misplacedRdbtn);
}
int32_t statementListItem(sclTask& task) { return addToLastItem(task, &sclDialogItem::addListLine, sclError::misplacedLitem); }
int32_t statementMenuItem(sclTask& task) { return addToLastItem(task, &sclDialogItem::addMenuLine, sclError::misplacedMitem); }

// The variable comes first and the text after it, the reverse of the edit and list statements.
// Both are required.
int32_t statementCheckBox(sclTask& task)
{
    const char* statement = statementStart(task);
    sclVariableReference variable;
    task.parseVariableReference(sclValue::booleanKind, variable, sclTask::argumentPlace::beforeMore, false);
    gstr text;
    sclKeyword* end = readDialogText(task, text, sclTask::argumentPlace::last);
    addItem(task, statement, std::make_unique<sclDialogCheckBox>(text), &variable);
    return end->isStatementEnd();
}

int32_t statementDlgText(sclTask& task)
{
    const char* statement = statementStart(task);
    gstr text;
    // The text is parsed as a print list, so it can be put together from several expressions
    // instead of being a single string argument.
    sclKeyword* end = task.parsePrintList(text, false, false, false);
    // An empty text adds no item, and does not start a dialog if none is being built.
    if (!text.isEmpty())
        addItem(task, statement, std::make_unique<sclDialogText>(text), nullptr);
    return end->isStatementEnd();
}

int32_t statementDlgLine(sclTask& task)
{
    const char* statement = statementStart(task);
    // The statement's end is dealt with before the line is added, and its state is kept as the
    // answer because there is no end token to ask.
    int32_t state = task.endStatement();
    addItem(task, statement, std::make_unique<sclDialogLine>(), nullptr);
    return state;
}

int32_t statementDlgTitle(sclTask& task)
{
    const char* textStart = dialogArgumentStart(task);
    gstr text;
    sclKeyword* end = readDialogText(task, text, sclTask::argumentPlace::last);
    if (text.isEmpty())
        sclTask::raiseAt(textStart, sclError::illegalValue);
    // Setting a title also starts the dialog if there is none yet. A later title replaces an
    // earlier one.
    getDialog(task).title = text;
    return end->isStatementEnd();
}

int32_t statementButton(sclTask& task) { return buttonStatement(task, gruntimeDialog::normalButton); }
int32_t statementButton0(sclTask& task) { return buttonStatement(task, gruntimeDialog::uncheckedButton); }

int32_t statementCancelButton(sclTask& task)
{
    const char* statement = statementStart(task);
    // Gives the end token when the statement has no argument, else null, which here means that a
    // caption has to be read.
    sclKeyword* end = task.endWithoutArguments();
    gstr text;
    if (end) {
        text.loadString(cancelText);
    } else {
        const char* textStart = dialogArgumentStart(task);
        end = readDialogText(task, text, sclTask::argumentPlace::last);
        if (text.isEmpty())
            sclTask::raiseAt(textStart, sclError::illegalValue);
    }
    // A refusal is reported at the keyword, because it concerns the button itself and not its
    // caption.
    if (!getDialog(task).addButton(text, gruntimeDialog::cancelButton))
        sclTask::raiseAt(statement, sclError::secondCancelbtn);
    return end->isStatementEnd();
}

int32_t statementDlgError(sclTask& task)
{
    const char* statement = statementStart(task);
    // Null unless the program is inside the subroutine of a running dialog. The item must be
    // sought in that dialog, not in one under construction.
    sclDialog* running = task.dialogInSubroutine();
    if (!running)
        sclTask::raiseAt(statement, sclError::dlgerrorOutsideDialogSubroutine);
    sclVariableReference variable;
    // No kind is named, since items can be bound to number, string or boolean variables;
    // setErrorItem then decides whether the variable belongs to the dialog.
    sclKeyword* end = task.parseVariableReference(0, variable, sclTask::argumentPlace::last, false);
    if (!running->setErrorItem(variable))
        sclTask::raiseAt(statement, sclError::dlgerrorVariableNotInDialog);
    return end->isStatementEnd();
}

// Takes the dialog from the task, reads the optional button variable and subroutine line, runs the
// dialog and turns its result into the next interpreter state. The dialog is owned here and
// destroyed on return, also when an argument raises an error.
int32_t statementDialog(sclTask& task)
{
    // The task no longer holds the dialog: the next item statement starts a new one.
    std::unique_ptr<sclDialog> shown = task.takeDialog();
    // Without any item statement before it, an empty dialog is run.
    if (!shown)
        shown = std::make_unique<sclDialog>(task);
    sclKeyword* end = task.endWithoutArguments();
    if (!end) {
        end = task.parseVariableReference(sclValue::numberKind, shown->buttonVariable, sclTask::argumentPlace::either, false);
        // Remembered because it decides below whether a cancel ends the program or lets it go on.
        shown->hasButtonVariable = true;
        // The subroutine's line can be given only after a button variable, so a program that wants
        // one must also name the other.
        if (isComma(end))
            end = task.parseLineNumber(shown->subroutine, false);
    }
    // -1 and -2 are stops of the program itself, 0 is a cancel, and other results let the program
    // continue with the values entered.
    int32_t result = task.doDialog(*shown);
    switch (result) {
    case -1: return sclTask::programEnded;
    case -2: return sclTask::stopped;
    case 0:
        // Without a button variable the program could not learn of the cancel, so it ends. With
        // one, the bound variables get back the values they had when their items were added, and
        // the program goes on.
        if (!shown->hasButtonVariable)
            return sclTask::programEnded;
        shown->restoreVariables();
        break;
    default: break;
    }
    return end->isStatementEnd();
}
