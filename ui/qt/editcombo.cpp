#include "ui/qt/editcombo.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"

void gfilteredEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() == 1) {
        const char16_t c = typed.front().unicode();
        const bool control = c < 0x20 || c == 0x7f;
        if (!control && !OnCharacter(c)) {
            gqtLayer::beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

geditComboBox::geditComboBox(gfilteredEdit* edit, QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setLineEdit(edit);
    // What is typed is the box's text, never a new entry of its list.
    setInsertPolicy(QComboBox::NoInsert);
    // Typing is not completed from the list: "5" stays 5 until it is read.
    setCompleter(nullptr);
}

gstr geditComboBox::text() const { return fromQString(currentText()); }

void geditComboBox::setText(const gstr& text) { setEditText(toQString(text)); }

void geditComboBox::addEntry(const gstr& text) { addItem(toQString(text)); }

int geditComboBox::findExact(const gstr& text) const
{
    return findText(toQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void geditComboBox::limitText(int characters)
{
    if (lineEdit())
        lineEdit()->setMaxLength(characters);
}

void geditComboBox::showPopup()
{
    OnLeave();
    QComboBox::showPopup();
}

void geditComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The list taking the focus is not the focus leaving: showPopup has seen to it.
    if (event->reason() != Qt::PopupFocusReason)
        OnLeave();
}
