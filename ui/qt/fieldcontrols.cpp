/*
 * Lets dialog code work on edits, list boxes and combo boxes through plain QWidget pointers. The
 * edit, list and combo calls cast to the Qt class they need; a widget of another kind is left
 * alone or answered with a neutral value such as 0, -1, false or an empty text. List entries hold
 * the caller's pointer as an integer under Qt::UserRole, written by listAdd and listInsert and
 * read by listData. Filters, focus watches and delegates are children of the widget they serve,
 * which frees them with it.
 */
#include "ui/qt/fieldcontrols.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>

#include <algorithm>

#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"

namespace {
// findChild tells these filters from the edit's other children by this name alone, since
// characterFilter declares no meta-object of its own; no other child may bear it.
constexpr char filterName[] = "morvikCharacterFilter";
// Set on a list whose template sorts it, once the list keeps its order itself.
constexpr char keepsSortedOrder[] = "morvikSortedList";

// Sees the key presses of a line edit before the edit does: returning true swallows the key, false
// lets the edit handle it.
class characterFilter : public QObject {
public:
    characterFilter(gcharacterFilter f, QObject* parent) : QObject(parent), accept(std::move(f)) { setObjectName(filterName); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const QString typed = static_cast<QKeyEvent*>(e)->text();
        // A key without text, such as an arrow, skips the loop and passes. If one key press brings
        // several characters, a single refusal drops them all.
        for (QChar c : typed) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                continue;
            const gstr byte = fromQString(QString(c));
            // A character outside Windows-1252 is no character of a number or a name here.
            if (byte.length != 1 || !accept(static_cast<unsigned char>(byte.c_str()[0]))) {
                gqtLayer::beep();
                return true;
            }
        }
        return false;
    }

private:
    gcharacterFilter accept;
};
}

bool isLineEdit(const QWidget* control) { return qobject_cast<const QLineEdit*>(control) != nullptr; }

bool isListBox(const QWidget* control) { return qobject_cast<const QListWidget*>(control) != nullptr; }

// Keeps one filter per edit by deleting the previous one first. That happens at once, so accept
// must not call this for the edit whose key it is judging.
bool filterTypedCharacters(QWidget* edit, gcharacterFilter accept)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    if (!line)
        return false;
    if (auto* previous = line->findChild<characterFilter*>(filterName, Qt::FindDirectChildrenOnly)) {
        line->removeEventFilter(previous);
        delete previous;
    }
    line->installEventFilter(new characterFilter(std::move(accept), line));
    return true;
}

gstr editText(const QWidget* edit)
{
    auto* line = qobject_cast<const QLineEdit*>(edit);
    return line ? fromQString(line->text()) : gstr();
}

void setEditText(QWidget* edit, const gstr& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setText(toQString(text));
}

int32_t widestListEntry(const QWidget* list)
{
    auto* box = qobject_cast<const QListWidget*>(list);
    if (!box)
        return 0;
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->item(i)->text()));
    return widest;
}

// Only the entries present now get the width, so call this after filling the list.
void setListHorizontalExtent(QWidget* list, int32_t extent)
{
    auto* box = qobject_cast<QListWidget*>(list);
    if (!box)
        return;
    // The view scrolls over its widest entry: every entry is given the extent's width.
    box->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 0; i < box->count(); ++i)
        box->item(i)->setSizeHint(QSize(extent, box->sizeHintForRow(i)));
}

namespace {
QListWidget* listOf(QWidget* w) { return qobject_cast<QListWidget*>(w); }
const QListWidget* listOf(const QWidget* w) { return qobject_cast<const QListWidget*>(w); }
// Null for another kind of widget as well as for a row outside the list. listRemove and listSetTop
// rely on this: an entry found proves that listOf is not null either.
QListWidgetItem* entryOf(const QWidget* w, int32_t at)
{
    const QListWidget* box = listOf(w);
    return box && at >= 0 && at < box->count() ? box->item(at) : nullptr;
}

// Reports focus changes and passes each event on, so the control still reacts to it. The watch
// runs before the control has handled the event.
class focusWatch : public QObject {
public:
    focusWatch(std::function<void(bool)> w, QObject* parent) : QObject(parent), watch(std::move(w)) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            watch(e->type() == QEvent::FocusIn);
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void(bool)> watch;
};

// Draws an entry's text in two parts: what follows the tab starts at the tab stop.
class tabStopDelegate : public QStyledItemDelegate {
public:
    tabStopDelegate(int32_t stop, QObject* parent) : QStyledItemDelegate(parent), stop(stop) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        const qsizetype tab = text.indexOf(u'\t');
        if (tab < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // With the text cleared the style paints everything else, such as the selection's
        // background, and the two parts are drawn over it.
        o.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        painter->save();
        painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // With an entry at x 0, a text area from 3 and a stop of 80, the first part is 77 pixels
        // wide and the second starts at 80.
        const QRect first(textArea.left(), textArea.top(), std::max(0, stop - textArea.left()), textArea.height());
        painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter, text.left(tab));
        const QRect second(option.rect.left() + stop, textArea.top(), std::max(0, textArea.right() - stop), textArea.height());
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter, text.mid(tab + 1));
        painter->restore();
    }

