/*
 * Works on list boxes and edits through plain QWidget pointers: each call casts to the Qt class it
 * needs and falls back to a neutral answer when the cast fails. A list entry carries the program's
 * pointer under the user role, and a property on the list remembers that further entries must be
 * placed in text order.
 */
#include "platform/qt/dialogfields.h"

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include "platform/qt/qtext.h"

namespace {
constexpr int dataRole = Qt::UserRole;
// Set on a list whose template sorts it, once the list keeps its order itself.
constexpr char keepsSortedOrder[] = "morvikSortedList";

QListWidget* listOf(QWidget* w) { return qobject_cast<QListWidget*>(w); }
const QListWidget* listOf(const QWidget* w) { return qobject_cast<const QListWidget*>(w); }
}

int addListEntry(QWidget* widget, const gstr& text, void* data)
{
    QListWidget* list = listOf(widget);
    if (!list)
        return -1;
    // Qt's own sorting is case-sensitive and would move the entries the program placed.
    if (list->isSortingEnabled()) {
        // Once sorting is off, isSortingEnabled no longer tells such a list from a plain one; the
        // property does so for this and later additions.
        list->setSortingEnabled(false);
        list->setProperty(keepsSortedOrder, true);
    }
    const QString shown = toQString(text);
    int at = list->count();
    if (list->property(keepsSortedOrder).toBool()) {
        // After the entries of an equal text; a search, so that long lists fill in n log n.
        int low = 0;
        // Entries before low are equal or smaller, entries from at on are greater. Adding "b" to
        // "A", "B", "c" starts with 0 and 3: entry 1 is equal, so low becomes 2; entry 2 is
        // greater, so at becomes 2, the place after "B".
        while (low < at) {
            const int middle = low + (at - low) / 2;
            if (QString::compare(shown, list->item(middle)->text(), Qt::CaseInsensitive) < 0)
                at = middle;
            else
                low = middle + 1;
        }
    }
    auto* entry = new QListWidgetItem(shown);
    // Stored as a void pointer, the very type listEntryData asks for; the list does not free what
    // it points to.
    entry->setData(dataRole, QVariant::fromValue(data));
    list->insertItem(at, entry);
    return at;
}

int listEntryCount(const QWidget* widget)
{
    const QListWidget* list = listOf(widget);
    return list ? list->count() : 0;
}

gstr listEntryText(const QWidget* widget, int index)
{
    const QListWidget* list = listOf(widget);
    // An index outside the list gives a null item, and so an empty text.
    const QListWidgetItem* entry = list ? list->item(index) : nullptr;
    return entry ? fromQString(entry->text()) : gstr("");
}

void* listEntryData(const QWidget* widget, int index)
{
    const QListWidget* list = listOf(widget);
    const QListWidgetItem* entry = list ? list->item(index) : nullptr;
    return entry ? entry->data(dataRole).value<void*>() : nullptr;
}

int selectedListEntry(const QWidget* widget)
{
    const QListWidget* list = listOf(widget);
    return list ? list->currentRow() : -1;
}

void selectListEntry(QWidget* widget, int index)
{
    if (QListWidget* list = listOf(widget))
        list->setCurrentRow(index);
}

int listTopIndex(const QWidget* widget)
{
    const QListWidget* list = listOf(widget);
    if (!list || list->count() == 0)
        return 0;
    // A point just inside the viewport's corner, so that it hits the entry at the top.
    const QListWidgetItem* top = list->itemAt(1, 1);
    return top ? list->row(top) : 0;
}

void setListTopIndex(QWidget* widget, int index)
{
    QListWidget* list = listOf(widget);
    if (!list || index < 0 || index >= list->count())
        return;
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

bool isEditModified(const QWidget* widget)
{
    const auto* edit = qobject_cast<const QLineEdit*>(widget);
    return edit && edit->isModified();
}

void setEditModified(QWidget* widget, bool modified)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setModified(modified);
}

void selectWholeEditText(QWidget* widget)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
}
