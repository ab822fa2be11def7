/*
 * Remembers the dialog and the control's id, not the widget: list looks the box up at each use,
 * and updateHorizontalExtent does nothing when that yields null.
 */
#include "ui/controls/extentListBox.h"

#include "ui/qt/dialog.h"
#include "ui/qt/fieldcontrols.h"

bool CExtentListBox::subclassDlgItem(uint32_t id, gdialog& dialog)
{
    if (!isListBox(dialog.item(id)))
        return false;
    owner = &dialog;
    controlId = id;
    extent = 0;
    return true;
}

QWidget* CExtentListBox::list() const { return owner ? owner->item(controlId) : nullptr; }

void CExtentListBox::updateHorizontalExtent()
{
    QWidget* box = list();
    if (!box)
        return;
    extent = widestListEntry(box) + 4;
    setListHorizontalExtent(box, extent);
}
