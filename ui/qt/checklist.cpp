/*
 * Builds the check list on QListWidget items, which hold the text, the check state and the
 * program's pointer. Qt reports the program's changes and the user's through the same signal, so
 * the program's own changes raise the programSetting counter, and OnCheckChanged is called only
 * while it is zero. Row widths come from the delegate, which reads the extent from the box.
 */
#include "ui/qt/checklist.h"

#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <algorithm>

#include "ui/qt/qtext.h"

namespace {
constexpr int dataRole = Qt::UserRole;
}

// Entries at least as wide as the extent, so that the scroll range follows it; never narrower
// than the check box and text need.
class gcheckListDelegate : public QStyledItemDelegate {
public:
    // The box is the delegate's Qt parent and so deletes it; setItemDelegate takes no ownership.
    gcheckListDelegate(gcheckListBox& box) : QStyledItemDelegate(&box), box(box) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::max(size.width(), box.extent));
        return size;
    }

private:
    gcheckListBox& box;
};

gcheckListBox::gcheckListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new gcheckListDelegate(*this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QObject::connect(this, &QListWidget::itemChanged, [this](QListWidgetItem* it) {
        if (!programSetting)
            OnCheckChanged(row(it));
    });
}

gcheckListBox::~gcheckListBox() = default;

// The item is filled in before it joins the list, which then owns it.
int gcheckListBox::insertAt(int at, const gstr& text, void* data, bool checked)
{
    auto* it = new QListWidgetItem(toQString(text));
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setData(dataRole, QVariant::fromValue(data));
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    ++programSetting;
    insertItem(at, it);
    --programSetting;
    return at;
}

int gcheckListBox::addEntry(const gstr& text, void* data, bool checked)
{
    if (!sorted)
        return appendEntry(text, data, checked);
    const QString shown = toQString(text);
    // After the entries of an equal text; a search, so that long lists fill in n log n.
    int low = 0, at = count();
    // Needs entries that are already in order. Adding B to A, B, B, C looks at index 2 (B), then 3
    // (C), and inserts at 3, after both.
    while (low < at) {
        const int middle = low + (at - low) / 2;
        if (compareShown(shown, item(middle)->text()) < 0)
            at = middle;
        else
            low = middle + 1;
    }
    return insertAt(at, text, data, checked);
}

int gcheckListBox::appendEntry(const gstr& text, void* data, bool checked) { return insertAt(count(), text, data, checked); }

gstr gcheckListBox::entryText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? fromQString(it->text()) : gstr();
}

void* gcheckListBox::entryData(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(dataRole).value<void*>() : nullptr;
}

bool gcheckListBox::isChecked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

// An index outside the entries is ignored.
void gcheckListBox::setChecked(int index, bool checked)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return;
    ++programSetting;
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    --programSetting;
}

void gcheckListBox::removeAllEntries()
{
    ++programSetting;
    clear();
    --programSetting;
}

int32_t gcheckListBox::textWidth(const gstr& text) const { return QFontMetrics(font()).horizontalAdvance(toQString(text)); }

void gcheckListBox::setHorizontalExtent(int32_t width)
{
    extent = std::max<int32_t>(0, width);
    // Has the delegate asked for the row sizes again, now with the new extent.
    doItemsLayout();
}

void gcheckListBox::setDimmed(bool dimmed)
{
    QPalette p = palette();
    // The normal colour comes from the default palette, because dimming has overwritten the box's
    // own.
    p.setColor(QPalette::Base, dimmed ? p.color(QPalette::Button) : QPalette().color(QPalette::Base));
    setPalette(p);
}
