#pragma once
// The check list of the mask data and hardware control dialogs: entries with a check box that
// the user toggles and the program sets and reads, and a horizontal scroll range that
// updateHorizontalExtent fits to the widest entry. A toggle of the user's is told to
// onCheckChange with the entry's index.
#include <cstdint>
#include <functional>

#include "ui/qt/checklist.h"

class CWidthListBox : public gcheckListBox {
public:
    // The room a check box takes before an entry's text.
    static constexpr int32_t checkBoxRoom = 15;

    explicit CWidthListBox(QWidget* parent = nullptr);
    // A check list in the place of a dialog's list box, which it hides: a template has no check
    // list of its own. Null when there is no list box; the dialog's window owns the list.
    static CWidthListBox* inPlaceOf(QWidget* placeholder);

    // The widest entry's text plus checkBoxRoom; with no entries, checkBoxRoom alone.
    void updateHorizontalExtent();

    std::function<void(int)> onCheckChange;

protected:
    void OnCheckChanged(int index) override;
};
