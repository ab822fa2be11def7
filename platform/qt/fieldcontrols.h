#pragma once
// What the dialogs' own field controls need of a dialog's edits and list boxes (the widgets
// that gdialog::item finds), without reaching the widgets' classes.
#include <cstdint>
#include <functional>

#include "base/gstr.h"

class QWidget;

// A single-line edit, a list box.
bool isLineEdit(const QWidget* control);
bool isListBox(const QWidget* control);

// Typed characters of the edit are offered to the filter first, as Windows-1252 bytes; a
// character the filter refuses is dropped and the desktop's beep sounds. Control characters
// (Backspace, the clipboard keys) are never offered, and pasted text is not filtered. The
// filter lives as long as the edit, or until another replaces it. False when it is no edit.
using gcharacterFilter = std::function<bool(unsigned char character)>;
bool filterTypedCharacters(QWidget* edit, gcharacterFilter accept);

// The text of an edit; empty for anything else.
gstr editText(const QWidget* edit);
void setEditText(QWidget* edit, const gstr& text);

// The width in pixels of the list box's widest entry in its own font; 0 when it is empty.
int32_t widestListEntry(const QWidget* list);
// Lets the list scroll horizontally over that many pixels.
void setListHorizontalExtent(QWidget* list, int32_t extent);
