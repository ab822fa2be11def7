/*
 * Extends an owner list box with a pointer per entry, callbacks for row changes and double clicks,
 * and a repeating timer. Events reach the class first: it offers them to the hooks OnTimer,
 * OnDoubleClickAt and OnEnter, then leaves to the base class what it has not used up.
 */
#include "ui/qt/iconlist.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"

namespace {
constexpr int dataRole = Qt::UserRole;
}

gdataListBox::gdataListBox(QWidget* parent) : gownerListBox(parent) {}

gdataListBox::~gdataListBox() = default;

void gdataListBox::insertEntry(int at, const gstr& text, void* data)
{
    auto* entry = new QListWidgetItem(toQString(text));
    entry->setData(dataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    // In a list of four, -3 becomes 0 and 9 becomes 4, the end.
    insertItem(std::min(std::max(at, 0), count()), entry);
}

void* gdataListBox::entryData(int index) const
{
    const QListWidgetItem* entry = index >= 0 ? item(index) : nullptr;
    return entry ? reinterpret_cast<void*>(entry->data(dataRole).value<quintptr>()) : nullptr;
}

void gdataListBox::setEntryData(int index, void* data)
{
    if (QListWidgetItem* entry = index >= 0 ? item(index) : nullptr)
        entry->setData(dataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void gdataListBox::deleteEntry(int index)
{
    if (index >= 0 && index < count())
        delete takeItem(index);
}

int gdataListBox::selectedEntry() const
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.front());
}

void gdataListBox::selectEntry(int index) { setCurrentRow(index); }

// Follows the current row, so selectEntry triggers the watch as well as the user. Each call adds a
// watch and replaces none.
void gdataListBox::onSelectionChanged(std::function<void()> watch)
{
    connect(this, &QListWidget::currentRowChanged, this, [watch = std::move(watch)](int) {
        if (watch)
            watch();
    });
}

void gdataListBox::onDoubleClick(std::function<void(int)> watch)
{
    connect(this, &QListWidget::itemDoubleClicked, this, [this, watch = std::move(watch)](QListWidgetItem* entry) {
        if (watch)
            watch(row(entry));
    });
}

// Stops the running timer before starting another, so at most one repeats; a period of 0 or less
// just stops it. A repeatTimer of 0 means none.
void gdataListBox::setRepeatTimer(int periodMs)
{
    if (repeatTimer)
        killTimer(repeatTimer);
    repeatTimer = periodMs > 0 ? startTimer(periodMs) : 0;
}

void gdataListBox::redrawNow() { viewport()->repaint(); }

void gdataListBox::fillClientArea()
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(gqtLayer::defaultGuiFont());
}

void gdataListBox::setPlace(const grect& place) { setGeometry(place.left, place.top, place.width(), place.height()); }

void gdataListBox::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == repeatTimer)
        OnTimer();
    else
        gownerListBox::timerEvent(event);
}

void gdataListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex under = indexAt(event->position().toPoint());
    // Runs before the base class, hence before the onDoubleClick watches, and also for empty
    // space, where it gets -1.
    OnDoubleClickAt(under.isValid() ? under.row() : -1);
    gownerListBox::mouseDoubleClickEvent(event);
}

void gdataListBox::keyPressEvent(QKeyEvent* event)
{
    // OnEnter is asked for these two keys only; when it answers false the key goes on to the base
    // class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnEnter()) {
        event->accept();
        return;
    }
    gownerListBox::keyPressEvent(event);
}
