#pragma once
// A combo box that takes typed text: its edit may refuse characters as they are typed, and
// the box says when its text is to be tidied (the focus went elsewhere, the list opens).
// Texts are Windows-1252, as gstr holds them.
#include <QComboBox>
#include <QLineEdit>

#include <cstdint>

#include "base/gstr.h"

class gfilteredEdit : public QLineEdit {
public:
    explicit gfilteredEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    // A printable character typed (control characters always pass); false refuses it with
    // the default beep. Pasted text does not come here.
    virtual bool OnCharacter(uint32_t /*character*/) { return true; }

    void keyPressEvent(QKeyEvent* event) override;
};

class geditComboBox : public QComboBox {
public:
    // The box takes the edit.
    explicit geditComboBox(gfilteredEdit* edit, QWidget* parent = nullptr);

    gstr text() const;
    void setText(const gstr& text);
    void addEntry(const gstr& text);
    // The entry whose text is exactly that, or -1.
    int findExact(const gstr& text) const;
    void limitText(int characters);

protected:
    // The focus went to another control, or the list is about to open.
    virtual void OnLeave() {}

    void showPopup() override;
    void focusOutEvent(QFocusEvent* event) override;
};
