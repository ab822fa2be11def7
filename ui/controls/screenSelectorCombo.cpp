#include "ui/controls/screenSelectorCombo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <cstring>

#include "base/gdatabaseTable.h"
#include "base/jhash.h"
#include "network/gremoteStation.h"
#include "platform/qt/qtext.h"
#include "platform/qt/qtlayer.h"
#include "platform/qt/window.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

namespace {
const QColor alarmColour(255, 0, 0);

gstr entryText(const gscreen& screen)
{
    return screen.title.isNull() ? screen.name : screen.title;
}

// Draws one entry as the selector always has: selected in the highlight colours, else red
// for a screen in alarm, the text 2 pixels in and 1 down over an opaque background.
void drawEntry(QPainter& p, const QRect& r, const QPalette& palette, const QString& text, bool selected, bool alarm)
{
    QColor ink = palette.color(QPalette::Text);
    QColor ground = palette.color(QPalette::Base);
    if (selected) {
        ink = palette.color(QPalette::HighlightedText);
        ground = palette.color(QPalette::Highlight);
    } else if (alarm) {
        ink = alarmColour;
    }
    p.save();
    p.fillRect(r, ground);
    p.setFont(gqtLayer::defaultGuiFont());
    p.setPen(ink);
    QFontMetrics m(p.font());
    p.drawText(r.left() + 2, r.top() + 1 + m.ascent(), text);
    p.restore();
}
}

class screenEntryDelegate : public QStyledItemDelegate {
public:
    explicit screenEntryDelegate(CScreenSelectorCombo& box) : QStyledItemDelegate(&box), box(box) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        gscreen* screen = box.screenAt(index.row());
        const bool selected = option.state & QStyle::State_Selected;
        const bool alarm = !selected && screen && screen->hasIndicatorInAlarm();
        drawEntry(*p, option.rect, option.palette, index.data().toString(), selected, alarm);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = option.palette;
            box.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), box.entryHeight()};
    }

private:
    CScreenSelectorCombo& box;
};

CScreenSelectorCombo::CScreenSelectorCombo(QWidget* parent) : COwnerComboBox(parent)
{
    setItemDelegate(new screenEntryDelegate(*this));
    setFont(gqtLayer::defaultGuiFont());
    // The list drops below the closed box, whatever the style's habit.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // A choice made by the user (a click in the list, a key in the closed box), not a
    // selection made by the program and not the moves through the open list.
    connect(this, &QComboBox::activated, this, [this](int) {
        lastAlarm = -1;
        if (gwindow* main = applicationMainWindow())
            main->postMessage(msgCommand, idScreenSelector, 0);
    });
}

CScreenSelectorCombo::~CScreenSelectorCombo() = default;

int32_t CScreenSelectorCombo::entryHeight() const
{
    return QFontMetrics(gqtLayer::defaultGuiFont()).height() + 2;
}

gscreen* CScreenSelectorCombo::screenAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return reinterpret_cast<gscreen*>(itemData(index).value<quintptr>());
}

void CScreenSelectorCombo::fill(gscreen* screen)
{
    clear();
    if (!screen)
        return;
    station = screen->station;
    gremoteStation* remote = station.isRemote() ? station.station : nullptr;
    if (remote)
        remote->lock.lock();
    const jhashBuckets& table = remote ? static_cast<const jhashBuckets&>(remote->screens)
                                       : static_cast<const jhashBuckets&>(screenTable);
    jhashIterator it(table);
    jhashKeyedObject* element = nullptr;
    int selected = -1;
    while (it.get(element)) {
        gscreen* listed = jhashTypedTable<gscreen>::elementOf(element);
        if (listed->inMenu == gyesNo::no)
            continue;
        const gstr text = entryText(*listed);
        // Sorted by the bytes of the texts, as the station's own character set orders them.
        int at = 0;
        while (at < count() && std::strcmp(entryText(*screenAt(at)).c_str(), text.c_str()) <= 0)
            ++at;
        insertItem(at, toQString(text), QVariant::fromValue(reinterpret_cast<quintptr>(listed)));
        if (selected >= at)
            ++selected;
        if (listed == screen)
            selected = at;
    }
    setCurrentIndex(selected);
    if (remote)
        station.unlock();
}

void CScreenSelectorCombo::clear()
{
    lastAlarm = -1;
    QComboBox::clear();
    station = nullptr;
}

void CScreenSelectorCombo::refreshAlarmColour()
{
    gscreen* screen = selectedScreen();
    if (!station.station || lastAlarm == -1 || !screen)
        return;
    if ((screen->hasIndicatorInAlarm() ? 1 : 0) != lastAlarm) {
        lastAlarm = -1;
        update();
    }
}

void CScreenSelectorCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    gscreen* screen = selectedScreen();
    if (!screen)
        return;
    lastAlarm = screen->hasIndicatorInAlarm() ? 1 : 0;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawEntry(p, field, palette(), currentText(), hasFocus(), lastAlarm == 1);
}
