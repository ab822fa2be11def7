#include "ui/controls/ownerDrawListBox.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/qt/qtext.h"

namespace {
const QColor errorColour(255, 0, 0);
constexpr int32_t textIndent = 2;
constexpr int32_t barWidth = 2;

QFont listingFont()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}
}

class listingDelegate : public QStyledItemDelegate {
public:
    explicit listingDelegate(COwnerDrawListBox& box) : QStyledItemDelegate(&box), box(box) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool isMarked = index.row() == box.marked;
        const QRect& r = option.rect;
        p->save();
        p->fillRect(r, option.palette.color(QPalette::Base));
        p->setFont(listingFont());
        p->setPen(isMarked ? errorColour : option.palette.color(QPalette::Text));
        p->drawText(r.adjusted(textIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data().toString());
        if (isMarked) {
            p->setCompositionMode(QPainter::CompositionMode_Difference);
            p->fillRect(QRect(r.left() + box.markX(), r.top(), barWidth, r.height()), Qt::white);
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {box.extent, box.entryHeight};
    }

private:
    COwnerDrawListBox& box;
};

COwnerDrawListBox::COwnerDrawListBox(QWidget* parent) : QListWidget(parent)
{
    QFontMetrics metrics(listingFont());
    entryHeight = metrics.boundingRect(QStringLiteral("Bogus")).height() + 2;
    charWidth = metrics.horizontalAdvance(QLatin1Char('X'));
    setItemDelegate(new listingDelegate(*this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void COwnerDrawListBox::setText(const gstr& text, int32_t errorPosition)
{
    clear();
    marked = -1;
    column = 0;
    const char* bytes = text.c_str();
    const int32_t length = static_cast<int32_t>(text.length);
    const bool markable = errorPosition >= 0 && errorPosition <= length;
    int32_t longest = 0;
    int32_t start = 0;
    for (int32_t entry = 0;; ++entry) {
        int32_t end = start;
        while (end < length && bytes[end] != '\n')
            ++end;
        addItem(toQString(gstr(bytes + start, end - start)));
        // The last line that starts at or before the position holds it.
        if (markable && errorPosition >= start) {
            marked = entry;
            column = errorPosition - start;
        }
        longest = std::max(longest, end - start);
        if (end >= length)
            break;
        start = end + 1;
    }
    column *= charWidth;
    extent = charWidth * longest + 4;
    doItemsLayout();

    const int32_t visible = viewport()->height() / entryHeight - 1;
    if (marked >= 0 && marked - visible >= 0)
        verticalScrollBar()->setValue(marked - visible);
}

int32_t COwnerDrawListBox::topIndex() const
{
    return verticalScrollBar()->value();
}
