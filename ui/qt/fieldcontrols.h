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

// Selects the whole text of an edit and gives it the focus, so that what the user types next
// replaces it: where a refused value is corrected.
void selectEditText(QWidget* edit);
// The edit takes at most that many characters, typed or pasted.
void limitEditText(QWidget* edit, int32_t characters);
// Set by typing and by setEditModified, cleared when the program sets the text.
bool isEditModified(const QWidget* edit);
void setEditModified(QWidget* edit, bool modified);
// Runs the watch with true when the control gets the focus and false when it loses it.
void watchFocus(QWidget* control, std::function<void(bool hasFocus)> watch);

// List box entries: each has a text and a datum of the caller's. A list made sorted by its
// template places an added entry in text order (the user's collation, letter case aside), after the entries of an
// equal text, as the platform's list boxes sort; add answers where it landed (-1 for no list
// box). Selecting through these calls tells nobody: notifications are the user's doing.
int32_t listCount(const QWidget* list);
int32_t listAdd(QWidget* list, const gstr& text, void* data);
void listInsert(QWidget* list, int32_t at, const gstr& text, void* data);
void listRemove(QWidget* list, int32_t at);
void listClear(QWidget* list);
gstr listText(const QWidget* list, int32_t at);
void listSetText(QWidget* list, int32_t at, const gstr& text);
void* listData(const QWidget* list, int32_t at);
// The one selected entry of a single-selection list; -1 for none.
int32_t listCurrent(const QWidget* list);
void listSetCurrent(QWidget* list, int32_t at);
// Selects the entry whose datum is data (the first entry when none has it, or data is null)
// with the entry above it shown first, so that the choice shows with what precedes it.
void listSetCurrentByData(QWidget* list, const void* data);
// The entry shown first; entries scroll so that it is.
int32_t listTop(const QWidget* list);
void listSetTop(QWidget* list, int32_t at);
// Several entries may be selected, by click with Ctrl or Shift; the watch runs at each change
// of the selection that the user makes.
void listAllowSeveral(QWidget* list, std::function<void()> selectionChanged);
bool listSelected(const QWidget* list, int32_t at);
void listSelect(QWidget* list, int32_t at, bool selected);
void listSelectNone(QWidget* list);
// Texts with a tab show what follows the tab from that many pixels.
void listSetTabStop(QWidget* list, int32_t pixels);
// Where the entries start, in pixels from the list's left edge (inside its frame): tab stops
// count from there.
int32_t listContentsLeft(const QWidget* list);
// Painted on the dialog's face rather than the white of a field, or back.
void listShowOnFace(QWidget* list, bool onFace);

// Combo box entries, a drop-down list of texts; selecting through these calls tells nobody.
int32_t comboAdd(QWidget* combo, const gstr& text);
// The selected entry; -1 for none or for no combo box.
int32_t comboCurrent(const QWidget* combo);
// -1 selects none; an editable combo's field is then empty.
void comboSetCurrent(QWidget* combo, int32_t at);
int32_t comboCount(const QWidget* combo);
gstr comboText(const QWidget* combo, int32_t at);
void comboInsert(QWidget* combo, int32_t at, const gstr& text);
void comboRemove(QWidget* combo, int32_t at);
// The first entry whose text is exactly that, letter case included; -1 for none.
int32_t comboFindExact(const QWidget* combo, const gstr& text);