private:
    int32_t stop;
};
}

void selectEditText(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setFocus();
        line->selectAll();
    }
}

// A text already in the edit is cut to the limit too.
void limitEditText(QWidget* edit, int32_t characters)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setMaxLength(characters);
}

bool isEditModified(const QWidget* edit)
{
    const auto* line = qobject_cast<const QLineEdit*>(edit);
    return line && line->isModified();
}

void setEditModified(QWidget* edit, bool modified)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setModified(modified);
}

// Each call adds a watch beside the earlier ones; none is replaced.
void watchFocus(QWidget* control, std::function<void(bool hasFocus)> watch)
{
    if (control)
        control->installEventFilter(new focusWatch(std::move(watch), control));
}

int32_t listCount(const QWidget* list)
{
    const QListWidget* box = listOf(list);
    return box ? box->count() : 0;
}

int32_t listAdd(QWidget* list, const gstr& text, void* data)
{
    QListWidget* box = listOf(list);
    if (!box)
        return -1;
    // Silences the widget's own signals only. Its model and selection model still signal, so the
    // view keeps itself up to date.
    const QSignalBlocker quiet(box);
    // Qt's own sorting is case-sensitive and would move the entries the program placed.
    if (box->isSortingEnabled()) {
        box->setSortingEnabled(false);
        // The mark belongs to the widget, so it outlasts listClear and later entries are still
        // placed by the search below.
        box->setProperty(keepsSortedOrder, true);
    }
    const QString shown = toQString(text);
    int at = box->count();
    if (box->property(keepsSortedOrder).toBool()) {
        // After the entries of an equal text; a search, so that long lists fill in n log n.
        int low = 0;
        // The entries must already be in order. Adding a second beta to alpha, beta, gamma: middle
        // 1 compares equal, so low becomes 2; middle 2 is gamma, so at becomes 2 and the new entry
        // lands behind the first beta.
        while (low < at) {
            const int middle = low + (at - low) / 2;
            if (compareShown(shown, box->item(middle)->text()) < 0)
                at = middle;
            else
                low = middle + 1;
        }
    }
    auto* entry = new QListWidgetItem(shown);
    entry->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    box->insertItem(at, entry);
    return at;
}

// Once listAdd has taken over a list's sorting, this still puts the entry at the row asked for. A
// text out of order there upsets the search of later listAdd calls.
void listInsert(QWidget* list, int32_t at, const gstr& text, void* data)
{
    QListWidget* box = listOf(list);
    if (!box)
        return;
    const QSignalBlocker quiet(box);
    auto* entry = new QListWidgetItem(toQString(text));
    entry->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    box->insertItem(std::clamp(at, 0, box->count()), entry);
}

void listRemove(QWidget* list, int32_t at)
{
    QListWidget* box = listOf(list);
    if (!entryOf(list, at))
        return;
    const QSignalBlocker quiet(box);
    // takeItem hands the entry over, so it is deleted here. The caller's datum is a mere number to
    // the list and is not freed.
    delete box->takeItem(at);
}

void listClear(QWidget* list)
{
    if (QListWidget* box = listOf(list)) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
}

gstr listText(const QWidget* list, int32_t at)
{
    QListWidgetItem* entry = entryOf(list, at);
    return entry ? fromQString(entry->text()) : gstr();
}

void listSetText(QWidget* list, int32_t at, const gstr& text)
{
    if (QListWidgetItem* entry = entryOf(list, at))
        entry->setText(toQString(text));
}

