/*
 * Keeps the two fields, the OK button and the default command of a sign-on dialog in step. Text
 * changes and the busy mark both lead to updateSignOnButton(), while the name's focus decides what
 * Enter does. The base dialog offers its notifications to the fields first, turns command 1 into a
 * focus move and passes OK's click to the derived signOn().
 */
#include "ui/dialogs/signOnFields.h"

#include "ui/qt/fieldcontrols.h"

void CSignOnFields::attach()
{
    QWidget* nameEdit = dialog.item(idName);
    if (!nameEdit)
        return;
    watchFocus(nameEdit, [this](bool hasFocus) { dialog.setDefaultId(hasFocus ? 1 : idSignOn); });
    // The name may have the focus before the watcher is set, so that case is handled at once.
    if (nameEdit->hasFocus())
        dialog.setDefaultId(1);
    updateSignOnButton();
}

bool CSignOnFields::noteEditChange(uint32_t controlId, uint32_t code)
{
    if (code != notifyEditChanged || (controlId != idName && controlId != idPassword))
        return false;
    updateSignOnButton();
    return true;
}

void CSignOnFields::moveToNextField()
{
    QWidget* focus = dialog.qwidget() ? dialog.qwidget()->focusWidget() : nullptr;
    if (!focus) {
        if (QWidget* n = dialog.item(idName))
            n->setFocus(Qt::TabFocusReason);
        return;
    }
    // The focus chain is a ring: the walk ends back at its start, leaving the focus alone when no
    // other control qualifies. A disabled OK is passed over.
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible() && next->window() == focus->window()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}

void CSignOnFields::updateSignOnButton()
{
    dialog.enableItem(idSignOn,
                      !busy && editText(dialog.item(idName)).length > 0 && editText(dialog.item(idPassword)).length > 0);
}

void CSignOnFields::setBusy(bool on)
{
    busy = on;
    updateSignOnButton();
}

gstr CSignOnFields::name() const { return dialog.itemText(idName); }

gstr CSignOnFields::password() const { return dialog.itemText(idPassword); }

void CSignOnFields::reset()
{
    setEditText(dialog.item(idPassword), gstr());
    selectEditText(dialog.item(idName));
    dialog.setDefaultId(1);
    updateSignOnButton();
}

void CSignOnFieldsDialog::OnOK() { fields.moveToNextField(); }

bool CSignOnFieldsDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (fields.noteEditChange(controlId, code))
        return true;
    if (controlId == CSignOnFields::idSignOn && code == notifyClicked) {
        signOn();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}
