/*
 * Builds a one-column tree on QTreeWidget, whose items hold a label, an icon and, under the user
 * role, a pointer handed in by the caller. Insertion and lookup walk the siblings of one level in
 * order, a null parent standing for the top level. Qt's current-item and double-click signals each
 * go to one stored callback, so a later registration replaces the earlier one. Labels are
 * converted between gstr and QString on the way in and out.
 */
#include "ui/qt/treeview.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include "ui/qt/qtext.h"

namespace {
constexpr int dataRole = Qt::UserRole;
constexpr int pictureWidth = 16;
constexpr int pictureHeight = 15;

// The three pictures: a globe for the network, a folder for a group, a screen for a computer.
QIcon drawPicture(gtreeView::picture which)
{
    QPixmap pixmap(pictureWidth, pictureHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 0));
    switch (which) {
    case gtreeView::picture::network:
        p.setBrush(QColor(0, 128, 192));
        p.drawEllipse(1, 1, 13, 12);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(5, 1, 5, 12);
        p.drawLine(1, 7, 14, 7);
        break;
    case gtreeView::picture::group:
        p.setBrush(QColor(255, 216, 96));
        // The one-pixel outline reaches one pixel past the size given: this rectangle ends at
        // column 14 and row 13, still inside the 16 by 15 pixmap.
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    case gtreeView::picture::computer:
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(1, 1, 13, 9);
        p.setBrush(QColor(0, 128, 128));
        p.drawRect(3, 3, 9, 5);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(4, 11, 7, 2);
        break;
    }
    return QIcon(pixmap);
}

const QIcon& pictureIcon(gtreeView::picture which)
{
    // Indexed by the enum's value, so the order must follow its declaration: network 0, group 1,
    // computer 2. Drawn at the first call, because a QPixmap needs the graphical application to
    // exist.
    static const QIcon icons[] = {drawPicture(gtreeView::picture::network), drawPicture(gtreeView::picture::group),
                                  drawPicture(gtreeView::picture::computer)};
    return icons[static_cast<int>(which)];
}
}

gtreeView::gtreeView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(pictureWidth, pictureHeight));
    setExpandsOnDoubleClick(true);
    QObject::connect(this, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        if (selectionWatch)
            selectionWatch(now);
    });
    QObject::connect(this, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* it, int) {
        if (doubleClickWatch)
            doubleClickWatch(it);
    });
}

gtreeView::~gtreeView() = default;

gtreeView::item* gtreeView::insertItem(item* parent, const gstr& text, picture shown, bool sorted)
{
    const QString label = toQString(text);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    int at = count;
    if (sorted) {
        for (int i = 0; i < count; ++i) {
            const item* sibling = parent ? parent->child(i) : topLevelItem(i);
            // Strictly before, so a text equal to its siblings goes after them: adding B to A, B,
            // C stops at C and lands at index 2.
            if (compareShown(label, sibling->text(0)) < 0) {
                at = i;
                break;
            }
        }
    }
    auto* made = new QTreeWidgetItem(QStringList{label});
    made->setIcon(0, pictureIcon(shown));
    if (parent)
        parent->insertChild(at, made);
    else
        insertTopLevelItem(at, made);
    return made;
}

// Qt's item destructor takes the item out of the tree and deletes its children; the pointers
// stored with setItemData are not freed.
void gtreeView::deleteItem(item* it) { delete it; }

gtreeView::item* gtreeView::rootItem() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

gtreeView::item* gtreeView::findChild(item* parent, const gstr& text) const
{
    const QString wanted = toQString(text);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        item* child = parent ? parent->child(i) : topLevelItem(i);
        // The whole text must match, and the first of several equal siblings wins; grandchildren
        // are not searched.
        if (QString::compare(child->text(0), wanted, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

gstr gtreeView::itemText(const item* it) const { return it ? fromQString(it->text(0)) : gstr(""); }

// An item whose data was never set also gives null, since an empty QVariant converts to a null
// pointer.
void* gtreeView::itemData(const item* it) const { return it ? it->data(0, dataRole).value<void*>() : nullptr; }

void gtreeView::setItemData(item* it, void* data)
{
    if (it)
        it->setData(0, dataRole, QVariant::fromValue(data));
}

void gtreeView::expandItem(item* it)
{
    if (it)
        it->setExpanded(true);
}

bool gtreeView::isExpanded(const item* it) const { return it && it->isExpanded(); }

gtreeView::item* gtreeView::selectedItem() const
{
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? nullptr : chosen.front();
}

void gtreeView::selectItem(item* it) { setCurrentItem(it); }

void gtreeView::onSelectionChanged(std::function<void(item*)> watch) { selectionWatch = std::move(watch); }

void gtreeView::onDoubleClick(std::function<void(item*)> watch) { doubleClickWatch = std::move(watch); }
