/*
 * Lets combo and list boxes draw their entries in place of the Qt style. Each constructor installs
 * a delegate; when the view paints an entry, the delegate wraps the painter in a device context,
 * describes the entry in a gownerDrawItem and calls the box's virtual DrawItem, which by default
 * ends in drawPlainEntry. Row heights take the same route from MeasureItem through sizeHint. The
 * combo box's paintEvent builds such an item itself for the closed face.
 */
#include "ui/qt/ownerdraw.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "ui/qt/painter.h"
#include "ui/qt/qtext.h"

namespace {
// QRect's right() and bottom() name the last pixel inside, while these edges lie one past it:
// QRect(0, 0, 10, 5) has right 9 and bottom 4 and becomes {0, 0, 10, 5}.
grect toGrect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

void drawPlainEntry(gdeviceContext& dc, const gownerDrawItem& item, const gstr& text)
{
    dc.setTextColour(dc.systemColour(item.selected ? gsystemColour::highlightText : gsystemColour::windowText));
    dc.setBackgroundColour(dc.systemColour(item.selected ? gsystemColour::highlight : gsystemColour::window));
    // etoOpaque fills the whole entry, not just the area behind the text, so a highlight spans the
    // full row. The one-pixel top offset goes with the two extra pixels in MeasureItem.
    dc.extTextOut(item.rect.left + 2, item.rect.top + 1, etoOpaque, &item.rect, text.c_str(), static_cast<int32_t>(text.length));
}
}

// Each entry drawn by its box through a device context.
template <typename boxType>
class gownerDrawDelegate : public QStyledItemDelegate {
public:
    explicit gownerDrawDelegate(boxType& box) : QStyledItemDelegate(&box), box(box) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The device context sets its own font and render hints on the view's painter; save and
        // restore keep these, and whatever DrawItem changes, from the entries painted next.
        p->save();
        gqtDeviceContext dc(*p, option.palette);
        gownerDrawItem item;
        item.index = index.row();
        item.rect = toGrect(option.rect);
        item.selected = option.state & QStyle::State_Selected;
        item.focus = option.state & QStyle::State_HasFocus;
        box.DrawItem(dc, item);
        p->restore();
    }

protected:
    boxType& box;
};

// Entries of the open list of a combo box.
class gownerComboDelegate : public gownerDrawDelegate<gownerComboBox> {
public:
    using gownerDrawDelegate::gownerDrawDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), box.MeasureItem()};
    }
};

gownerComboBox::gownerComboBox(QWidget* parent) : QComboBox(parent)
{
    // The box is the delegate's parent, so the delegate is destroyed with the box whose reference
    // it holds.
    setItemDelegate(new gownerComboDelegate(*this));
    // A choice the user confirmed, not a selection made by the program.
    connect(this, &QComboBox::activated, this, [this](int) { OnChoice(); });
}

gownerComboBox::~gownerComboBox() = default;

void gownerComboBox::insertEntry(int at, const gstr& text, void* data)
{
    insertItem(at, toQString(text), QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void* gownerComboBox::entryData(int index) const
{
    // An empty selection is index -1, so selectedIndex() can be passed straight in and yields
    // null.
    if (index < 0 || index >= count())
        return nullptr;
    return reinterpret_cast<void*>(itemData(index).value<quintptr>());
}

gstr gownerComboBox::entryText(int index) const { return fromQString(itemText(index)); }

int32_t gownerComboBox::textWidth(const gstr& text) const { return QFontMetrics(font()).horizontalAdvance(toQString(text)); }

void gownerComboBox::setDroppedWidth(int32_t width)
{
    dropped = width;
    view()->setMinimumWidth(width);
}

void gownerComboBox::setListBelow(int visibleEntries)
{
    // Some styles open the list over the closed box; the program's boxes drop below it.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Qt ignores this limit for a non-editable box while the style asks for a popup-like list, so
    // it relies on the style sheet set above.
    setMaxVisibleItems(visibleEntries);
}

void gownerComboBox::setPlace(const grect& place) { setGeometry(place.left, place.top, place.width(), place.height()); }

void gownerComboBox::makeEditable()
{
    // The edit field exists only once the box is editable, so the connection must come second.
    setEditable(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { OnEditChange(); });
}

void gownerComboBox::showPopup()
{
    // Runs first, so that an override can still fill the list or set its width before Qt sizes and
    // opens it.
    OnDropDown();
    QComboBox::showPopup();
}

void gownerComboBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item) { drawPlainEntry(dc, item, entryText(item.index)); }

int32_t gownerComboBox::MeasureItem() { return QFontMetrics(font()).height() + 2; }

void gownerComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and arrow only; the entry itself is left to DrawItem below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    gownerDrawItem item;
    item.index = currentIndex();
    item.rect = toGrect(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
    item.selected = hasFocus();
    item.focus = hasFocus();
    item.face = true;
    p.save();
    gqtDeviceContext dc(p, palette());
    DrawItem(dc, item);
    p.restore();
}

// Entries of a list box.
class gownerListDelegate : public gownerDrawDelegate<gownerListBox> {
public:
    using gownerDrawDelegate::gownerDrawDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {box.extent, box.MeasureItem()}; }
};

gownerListBox::gownerListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new gownerListDelegate(*this));
    setUniformItemSizes(true);
    // Makes the vertical scroll bar count entries instead of pixels; topIndex and setTopIndex use
    // its value as an index.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnDoubleClick(); });
}

gownerListBox::~gownerListBox() = default;

void gownerListBox::addEntry(const gstr& text) { addItem(toQString(text)); }

void gownerListBox::addEntries(const std::vector<gstr>& texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const gstr& text : texts)
        list.append(toQString(text));
    addItems(list);
}

gstr gownerListBox::entryText(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? fromQString(it->text()) : gstr();
}

int32_t gownerListBox::textWidth(const gstr& text) const { return QFontMetrics(font()).horizontalAdvance(toQString(text)); }

void gownerListBox::setHorizontalExtent(int32_t width)
{
    extent = width;
    // sizeHint reports the extent as the entries' width, so a new layout is needed before the
    // horizontal scroll range follows.
    doItemsLayout();
}

int32_t gownerListBox::topIndex() const { return verticalScrollBar()->value(); }

void gownerListBox::setTopIndex(int32_t index)
{
    // setValue clamps to the bar's range, which can lag behind newly added entries until the view
    // is laid out.
    doItemsLayout();
    verticalScrollBar()->setValue(index);
}

int32_t gownerListBox::clientHeight() const { return viewport()->height(); }

void gownerListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item) { drawPlainEntry(dc, item, entryText(item.index)); }

int32_t gownerListBox::MeasureItem() { return QFontMetrics(font()).height() + 2; }
