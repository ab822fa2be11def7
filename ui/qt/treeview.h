#pragma once
// A tree of items that a dialog puts in place of a control of its template: buttons, lines
// (those at the root too), the selection shown even without the focus, no dragging. Each
// item shows a text (Windows-1252) and one of three pictures, and carries a pointer of the
// caller's, which the tree never owns. Items inserted "sorted" go to their place among their
// siblings in text order (the user's collation, letter case aside). User-interface thread.
#include <QTreeWidget>

#include <cstdint>
#include <functional>

#include "base/gstr.h"

class gtreeView : public QTreeWidget {
public:
    using item = QTreeWidgetItem;
    enum class picture { network, group, computer };

    explicit gtreeView(QWidget* parent = nullptr);
    ~gtreeView() override;

    // Under parent (null: at the top level), last or at its sorted place.
    item* insertItem(item* parent, const gstr& text, picture shown, bool sorted);
    // The item and everything under it leave the tree.
    void deleteItem(item* it);
    // The first item of the top level, or null.
    item* rootItem() const;
    // The child of parent whose text equals text, letter case aside; null when none.
    item* findChild(item* parent, const gstr& text) const;

    gstr itemText(const item* it) const;
    void* itemData(const item* it) const;
    void setItemData(item* it, void* data);
    void expandItem(item* it);
    bool isExpanded(const item* it) const;

    // Null while none is selected.
    item* selectedItem() const;
    void selectItem(item* it);
    // Run when the selection moves, with the newly selected item (null: none).
    void onSelectionChanged(std::function<void(item*)> watch);
    // Run at a double click on an item.
    void onDoubleClick(std::function<void(item*)> watch);

private:
    std::function<void(item*)> selectionWatch;
    std::function<void(item*)> doubleClickWatch;
};
