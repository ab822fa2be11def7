/*
 * Moves values between a script's variables and the items of its dialog, and runs the dialog
 * subroutine when a button is pressed. For a dialog shown here, loadValues fills the controls,
 * onButton reads them back into the variables and runs the subroutine, and a refused button loads
 * the controls again. For one shown on a linked computer, runRemote takes the same subroutine step
 * but exchanges requests instead of touching controls. Both paths share the bindings and
 * focusItem, which setErrorItem can set while the subroutine runs.
 */
#include "script/sclDialog.h"

#include "base/fsocketError.h"
#include "script/sclDialogRequests.h"
#include "script/sclError.h"
#include "script/sclLinkSession.h"
#include "script/sclSource.h"
#include "script/sclTask.h"

namespace {

// The indices count too, so two elements of one array are different references and can be bound to
// different items.
bool sameReference(const sclVariableReference& a, const sclVariableReference& b)
{
    return a.variable == b.variable && a.indices == b.indices;
}

// From this version on, values end with a word 0 and updates carry the changed lines.
constexpr int32_t endWordVersion = 600;

int32_t notBound(bool menu) { return menu ? sclError::menuItemVariableNotInDialog : sclError::listItemVariableNotInDialog; }

}

sclValue sclDialogBinding::currentValue() const
{
    sclValue value;
    variable.variable->getValue(variable.indices, value);
    return value;
}

sclDialog::sclDialog(sclTask& task) : task(task) { title = task.getProgramName(); }

int32_t sclDialog::addBoundItem(std::unique_ptr<sclDialogItem> item, const sclVariableReference& variable, const char* position)
{
    // The item is moved into the list on the next line, so the binding needs this plain pointer
    // taken beforehand.
    sclDialogItem* raw = item.get();
    int32_t number = addItem(std::move(item));
    // No binding is made for a refused item, so bindings hold only items that the list took.
    if (number < 0)
        return number;
    sclDialogBinding binding;
    binding.variable = variable;
    binding.item = raw;
    binding.position = position;
    // currentValue reads through the binding's own reference, so variable must be set before this.
    binding.initialValue = binding.currentValue();
    bindings.push_back(std::move(binding));
    return number;
}

int32_t sclDialog::run(gevent* stop)
{
    layOut(sclDialogMeasure());
    return show(stop);
}

void sclDialog::reportIllegalValue(const sclDialogBinding& binding)
{
    task.reportScriptError(sclError(binding.position, sclError::illegalValue), task.program());
}

int sclDialog::loadValues()
{
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b) {
        // Line changes go in first, so that the value is shown against the lines as they now
        // stand.
        b->item->applyLineChanges(form);
        if (!b->item->showValue(form, b->currentValue())) {
            reportIllegalValue(*b);
            return 0;
        }
    }
    return 1;
}

int sclDialog::checkValues()
{
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b)
        if (!b->item->acceptsValue(b->currentValue())) {
            reportIllegalValue(*b);
            return 0;
        }
    return 1;
}

void sclDialog::restoreVariables()
{
    // With two bindings of one variable the oldest is written last and wins: bound at 3, changed
    // to 5 and bound again, the variable gets 5 and then 3.
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b) {
        sclValue value = b->initialValue;
        b->variable.variable->setValue(b->variable.indices, value);
    }
    if (hasButtonVariable) {
        sclValue zero;
        zero.setNumber(0);
        buttonVariable.variable->setValue(buttonVariable.indices, zero);
    }
}

const sclDialogBinding* sclDialog::findBinding(const sclVariableReference& variable) const
{
    // The newest binding wins when a variable is bound twice. The pointer returned goes into the
    // vector, so it holds only until another binding is added.
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b)
        if (sameReference(b->variable, variable))
            return &*b;
    return nullptr;
}

int32_t sclDialog::countLines(bool menu, const sclVariableReference& variable, bool onlyPresent, int32_t& count) const
{
    const sclDialogBinding* b = findBinding(variable);
    return b ? b->item->countLines(menu, onlyPresent, count) : notBound(menu);
}

int32_t sclDialog::getLine(bool menu, const sclVariableReference& variable, int32_t index, gstr& text) const
{
    const sclDialogBinding* b = findBinding(variable);
    return b ? b->item->getLine(menu, index, text) : notBound(menu);
}

int32_t sclDialog::editLines(bool menu, const sclVariableReference& variable, int32_t& index, const gstr* text)
{
    const sclDialogBinding* b = findBinding(variable);
    return b ? b->item->editLines(menu, index, text) : notBound(menu);
}

int sclDialog::setErrorItem(const sclVariableReference& variable)
{
    const sclDialogBinding* b = findBinding(variable);
    if (!b)
        return 0;
    focusItem = b->item;
    return 1;
}

