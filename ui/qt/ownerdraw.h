#pragma once
// Combo and list boxes whose entries the program draws: each entry is drawn through a device
// context by the box's DrawItem, at the height MeasureItem gives, and carries a text and an
// untyped datum of the program's. A combo box draws its selected entry in its closed face the
// same way (selected while the box has the focus). Everything here runs on the
// user-interface thread.
#include <QComboBox>
#include <QListWidget>

#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "platform/drawing.h"

// The entry to draw and how.
struct gownerDrawItem {
    int index = -1;
    grect rect;
    bool selected = false;
    bool focus = false;
    // The closed face of a combo box rather than an entry of its list.
    bool face = false;
};

class gownerComboBox : public QComboBox {
public:
    explicit gownerComboBox(QWidget* parent = nullptr);
    ~gownerComboBox() override;

    int entryCount() const { return count(); }
    void insertEntry(int at, const gstr& text, void* data);
    void* entryData(int index) const;
    gstr entryText(int index) const;
    void removeAllEntries() { QComboBox::clear(); }
    int selectedIndex() const { return currentIndex(); }
    // Selects without telling OnChoice: a choice is the user's.
    void select(int index) { setCurrentIndex(index); }
    // The text's width in the box's own font.
    int32_t textWidth(const gstr& text) const;
    // The open list's least width; 0 lets it keep the box's width.
    void setDroppedWidth(int32_t width);
    int32_t droppedWidth() const { return dropped; }
    // The open list below the closed box, showing that many entries at most.
    void setListBelow(int visibleEntries);
    void setPlace(const grect& place);
    void redraw() { update(); }

    void showPopup() override;
    // The box gets an edit field; the user's own changes of its text go to OnEditChange,
    // those of the program and of a choice in the list do not.
    void makeEditable();

protected:
    // The list is about to open.
    virtual void OnDropDown() {}
    // The user changed the text of the edit field.
    virtual void OnEditChange() {}
    // The user chose an entry (a click in the list, a key in the closed box): once per
    // choice, never while moving through the open list.
    virtual void OnChoice() {}
    virtual void DrawItem(gdeviceContext& dc, const gownerDrawItem& item);
    virtual int32_t MeasureItem();

    void paintEvent(QPaintEvent* event) override;

private:
    template <typename>
    friend class gownerDrawDelegate;
    friend class gownerComboDelegate;
    int32_t dropped = 0;
};

class gownerListBox : public QListWidget {
public:
    explicit gownerListBox(QWidget* parent = nullptr);
    ~gownerListBox() override;

    void addEntry(const gstr& text);
    // Many entries at once: the view lays them out once, not once per entry.
    void addEntries(const std::vector<gstr>& texts);
    int entryCount() const { return count(); }
    gstr entryText(int index) const;
    void removeAllEntries() { QListWidget::clear(); }
    // The text's width in the box's own font.
    int32_t textWidth(const gstr& text) const;
    // The width that the horizontal scroll bar lets the user see.
    void setHorizontalExtent(int32_t width);
    int32_t horizontalExtent() const { return extent; }
    int32_t topIndex() const;
    void setTopIndex(int32_t index);
    int32_t clientHeight() const;

protected:
    virtual void DrawItem(gdeviceContext& dc, const gownerDrawItem& item);
    virtual int32_t MeasureItem();
    // The user double-clicked an entry.
    virtual void OnDoubleClick() {}

private:
    template <typename>
    friend class gownerDrawDelegate;
    friend class gownerListDelegate;
    int32_t extent = 0;
};
