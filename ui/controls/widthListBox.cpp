/*
 * Extends the check list with a scroll range fitted to its texts, a way to replace a dialog's
 * placeholder, and a callback for toggles.
 */
#include "ui/controls/widthListBox.h"

#include <algorithm>

CWidthListBox::CWidthListBox(QWidget* parent) : gcheckListBox(parent) {}

CWidthListBox* CWidthListBox::inPlaceOf(QWidget* placeholder)
{
    if (!placeholder)
        return nullptr;
    auto* list = new CWidthListBox(placeholder->parentWidget());
    list->setGeometry(placeholder->geometry());
    placeholder->hide();
    list->show();
    return list;
}

void CWidthListBox::updateHorizontalExtent()
{
    // Measured only when called, so call it again after changing entries: texts 80 and 120 wide
    // give 135.
    int32_t widest = 0;
    for (int i = 0; i < entryCount(); ++i)
        widest = std::max(widest, textWidth(entryText(i)));
    setHorizontalExtent(widest + checkBoxRoom);
}

void CWidthListBox::OnCheckChanged(int index)
{
    if (onCheckChange)
        onCheckChange(index);
}
