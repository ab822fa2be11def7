#pragma once
// A list box with a check box before each entry. The program sets and reads the checks; the
// user toggles them with a click on the box or the space bar, and each toggle of the user's
// reaches OnCheckChanged (a check the program sets does not). Entries carry a text and an
// untyped datum of the program's. A sorted box puts each added entry at its place in text
// order (the user's collation, letter case aside, as the platform's list boxes sort); appendEntry puts it last
// whatever the order. The horizontal extent is the width the scroll bar lets the user see; 0
// lets the entries' own widths decide. User-interface thread.
#include <QListWidget>

#include <cstdint>

#include "base/gstr.h"

class gcheckListBox : public QListWidget {
public:
    explicit gcheckListBox(QWidget* parent = nullptr);
    ~gcheckListBox() override;

    void setSorted(bool on) { sorted = on; }
    // The entry's index.
    int addEntry(const gstr& text, void* data, bool checked = false);
    int appendEntry(const gstr& text, void* data, bool checked = false);
    int entryCount() const { return count(); }
    gstr entryText(int index) const;
    void* entryData(int index) const;
    // False for an index outside the entries.
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    void removeAllEntries();

    // The text's width in the box's own font.
    int32_t textWidth(const gstr& text) const;
    void setHorizontalExtent(int32_t width);
    int32_t horizontalExtent() const { return extent; }
    // While dimmed, the box shows the dialog's face rather than a field's white.
    void setDimmed(bool dimmed);

protected:
    virtual void OnCheckChanged(int /*index*/) {}

private:
    friend class gcheckListDelegate;
    int insertAt(int at, const gstr& text, void* data, bool checked);

    bool sorted = false;
    int32_t extent = 0;
    int programSetting = 0; // checks set by the program are not the user's
};
