/*
 * Builds an ordered list of computers for one station by moving entries between the tree and a
 * list box. Both controls hold plain pointers to entries that the base class owns, so a move
 * changes only where an entry is shown. Computers that did not answer are first made known to the
 * base class, then take the same way into the list. The order of the list when OK is pressed is
 * the order handed to the base class.
 */
#include "ui/dialogs/remoteConnectExtendedDialog.h"

#include "ui/qt/draglist.h"
#include "ui/qt/treeview.h"
#include "ui/dialogs/connectComputerDialog.h"

CRemoteConnectExtendedDialog::CRemoteConnectExtendedDialog(gwindow* parent)
    : gremoteConnectBase(remoteConnectAsAdministrator() ? iddRemoteConnectExtendedAdministrator : iddRemoteConnectExtended,
                         remoteConnectAsAdministrator(), parent)
{}

CRemoteConnectExtendedDialog::~CRemoteConnectExtendedDialog() = default;

void CRemoteConnectExtendedDialog::initChoice()
{
    auto* made = new gdragListBox;
    if (!replaceItem(idChosenComputers, made)) {
        delete made;
        return;
    }
    list = made;
    // Remove follows the list's selection; the double click below uses that selection too, not the
    // index it is given.
    list->onSelectionChanged([this] { enableItem(idRemove, list->selectedEntry() >= 0); });
    list->onDoubleClick([this](int) { removeSelected(); });
}

void CRemoteConnectExtendedDialog::updateOkButton() { enableItem(1, !stationName().isEmpty() && list && list->entryCount() > 0); }

void CRemoteConnectExtendedDialog::treeSelectionChanged(gcomputerEntry* entry) { enableItem(idAdd, entry != nullptr); }

void CRemoteConnectExtendedDialog::treeDoubleClicked(gcomputerEntry* entry)
{
    if (entry)
        addSelected();
}

void CRemoteConnectExtendedDialog::moveToList(gcomputerEntry& entry, const gstr& proposed)
{
    if (!list || !computerTree())
        return;
    const int index = entry.moveToListBox(*computerTree(), *list);
    // Only the entry that lands at index 0 proposes a name: with an empty list the first computer
    // names the station, and a second one at index 1 leaves that name alone. A name given by the
    // caller goes before the entry's own.
    if (index == 0 && !isNameTyped()) {
        if (!proposed.isEmpty())
            setProposedName(proposed);
        else if (!entry.isNumericName())
            setProposedName(entry.getDisplayName());
    }
}

void CRemoteConnectExtendedDialog::addSelected()
{
    gtreeView* tree = computerTree();
    if (!tree || !list)
        return;
    // The network item and the groups have no entry as data and cannot be moved.
    auto* entry = static_cast<gcomputerEntry*>(tree->itemData(tree->selectedItem()));
    if (!entry)
        return;
    moveToList(*entry, gstr(""));
    // Nothing stays selected while the button is off, so that the next click selects again.
    tree->selectItem(nullptr);
    enableItem(idAdd, false);
    updateOkButton();
}

void CRemoteConnectExtendedDialog::removeSelected()
{
    if (!list || !computerTree())
        return;
    const int index = list->selectedEntry();
    if (index < 0)
        return;
    // The entry is read before the move, while the index still points at it.
    auto* entry = static_cast<gcomputerEntry*>(list->entryData(index));
    entry->moveBackToTree(*computerTree(), *list, index);
    // Emptying the list withdraws the proposed name, and updateOkButton then disables OK. If
    // others remain the name stays, even when the computer that gave it was removed.
    if (list->entryCount() == 0 && !isNameTyped())
        setProposedName(gstr(""));
    list->selectEntry(-1);
    enableItem(idRemove, false);
    updateOkButton();
}

void CRemoteConnectExtendedDialog::addOther()
{
    CConnectComputerDialog other(this);
    if (other.doModal() == 1) {
        auto entry = std::make_unique<gcomputerEntry>(other.computerName(), other.address(), other.isNumericName());
        // The base class may hand back an entry it already knew instead of the new one, so only
        // the returned pointer is used from here. It is null when the computer is this console.
        if (gcomputerEntry* shown = addComputerEntry(std::move(entry), true))
            moveToList(*shown, other.stationName());
    }
    updateOkButton();
}

bool CRemoteConnectExtendedDialog::chosenComputers(std::vector<const gcomputerEntry*>& computers)
{
    // A list that was never made gives no computers, and the result is then false as for an empty
    // one.
    for (int i = 0; list && i < list->entryCount(); ++i)
        computers.push_back(static_cast<const gcomputerEntry*>(list->entryData(i)));
    return !computers.empty();
}

bool CRemoteConnectExtendedDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (code == notifyClicked) {
        switch (controlId) {
        case idAdd: addSelected(); return true;
        case idRemove: removeSelected(); return true;
        case idOther: addOther(); return true;
        default: break;
        }
    }
    // The station name, the options and the tree are left to the base class.
    return gremoteConnectBase::OnControlNotify(controlId, code);
}
