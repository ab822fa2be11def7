/*
 * Reads, writes and measures a dialog's edits and list boxes behind plain QWidget pointers. Its
 * larger part is an event filter that sits on an edit as its child object and checks typed
 * characters before the edit sees them.
 */
#include "platform/qt/fieldcontrols.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

#include "platform/qt/qtext.h"
#include "platform/qt/qtlayer.h"

namespace {
constexpr char filterName[] = "morvikCharacterFilter";

class characterFilter : public QObject {
public:
    characterFilter(gcharacterFilter f, QObject* parent) : QObject(parent), accept(std::move(f))
    {
        // The name is how filterTypedCharacters finds the filter already on an edit. The class
        // declares no meta-object of its own, so the name alone tells it from the edit's other
        // children.
        setObjectName(filterName);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const QString typed = static_cast<QKeyEvent*>(e)->text();
        // Keys without text, such as the arrows, skip the loop and reach the edit.
        for (QChar c : typed) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                continue;
            const gstr byte = fromQString(QString(c));
            // A character outside Windows-1252 is no character of a number or a name here.
            if (byte.length != 1 || !accept(static_cast<unsigned char>(byte.c_str()[0]))) {
                gqtLayer::beep();
                // True ends the event here, so one refused character drops the whole key press.
                return true;
            }
        }
        return false;
    }

private:
    gcharacterFilter accept;
};
}

bool isLineEdit(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control) != nullptr;
}

bool isListBox(const QWidget* control)
{
    return qobject_cast<const QListWidget*>(control) != nullptr;
}

bool filterTypedCharacters(QWidget* edit, gcharacterFilter accept)
{
    auto* line = qobject_cast<QLineEdit*>(edit);
    if (!line)
        return false;
    // The old filter has to go first: Qt would otherwise ask both, and a character would need the
    // consent of each.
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
    // Measures the texts alone; margins and icons are not counted.
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->item(i)->text()));
    return widest;
}

void setListHorizontalExtent(QWidget* list, int32_t extent)
{
    auto* box = qobject_cast<QListWidget*>(list);
    if (!box)
        return;
    // The view scrolls over its widest entry: every entry is given the extent's width.
    box->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A size hint sets both dimensions, so the row's present height is passed along. Entries added
    // later have no such hint until this is called again.
    for (int i = 0; i < box->count(); ++i)
        box->item(i)->setSizeHint(QSize(extent, box->sizeHintForRow(i)));
}
