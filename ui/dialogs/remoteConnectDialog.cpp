/*
 * Turns one computer, picked or typed, into the entry that the base class connects to. A pick in
 * the tree sets the chosen entry and copies its name into the combo box, while typing or taking a
 * remembered line clears that entry. On OK a chosen entry is used as it is; without one the text
 * is looked up and the result becomes the chosen entry. The pointer owns nothing, since the
 * entries belong to the base class.
 */
#include "ui/dialogs/remoteConnectDialog.h"

#include "platform/messagebox.h"
#include "ui/qt/waitcursor.h"
#include "platform/resolver.h"
#include "platform/socket.h"
#include "ui/controls/remoteComputerCombo.h"

CRemoteConnectDialog::CRemoteConnectDialog(gwindow* parent)
    : gremoteConnectBase(remoteConnectAsAdministrator() ? iddRemoteConnectAdministrator : iddRemoteConnect,
                         remoteConnectAsAdministrator(), parent)
{}

CRemoteConnectDialog::~CRemoteConnectDialog() = default;

void CRemoteConnectDialog::initChoice()
{
    // When the template's control cannot be replaced, combo stays null, and updateOkButton then
    // keeps OK disabled.
    auto* made = new CRemoteComputerCombo;
    if (!replaceItem(idComputer, made)) {
        delete made;
        return;
    }
    combo = made;
    combo->loadComputers();
    // Nothing is chosen at first: a remembered line would otherwise leave the list on OK.
    combo->select(-1);
    combo->setEditText(gstr(""));
    combo->choiceMade = [this] { computerChosenFromList(); };
    combo->textEdited = [this] {
        chosen = nullptr;
        updateOkButton();
    };
}

void CRemoteConnectDialog::updateOkButton() { enableItem(1, !stationName().isEmpty() && combo && !combo->editText().isEmpty()); }

void CRemoteConnectDialog::treeSelectionChanged(gcomputerEntry* entry)
{
    // The network item and the groups carry no entry and leave the earlier choice as it was.
    if (!entry || !combo)
        return;
    chosen = entry;
    int line = -1;
    for (int i = 0; i < combo->entryCount() && line < 0; ++i)
        if (combo->entryText(i).compareNoCase(entry->getFullName()) == 0)
            line = i;
    if (line >= 0) {
        if (!isNameTyped())
            setProposedName(combo->attachedText(line));
        combo->select(line);
    } else {
        combo->select(-1);
        combo->setEditText(entry->getFullName());
        // An entry that has only an address for a name proposes no station name.
        if (!entry->isNumericName() && !isNameTyped())
            setProposedName(entry->getDisplayName());
    }
    updateOkButton();
}

void CRemoteConnectDialog::computerChosenFromList()
{
    // A remembered line has no entry behind it, so its computer is looked up on OK like a typed
    // one.
    chosen = nullptr;
    const int line = combo ? combo->selectedIndex() : -1;
    if (line >= 0 && !isNameTyped())
        setProposedName(combo->attachedText(line));
    updateOkButton();
}

bool CRemoteConnectDialog::resolveTypedComputer()
{
    if (!combo)
        return false;
    const gstr text = combo->editText();
    uint32_t address = 0;
    gaddressLookup reverse;
    {
        // The reverse look-up runs only when the forward one gave an address. Each may take 5000
        // ms, so the wait can come near ten seconds.
        gwaitCursor waiting;
        const gnameLookup forward = resolveName(text.c_str(), typedLookupMs);
        if (forward.result == glookupResult::found && !forward.addresses.empty()) {
            address = forward.addresses.front();
            reverse = resolveAddress(address, typedLookupMs);
        }
    }
    // Address 0 stands for every failure above: no answer, an unknown name or an empty address
    // list.
    if (address == 0) {
        showMessage(gstr::loaded(msgComputerNotFound).c_str(), messageStyle::ok);
        return false;
    }
    // The reverse name is preferred to the typed text, so that an alias or a typed address meets
    // the entry already known by that name. Without it the address text becomes the name and the
    // entry is marked numeric.
    const bool named = reverse.result == glookupResult::found && !reverse.name.empty();
    auto entry =
        std::make_unique<gcomputerEntry>(gstr(named ? reverse.name.c_str() : addressText(address).c_str()), address, !named);
    chosen = addComputerEntry(std::move(entry), true);
    return chosen != nullptr;
}

bool CRemoteConnectDialog::chosenComputers(std::vector<const gcomputerEntry*>& computers)
{
    if (!chosen && !resolveTypedComputer())
        return false;
    computers.push_back(chosen);
    return true;
}

void CRemoteConnectDialog::stationStarted(const gstr& name)
{
    if (combo)
        combo->addComputer(name);
}
