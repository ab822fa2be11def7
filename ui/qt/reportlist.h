#pragma once
// A list of rows under column headings (a list view in report mode) that a dialog puts in
// place of a control of its template. Texts are Windows-1252. Each row carries a pointer of
// the caller's, which stays with the row whatever order the rows take. One row at a time may
// be selected. Rows change order only when the owner sorts them; both sorts are stable, so
// that sorting twice by one column leaves the order as the first sort made it.
#include <QTreeWidget>

#include <cstdint>
#include <functional>

#include "base/gstr.h"

class greportList : public QTreeWidget {
public:
    enum class alignment { left, right };

    explicit greportList(QWidget* parent = nullptr);

    // The width of the area the columns share, without the frame or a scroll bar.
    int32_t clientWidth() const;
    void addColumn(const gstr& heading, int32_t width, alignment align);
    int32_t columnWidth(int32_t column) const { return QTreeWidget::columnWidth(column); }
    gstr heading(int32_t column) const;

    // Appends a row with the text of column 0; the other columns are empty.
    int32_t addRow(const gstr& text, void* data);
    int32_t rowCount() const { return topLevelItemCount(); }
    void setText(int32_t row, int32_t column, const gstr& text);
    gstr text(int32_t row, int32_t column) const;
    void* rowData(int32_t row) const;

    // By the column's text, in the user's collation, letter case ignored.
    void sortByText(int32_t column);
    // By the owner's order of the rows' pointers.
    void sortBy(const std::function<bool(void* a, void* b)>& before);

    // Changes of many rows show at once when the list is thawed.
    void freeze(bool frozen) { setUpdatesEnabled(!frozen); }

    // A click on a column's heading; clickHeading does what the user's click does.
    std::function<void(int32_t column)> onHeadingClick;
    void clickHeading(int32_t column);

private:
    void reorder(std::vector<QTreeWidgetItem*> rows);
};