void* listData(const QWidget* list, int32_t at)
{
    QListWidgetItem* entry = entryOf(list, at);
    return entry ? reinterpret_cast<void*>(entry->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

int32_t listCurrent(const QWidget* list)
{
    const QListWidget* box = listOf(list);
    if (!box)
        return -1;
    const int row = box->currentRow();
    // The current row can outlive its selection, as after listSelectNone; it then counts as none.
    return row >= 0 && box->item(row)->isSelected() ? row : -1;
}

void listSetCurrent(QWidget* list, int32_t at)
{
    if (QListWidget* box = listOf(list)) {
        const QSignalBlocker quiet(box);
        box->setCurrentRow(at < box->count() ? at : -1);
    }
}

int32_t listTop(const QWidget* list)
{
    const QListWidget* box = listOf(list);
    if (!box || box->count() == 0)
        return 0;
    // Probes a point just inside the viewport's corner, so an entry scrolled partly out of view
    // still counts as the top one.
    const QListWidgetItem* top = box->itemAt(1, 1);
    return top ? box->row(top) : 0;
}

void listSetTop(QWidget* list, int32_t at)
{
    if (QListWidgetItem* entry = entryOf(list, at))
        listOf(list)->scrollToItem(entry, QAbstractItemView::PositionAtTop);
}

void listSetCurrentByData(QWidget* list, const void* data)
{
    const int32_t count = listCount(list);
    if (count == 0)
        return;
    int32_t selected = 0;
    // A null datum skips the loop and leaves 0. The loop runs on after a match, so the last of
    // several entries with the same datum wins.
    for (int32_t i = 0; data && i < count; ++i)
        if (listData(list, i) == data)
            selected = i;
    listSetCurrent(list, selected);
    // Choosing entry 7 scrolls entry 6 to the top, as far as the list's length allows.
    if (selected > 0)
        listSetTop(list, selected - 1);
}

void listAllowSeveral(QWidget* list, std::function<void()> selectionChanged)
{
    QListWidget* box = listOf(list);
    if (!box)
        return;
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // listSelect, listSetCurrent and listSelectNone block this signal, which keeps their changes
    // from the watch. Each call here connects one more watch.
    QObject::connect(box, &QListWidget::itemSelectionChanged, box, [f = std::move(selectionChanged)] { f(); });
}

bool listSelected(const QWidget* list, int32_t at)
{
    QListWidgetItem* entry = entryOf(list, at);
    return entry && entry->isSelected();
}

void listSelect(QWidget* list, int32_t at, bool selected)
{
    if (QListWidgetItem* entry = entryOf(list, at)) {
        const QSignalBlocker quiet(listOf(list));
        entry->setSelected(selected);
    }
}

void listSelectNone(QWidget* list)
{
    if (QListWidget* box = listOf(list)) {
        const QSignalBlocker quiet(box);
        box->clearSelection();
    }
}

void listSetTabStop(QWidget* list, int32_t pixels)
{
    // A view does not own its delegate; having the box as parent is what frees it.
    if (QListWidget* box = listOf(list))
        box->setItemDelegate(new tabStopDelegate(pixels, box));
}

int32_t listContentsLeft(const QWidget* list)
{
    const auto* box = qobject_cast<const QListWidget*>(list);
    return box ? box->viewport()->x() : 0;
}

void listShowOnFace(QWidget* list, bool onFace)
{
    QListWidget* box = listOf(list);
    if (!box)
        return;
    // Starting from the box's own palette keeps its other colours. Both choices take Base from the
    // application's palette, so switching back needs no memory of the earlier colour.
    QPalette p = box->palette();
    const QPalette standard = QApplication::palette(box);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, onFace ? standard.color(g, QPalette::Button) : standard.color(g, QPalette::Base));
    box->setPalette(p);
}

int32_t comboAdd(QWidget* combo, const gstr& text)
{
    auto* box = qobject_cast<QComboBox*>(combo);
    if (!box)
        return -1;
    // The first entry of an empty combo may become its current one; the blocker keeps that quiet.
    const QSignalBlocker quiet(box);
    box->addItem(toQString(text));
    return box->count() - 1;
}

int32_t comboCurrent(const QWidget* combo)
{
    const auto* box = qobject_cast<const QComboBox*>(combo);
    return box ? box->currentIndex() : -1;
}

void comboSetCurrent(QWidget* combo, int32_t at)
{
    if (auto* box = qobject_cast<QComboBox*>(combo)) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(at);
    }
}

int32_t comboCount(const QWidget* combo)
{
    const auto* box = qobject_cast<const QComboBox*>(combo);
    return box ? box->count() : 0;
}

gstr comboText(const QWidget* combo, int32_t at)
{
    const auto* box = qobject_cast<const QComboBox*>(combo);
    return box && at >= 0 && at < box->count() ? fromQString(box->itemText(at)) : gstr();
}

void comboInsert(QWidget* combo, int32_t at, const gstr& text)
{
    if (auto* box = qobject_cast<QComboBox*>(combo)) {
        const QSignalBlocker quiet(box);
        box->insertItem(at, toQString(text));
    }
}

// When the current entry goes, Qt settles the current index itself and the blocker hides the
// change, so a caller that tracks the choice must ask comboCurrent again.
void comboRemove(QWidget* combo, int32_t at)
{
    if (auto* box = qobject_cast<QComboBox*>(combo)) {
        const QSignalBlocker quiet(box);
        box->removeItem(at);
    }
}

int32_t comboFindExact(const QWidget* combo, const gstr& text)
{
    const auto* box = qobject_cast<const QComboBox*>(combo);
    return box ? box->findText(toQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
}
