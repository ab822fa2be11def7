/*
 * Presents a combo box to dialogs as an indexed list of texts. Every call goes through one cast,
 * and the calls that change the box block its signals meanwhile.
 */
#include "platform/qt/dropdown.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/qt/qtext.h"

namespace {
QComboBox* comboOf(const QWidget* control)
{
    // Dropping const lets readers and writers share this cast; null gives null.
    return qobject_cast<QComboBox*>(const_cast<QWidget*>(control));
}
}

bool isDropDown(const QWidget* control)
{
    return comboOf(control) != nullptr;
}

int32_t dropDownCount(const QWidget* list)
{
    QComboBox* c = comboOf(list);
    return c ? c->count() : 0;
}

void dropDownClear(QWidget* list)
{
    if (QComboBox* c = comboOf(list)) {
        const QSignalBlocker quiet(c);
        c->clear();
    }
}

void dropDownAdd(QWidget* list, const gstr& text)
{
    if (QComboBox* c = comboOf(list)) {
        // Qt may make the first entry added current by itself, so adding has to be silent too.
        const QSignalBlocker quiet(c);
        c->addItem(toQString(text));
    }
}

gstr dropDownText(const QWidget* list, int32_t at)
{
    QComboBox* c = comboOf(list);
    return c && at >= 0 && at < c->count() ? fromQString(c->itemText(at)) : gstr();
}

int32_t dropDownCurrent(const QWidget* list)
{
    QComboBox* c = comboOf(list);
    return c ? c->currentIndex() : -1;
}

void dropDownSetCurrent(QWidget* list, int32_t at)
{
    if (QComboBox* c = comboOf(list)) {
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(at);
    }
}
