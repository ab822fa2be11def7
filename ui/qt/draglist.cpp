/*
 * Keeps a pointer beside each list entry, stored under one item role by appendEntry and read back
 * by entryData. The constructor ties two Qt signals to lambdas that look up the stored watches
 * only when they fire, so a later onSelectionChanged or onDoubleClick call replaces the earlier
 * watch.
 */
#include "ui/qt/draglist.h"

#include "ui/qt/qtext.h"

namespace {
constexpr int dataRole = Qt::UserRole;
}

gdragListBox::gdragListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    // The selection, not the current row: an entry that stays current after its neighbour
    // left may be selected again.
    QObject::connect(this, &QListWidget::itemSelectionChanged, [this] {
        if (selectionWatch)
            selectionWatch();
    });
    QObject::connect(this, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* it) {
        if (doubleClickWatch)
            doubleClickWatch(row(it));
    });
}

gdragListBox::~gdragListBox() = default;

int gdragListBox::appendEntry(const gstr& text, void* data)
{
    auto* it = new QListWidgetItem(toQString(text));
    it->setData(dataRole, QVariant::fromValue(data));
    // Without the drop flag nothing can be dropped onto an entry, so a drag lands between entries.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    addItem(it);
    return count() - 1;
}

gstr gdragListBox::entryText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? fromQString(it->text()) : gstr("");
}

void* gdragListBox::entryData(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(dataRole).value<void*>() : nullptr;
}

void gdragListBox::deleteEntry(int index) { delete takeItem(index); }

void gdragListBox::moveEntry(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // Taking the entry out first closes its gap, so inserting at to gives it that index in both
    // directions: in A B C D, 0 to 2 gives B C A D, and 3 to 1 gives A D B C.
    QListWidgetItem* it = takeItem(from);
    insertItem(to, it);
    setCurrentRow(to);
}

int gdragListBox::selectedEntry() const
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.front());
}

void gdragListBox::selectEntry(int index) { setCurrentRow(index, QItemSelectionModel::ClearAndSelect); }

void gdragListBox::onSelectionChanged(std::function<void()> watch) { selectionWatch = std::move(watch); }

void gdragListBox::onDoubleClick(std::function<void(int)> watch) { doubleClickWatch = std::move(watch); }
