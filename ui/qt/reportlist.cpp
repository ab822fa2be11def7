/*
 * Keeps a flat table in a QTreeWidget: rows are top-level items, and their texts are converted
 * between Windows-1252 and Qt on the way in and out. The heading item remembers which columns are
 * right-aligned, and addRow() copies that to the new row, so columns are to be added before rows.
 * Both sorts order a separate vector of items and hand it to reorder(), which puts the same items
 * back in the new order.
 */
#include "ui/qt/reportlist.h"

#include <QHeaderView>

#include <algorithm>
#include <vector>

#include "ui/qt/qtext.h"

namespace {
// Used for two things: in the heading item it holds a column's right-aligned flag, in a row's
// column 0 the caller's pointer.
constexpr int dataRole = Qt::UserRole;
}

greportList::greportList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setColumnCount(0);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { clickHeading(column); });
}

// From the frame inward, so that it is right before the list is first laid out.
int32_t greportList::clientWidth() const { return contentsRect().width(); }

void greportList::addColumn(const gstr& heading, int32_t width, alignment align)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, toQString(heading));
    const Qt::Alignment a = (align == alignment::right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    head->setTextAlignment(column, a);
    head->setData(column, dataRole, align == alignment::right);
    setColumnWidth(column, width);
}

gstr greportList::heading(int32_t column) const { return fromQString(headerItem()->text(column)); }

int32_t greportList::addRow(const gstr& text, void* data)
{
    // Constructing the item with the list as its parent appends it, which is why the new row's
    // index is the count less one.
    auto* row = new QTreeWidgetItem(this);
    for (int column = 0; column < columnCount(); ++column)
        if (headerItem()->data(column, dataRole).toBool())
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(0, toQString(text));
    // The pointer is stored as a number and handed back by rowData(); the list does not free what
    // it points to.
    row->setData(0, dataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    return topLevelItemCount() - 1;
}

void greportList::setText(int32_t row, int32_t column, const gstr& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, toQString(text));
}

gstr greportList::text(int32_t row, int32_t column) const
{
    // topLevelItem() gives null for a row out of range, which reads as an empty text.
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? fromQString(item->text(column)) : gstr();
}

void* greportList::rowData(int32_t row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? reinterpret_cast<void*>(item->data(0, dataRole).value<quintptr>()) : nullptr;
}

void greportList::sortByText(int32_t column)
{
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        rows.push_back(topLevelItem(i));
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return compareShown(a->text(column), b->text(column)) < 0;
    });
    reorder(std::move(rows));
}

void greportList::sortBy(const std::function<bool(void*, void*)>& before)
{
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        rows.push_back(topLevelItem(i));
    // before() is given the callers' pointers, not the items; it must be a strict ordering, false
    // for two equal rows, as std::stable_sort requires.
    auto dataOf = [](const QTreeWidgetItem* item) { return reinterpret_cast<void*>(item->data(0, dataRole).value<quintptr>()); };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return before(dataOf(a), dataOf(b)); });
    reorder(std::move(rows));
}

// rows must hold every row once: each is taken out without being destroyed, and only those listed
// come back.
void greportList::reorder(std::vector<QTreeWidgetItem*> rows)
{
    // Taking rows out moves the current item, so it is noted first and made current again at the
    // end.
    QTreeWidgetItem* selected = currentItem();
    for (QTreeWidgetItem* row : rows)
        takeTopLevelItem(indexOfTopLevelItem(row));
    for (QTreeWidgetItem* row : rows)
        addTopLevelItem(row);
    if (selected)
        setCurrentItem(selected);
}

void greportList::clickHeading(int32_t column)
{
    if (onHeadingClick)
        onHeadingClick(column);
}
