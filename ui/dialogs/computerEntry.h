#pragma once
// One computer that a remote-connection dialog knows: found by the search, typed, or added
// with "A&utre...". It sits either in the dialog's tree of computers (under the group of its
// domain, or under the network item) or in the list of computers chosen for the station, and
// its tree or list item carries it. The dialog owns its entries. User-interface thread.
#include <cstdint>

#include "base/gstr.h"
#include "ui/qt/treeview.h"

class gdragListBox;
class gownAddresses;

class gcomputerEntry {
public:
    // fullName: the host name, or the dotted address when numericName.
    gcomputerEntry(const gstr& fullName, uint32_t address, bool numericName);

    // The full names are equal, letter case aside.
    bool isSameName(const gcomputerEntry& other) const;
    bool isAddressIn(const gownAddresses& addresses) const;

    // The entry's item, under its domain's group (made when missing) or under the network
    // item, at its sorted place; the network item is opened when it had no child before.
    void insertIntoTree(gtreeView& tree);
    // The entry leaves the tree for the end of the list: its index there, or -1 when it is in
    // the list already.
    int moveToListBox(gtreeView& tree, gdragListBox& list);
    // The list's item at index (the entry's) goes, and the entry is back under its parent item,
    // which is opened.
    void moveBackToTree(gtreeView& tree, gdragListBox& list, int index);

    const gstr& getFullName() const { return fullName; }
    const gstr& getDisplayName() const { return displayName; }
    const gstr& getDomain() const { return domain; }
    uint32_t getAddress() const { return address; }
    bool isNumericName() const { return numericName; }
    bool isInList() const { return inList; }
    gtreeView::item* getTreeItem() const { return treeItem; }
    gtreeView::item* getParentItem() const { return parentItem; }

private:
    gstr displayName; // before the first '.', or the whole name
    uint32_t address;
    gstr domain; // after the first '.', or empty
    bool numericName;
    gstr fullName;
    gtreeView::item* treeItem = nullptr;   // none while in the list
    gtreeView::item* parentItem = nullptr; // the group or network item it goes under
    bool inList = false;
};
