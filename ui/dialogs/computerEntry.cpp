/*
 * Moves one computer between the tree and the list of chosen computers, keeping its own record of
 * where it sits. Whichever item shows the entry carries a pointer to it, so the entry must outlive
 * that item. The parent item found by insertIntoTree is remembered while the entry is in the list,
 * and gives it its way back.
 */
#include "ui/dialogs/computerEntry.h"

#include <cstring>

#include "network/gownAddresses.h"
#include "ui/qt/draglist.h"

gcomputerEntry::gcomputerEntry(const gstr& fullName, uint32_t address, bool numericName)
    : displayName(fullName), address(address), domain(""), numericName(numericName), fullName(fullName)
{
    // A dotted address is one name, not a host under a domain.
    const char* dot = numericName ? nullptr : std::strchr(fullName.c_str(), '.');
    // "pc1.plant.local" is shown as "pc1" under "plant.local"; without a dot the whole name is
    // shown and the domain stays empty.
    if (dot) {
        const int32_t before = static_cast<int32_t>(dot - fullName.c_str());
        displayName = gstr(fullName.c_str(), before);
        domain = gstr(dot + 1);
    }
}

bool gcomputerEntry::isSameName(const gcomputerEntry& other) const { return fullName.compareNoCase(other.fullName) == 0; }

bool gcomputerEntry::isAddressIn(const gownAddresses& addresses) const { return addresses.contains(address); }

void gcomputerEntry::insertIntoTree(gtreeView& tree)
{
    gtreeView::item* root = tree.rootItem();
    if (!root)
        return;
    // Asked before inserting, since a new domain group would already count as a child.
    const bool rootWasEmpty = root->childCount() == 0;
    parentItem = root;
    if (!domain.isEmpty()) {
        parentItem = tree.findChild(root, domain);
        if (!parentItem)
            parentItem = tree.insertItem(root, domain, gtreeView::picture::group, true);
    }
    treeItem = tree.insertItem(parentItem, displayName, gtreeView::picture::computer, true);
    if (rootWasEmpty)
        tree.expandItem(root);
    tree.setItemData(treeItem, this);
}

int gcomputerEntry::moveToListBox(gtreeView& tree, gdragListBox& list)
{
    if (inList)
        return -1;
    tree.deleteItem(treeItem);
    treeItem = nullptr;
    const int index = list.appendEntry(displayName, this);
    inList = true;
    return index;
}

void gcomputerEntry::moveBackToTree(gtreeView& tree, gdragListBox& list, int index)
{
    inList = false;
    list.deleteEntry(index);
    // An entry that was never put in the tree has no parent and just leaves the list.
    if (!parentItem)
        return;
    treeItem = tree.insertItem(parentItem, displayName, gtreeView::picture::computer, true);
    tree.setItemData(treeItem, this);
    tree.expandItem(parentItem);
}
