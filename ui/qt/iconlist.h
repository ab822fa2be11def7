#pragma once
// A list box whose entries the program draws (gownerListBox) and that also carries a datum of the
// program's in each entry, looks at something on a timer of its own, and tells its owner of a
// double click on an entry, of Enter and of a change of selection. What the icon lists of the
// console build on. User-interface thread.
#include <cstdint>
#include <functional>

#include "ui/qt/ownerdraw.h"

class QKeyEvent;
class QMouseEvent;
class QTimerEvent;

class gdataListBox : public gownerListBox {
public:
    explicit gdataListBox(QWidget* parent = nullptr);
    ~gdataListBox() override;

    // A new entry at that place (the end when past it) with the datum, which the box does not own.
    void insertEntry(int at, const gstr& text, void* data);
    void* entryData(int index) const;
    void setEntryData(int index, void* data);
    // The entry leaves the box; its datum is the caller's.
    void deleteEntry(int index);

    // -1 while none is selected.
    int selectedEntry() const;
    void selectEntry(int index);
    // Run when the selection moves to another entry.
    void onSelectionChanged(std::function<void()> watch);
    // Run at a double click on an entry, with its index.
    void onDoubleClick(std::function<void(int index)> watch);

    // OnTimer every periodMs; 0 stops the timer.
    void setRepeatTimer(int periodMs);
    // Paints every entry at once.
    void redrawNow();
    // The box as the whole client area of its window: no frame of its own, the default GUI
    // font, scroll bars while its entries need them.
    void fillClientArea();
    void setPlace(const grect& place);

protected:
    virtual void OnTimer() {}
    // A double click on the entry of that index (-1: on no entry).
    virtual void OnDoubleClickAt(int /*index*/) {}
    // The Enter key; false lets the box handle it as it would.
    virtual bool OnEnter() { return false; }

    void timerEvent(QTimerEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int repeatTimer = 0;
};
