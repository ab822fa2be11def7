#pragma once
// The dialogs' list of names whose horizontal scroll range follows its widest entry. It takes
// over a list box of a dialog. The range is set by updateHorizontalExtent, which the dialogs
// call after filling the list: entries added later do not change it until the next call.
// The extent is the widest entry in the list's own font plus 4 pixels; an empty list's is 4.
#include <cstdint>

class QWidget;
class gdialog;

class CExtentListBox {
public:
    // Takes over the dialog's list box of that id, for as long as the dialog's window exists;
    // false when it has none there. The dialog must outlive the control.
    bool subclassDlgItem(uint32_t id, gdialog& dialog);

    void updateHorizontalExtent();
    // The width in pixels the horizontal scroll bar covers; 0 before the first update.
    int32_t horizontalExtent() const { return extent; }
    QWidget* list() const;

private:
    gdialog* owner = nullptr;
    uint32_t controlId = 0;
    int32_t extent = 0;
};
