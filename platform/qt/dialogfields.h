#pragma once
// What the operator's dialogs need of a dialog's list boxes and edits (the widgets that
// gdialog::item finds) beyond their texts: list entries that carry a datum of the program's,
// the selection, and an edit's modify flag. A list made sorted by its template keeps every
// added entry at its place in text order, letter case aside, as the platform's list boxes
// sort. Selecting an entry from the program tells the dialog as the user's choice does; the
// dialogs tell the two apart by the index they already show. User-interface thread; a null
// or foreign widget does nothing and reads as empty.
#include <cstdint>

#include "base/gstr.h"

class QWidget;

// The entry's index, or -1 when the widget is no list box.
int addListEntry(QWidget* list, const gstr& text, void* data);
int listEntryCount(const QWidget* list);
gstr listEntryText(const QWidget* list, int index);
void* listEntryData(const QWidget* list, int index);
// -1 when none is selected.
int selectedListEntry(const QWidget* list);
void selectListEntry(QWidget* list, int index);
// The entry shown at the top of the list.
int listTopIndex(const QWidget* list);
void setListTopIndex(QWidget* list, int index);

// Set by typing and by setEditModified, cleared when the program sets the text.
bool isEditModified(const QWidget* edit);
void setEditModified(QWidget* edit, bool modified);
// The edit gets the focus with its whole text selected and in view: where a refused value is
// corrected.
void selectWholeEditText(QWidget* edit);
