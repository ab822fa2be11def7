#pragma once
// A list box whose entries the user reorders by dragging one to another place (a line marks
// where it will land). Entries keep the order they were appended in otherwise; each carries a
// pointer of the caller's, which the list never owns and which moves with its entry. One
// entry at a time may be selected. User-interface thread.
#include <QListWidget>

#include <functional>

#include "base/gstr.h"

class gdragListBox : public QListWidget {
public:
    explicit gdragListBox(QWidget* parent = nullptr);
    ~gdragListBox() override;

    // The new entry's index (it goes last).
    int appendEntry(const gstr& text, void* data);
    int entryCount() const { return count(); }
    gstr entryText(int index) const;
    void* entryData(int index) const;
    void deleteEntry(int index);
    // What a drag does: the entry at from goes to the place of the entry at to.
    void moveEntry(int from, int to);

    // -1 while none is selected.
    int selectedEntry() const;
    void selectEntry(int index);
    void onSelectionChanged(std::function<void()> watch);
    void onDoubleClick(std::function<void(int index)> watch);

private:
    std::function<void()> selectionWatch;
    std::function<void(int)> doubleClickWatch;
};