bool sclDialog::isOwnerAlive() { return !ownerAlive || ownerAlive(); }

int32_t sclDialog::runSubroutine(int32_t& n)
{
    if (hasButtonVariable) {
        sclValue pressed;
        pressed.setNumber(n);
        buttonVariable.variable->setValue(buttonVariable.indices, pressed);
    }
    // Cleared for each run, so a focus chosen after an earlier button does not carry over to this
    // one.
    focusItem = nullptr;
    if (!subroutine)
        return sclTask::subroutineReturned;
    // Kept and put back afterwards, so that a dialog run from inside another's subroutine leaves
    // the outer one current again.
    sclDialog* previous = task.dialogInSubroutine();
    task.setDialogInSubroutine(this);
    int32_t state = task.runSubroutine(subroutine);
    task.setDialogInSubroutine(previous);
    // The script refuses a button by setting the button variable to 0. After button 2, a 0 there
    // makes n 0, while a 5 leaves n at 2. Without a button variable n stays as it was, and the
    // dialog ends.
    if (state != sclTask::programEnded && state != sclTask::stopped && hasButtonVariable) {
        sclValue now;
        buttonVariable.variable->getValue(buttonVariable.indices, now);
        double number = 0;
        if (now.getNumber(number) && number == 0)
            n = 0;
    }
    return state;
}

int32_t sclDialog::onButton(int32_t id)
{
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b) {
        sclValue value;
        // An item that cannot be read keeps the dialog open without running the subroutine;
        // variables of bindings already walked keep their new values.
        if (!b->item->readValue(form, value))
            return 0;
        b->variable.variable->setValue(b->variable.indices, value);
    }
    int32_t n = id;
    int32_t state = runSubroutine(n);
    if (state == sclTask::programEnded)
        return -1;
    if (state == sclTask::stopped)
        return -2;
    if (n != 0)
        return n;
    // The subroutine may have changed variables or lines, so the controls are loaded again before
    // the dialog goes on.
    return loadValues() ? 0 : -2;
}

int32_t sclDialog::shownButtonCount() const
{
    // Three buttons with one cancelButton among them give 2, a lone cancelButton gives 0, and an
    // empty list gives 1.
    int32_t count = 0;
    for (const button& b : buttonList())
        if (b.kind != cancelButton)
            ++count;
    return buttonList().empty() ? 1 : count;
}

void sclDialog::writeValues(gbyteStream& stream) const
{
    // Neither a count nor item numbers are written, so the reading side must hold matching
    // bindings in the same order.
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b)
        b->currentValue().writeTo(stream);
    if (stream.version >= endWordVersion)
        stream.writeInt32(0);
}

void sclDialog::readValues(gbyteStream& stream)
{
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b) {
        sclValue value;
        value.readFrom(stream);
        b->variable.variable->setValue(b->variable.indices, value);
    }
    // Older streams carry no end word, and the version test keeps it from being read there. The
    // variables are already set when this throws.
    if (stream.version >= endWordVersion && stream.readInt32() != 0)
        throw fsocketError::badData;
}

void sclDialog::writeUpdate(gbyteStream& stream)
{
    stream.writeInt32(focusItem ? focusItem->number : -1);
    if (stream.version < endWordVersion)
        return;
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b)
        b->item->writeLineChanges(stream);
    stream.writeByte(0);
}

int32_t sclDialog::runRemote(sclLinkSession& session, int32_t number)
{
    if (!checkValues())
        return -2;
    sclDialogShowRequest show(*this);
    session.execute(show, number);
    int32_t n = show.button;
    if (n == 0)
        return 0;
    // The show request's answer supplies the token that the later updates and the closing request
    // pass along.
    const int32_t token = show.token;
    auto closeThere = [&] {
        sclDialogUpdateRequest closing(*this, token, true);
        session.send(closing, number);
    };
    // Each turn starts with a non-zero button. If 2 is refused, the update may bring back 1; if
    // the subroutine leaves that alone, the dialog is closed there and 1 is returned.
    for (;;) {
        const int32_t state = runSubroutine(n);
        if (state == sclTask::programEnded || state == sclTask::stopped) {
            closeThere();
            return state == sclTask::programEnded ? -1 : -2;
        }
        if (n != 0) {
            closeThere();
            return n;
        }
        // The subroutine may have left a value that its item does not accept, so the values are
        // checked again before an update is sent.
        if (!checkValues()) {
            closeThere();
            return -2;
        }
        sclDialogUpdateRequest update(*this, token, false);
        session.execute(update, number);
        n = update.button;
        if (n == 0)
            return 0;
    }
}
